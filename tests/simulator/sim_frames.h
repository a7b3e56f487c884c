#pragma once
// The simulated transducer's side of the wire: it takes requests apart byte by
// byte and builds replies. Written on its own, without the program's link code,
// so that a mistake in the program's frames cannot hide behind the same mistake
// in the simulator.
//
// A request on the wire: one or more 0xFF, delimiter 0x82, five address bytes,
// command, byte count n, n data bytes, check byte (XOR from the delimiter through
// the last data byte), a zero byte, and CRC-16/MODBUS of everything from the first
// 0xFF through the zero byte, low byte first.
//
// A reply: 0xFF 0xFF, delimiter 0x86, the request's five address bytes, the
// command, byte count N, N data bytes (two status bytes first), check byte (XOR
// from the delimiter through the last data byte). Replies carry no CRC.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kr3::sim {

inline constexpr uint8_t kRequestDelimiter = 0x82;
inline constexpr uint8_t kReplyDelimiter = 0x86;

uint16_t Crc16Modbus(const uint8_t* data, size_t size);
uint8_t XorCheck(const uint8_t* data, size_t size);

// One request as it came off the wire.
struct Request {
    std::vector<uint8_t> raw;        // every byte from the first 0xFF on
    std::array<uint8_t, 5> address{};
    uint8_t command = 0;
    std::vector<uint8_t> data;       // the n data bytes
    bool complete = false;           // false: abandoned part-way (see RequestReader::abandon)
    bool checkOk = false;
    bool zeroOk = false;
    bool crcOk = false;
    bool valid() const { return complete && checkOk && zeroOk && crcOk; }
};

// Byte-driven reader of requests. Bytes before a preamble are dropped; a byte
// other than 0xFF or the delimiter inside the preamble starts the search over.
// Framing follows the byte count, as a real device's would; a request that stops
// part-way is given up by the caller through abandon() after a silence.
class RequestReader {
public:
    // Takes one byte; gives the request that this byte completed, if any.
    std::optional<Request> feed(uint8_t byte);
    // True once a delimiter was seen and the request is not yet complete.
    bool midRequest() const { return state_ > State::Preamble; }
    // Gives up the request in progress; returns it (incomplete) when one was
    // past its delimiter, so that the caller can record it as invalid.
    std::optional<Request> abandon();

private:
    enum class State { Idle, Preamble, Address, Command, Count, Data, Check, Zero, CrcLow, CrcHigh };
    State state_ = State::Idle;
    Request current_;
    size_t addressIndex_ = 0;
    size_t count_ = 0;
    uint8_t check_ = 0;       // XOR from the delimiter on
    uint8_t receivedCheck_ = 0;
    uint8_t crcLow_ = 0;

    void restart();
    std::optional<Request> finish(uint8_t crcHigh);
};

// A reply frame with the given delimiter (0x86 for a good one).
std::vector<uint8_t> BuildReply(const std::array<uint8_t, 5>& address, uint8_t command,
                                const std::vector<uint8_t>& data, uint8_t delimiter = kReplyDelimiter);

}  // namespace kr3::sim
