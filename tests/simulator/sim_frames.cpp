/*
 * Reads request frames one byte at a time and builds the reply frames that answer them.
 * RequestReader moves through one state per field, keeping the raw bytes and a running XOR, until
 * the second CRC byte makes finish deliver the request. Wrong check, zero or CRC bytes do not stop
 * the reading; they only show as flags in the result. Every way out of a frame goes through
 * restart, so the next one begins with clean state.
 */
#include "simulator/sim_frames.h"

namespace kr3::sim {

// The register shifts right, lowest bit first, so the polynomial is used in its bit-reversed form
// 0xA001. With size 0 the start value 0xFFFF comes back.
uint16_t Crc16Modbus(const uint8_t* data, size_t size) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

uint8_t XorCheck(const uint8_t* data, size_t size) {
    uint8_t x = 0;
    for (size_t i = 0; i < size; ++i) x ^= data[i];
    return x;
}

void RequestReader::restart() {
    state_ = State::Idle;
    current_ = Request{};
    addressIndex_ = 0;
    count_ = 0;
    check_ = 0;
}

// Hands out what has arrived of an unfinished request, marked incomplete. The reader is reset
// whether or not there was one.
std::optional<Request> RequestReader::abandon() {
    std::optional<Request> partial;
    if (midRequest()) {
        current_.complete = false;
        partial = current_;
    }
    restart();
    return partial;
}

std::optional<Request> RequestReader::feed(uint8_t byte) {
    // Idle is left out because it stores the first byte itself. From then on raw holds the whole
    // frame, which finish needs for the CRC.
    if (state_ != State::Idle) current_.raw.push_back(byte);
    switch (state_) {
    case State::Idle:
        if (byte == 0xFF) {
            current_.raw.assign(1, byte);
            state_ = State::Preamble;
        }
        return std::nullopt;
    case State::Preamble:
        // One 0xFF is enough, and further ones stay in raw, so the CRC covers a preamble of any
        // length.
        if (byte == 0xFF) return std::nullopt;
        if (byte != kRequestDelimiter) {
            restart();
            return std::nullopt;
        }
        // The XOR starts with the delimiter and leaves the preamble out, the same span BuildReply
        // uses.
        check_ = byte;
        state_ = State::Address;
        return std::nullopt;
    case State::Address:
        current_.address[addressIndex_++] = byte;
        check_ ^= byte;
        if (addressIndex_ == current_.address.size()) state_ = State::Command;
        return std::nullopt;
    case State::Command:
        current_.command = byte;
        check_ ^= byte;
        state_ = State::Count;
        return std::nullopt;
    case State::Count:
        count_ = byte;
        check_ ^= byte;
        // A count of zero must skip Data, which stores a byte before it compares sizes and would
        // see 1 against 0.
        state_ = count_ == 0 ? State::Check : State::Data;
        return std::nullopt;
    case State::Data:
        current_.data.push_back(byte);
        check_ ^= byte;
        if (current_.data.size() == count_) state_ = State::Check;
        return std::nullopt;
    case State::Check:
        receivedCheck_ = byte;
        state_ = State::Zero;
        return std::nullopt;
    case State::Zero:
        current_.zeroOk = byte == 0x00;
        state_ = State::CrcLow;
        return std::nullopt;
    case State::CrcLow:
        crcLow_ = byte;
        state_ = State::CrcHigh;
        return std::nullopt;
    case State::CrcHigh:
        return finish(byte);
    }
    return std::nullopt;
}

std::optional<Request> RequestReader::finish(uint8_t crcHigh) {
    Request done = current_;
    done.complete = true;
    done.checkOk = receivedCheck_ == check_;
    // The CRC covers the preamble through the zero byte: all but the two CRC bytes.
    const size_t covered = done.raw.size() - 2;
    const uint16_t crc = Crc16Modbus(done.raw.data(), covered);
    done.crcOk = (crc & 0xFF) == crcLow_ && (crc >> 8) == crcHigh;
    // The result was copied into done first, since restart empties current_ and the check fields.
    restart();
    return done;
}

std::vector<uint8_t> BuildReply(const std::array<uint8_t, 5>& address, uint8_t command,
                                const std::vector<uint8_t>& data, uint8_t delimiter) {
    std::vector<uint8_t> frame;
    // The 6 are two preamble bytes, delimiter, command, count and check.
    frame.reserve(address.size() + data.size() + 6);
    frame.push_back(0xFF);
    frame.push_back(0xFF);
    frame.push_back(delimiter);
    for (const uint8_t b : address) frame.push_back(b);
    frame.push_back(command);
    frame.push_back(static_cast<uint8_t>(data.size()));
    for (const uint8_t b : data) frame.push_back(b);
    // Skips the two preamble bytes. With 4 data bytes the frame holds 14 bytes here, and the last
    // 12 are XORed.
    frame.push_back(XorCheck(frame.data() + 2, frame.size() - 2));
    return frame;
}

}  // namespace kr3::sim
