#include "transducer_link/reply_parser.h"

namespace kr3::link {

namespace {

constexpr uint8_t kLastFramePos = static_cast<uint8_t>(kFrameSize - 1);   // 50
constexpr uint8_t kMaxByteCount = static_cast<uint8_t>(kRxDataSize - 1);  // 51

bool IsLongDelimiter(uint8_t b) { return b == 0x86 || b == 0x81; }
bool IsShortDelimiter(uint8_t b) { return b == 0x06 || b == 0x01; }

}  // namespace

// Zeroing the shared position also abandons a half-parsed reply, since the parser restarts on the
// next byte it takes.
void TCircleCharBuffer::Clear() {
    ReadIndex = 0;
    WriteIndex = 0;
    if (rxPos_ != nullptr) *rxPos_ = 0;
}

uint8_t TCircleCharBuffer::Get() {
    if (IsEmpty()) return 0;
    const uint8_t b = Chars[ReadIndex];
    ReadIndex = static_cast<uint8_t>(ReadIndex + 1);
    return b;
}

void TCircleCharBuffer::Put(uint8_t b) {
    Chars[WriteIndex] = b;
    // A full ring is not kept: the queue (and the reply being parsed) start over.
    if (WriteIndex == 255)
        Clear();
    else
        ++WriteIndex;
}

void TCircleCharBuffer::PutBlock(const uint8_t* data, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Put(data[i]);
}

// Resets the parser's own state; the shared buffers, LinkError and ReplyComplete are left as they
// are.
void ReplyParser::Restart() {
    state_ = State::Preamble;
    shortFrame_ = false;
    delimiterPos_ = 0;
    countPos_ = 0;
    count_ = 0;
    command_ = 0;
    receivedCheck_ = 0;
    computedCheck_ = 0;
}

bool ReplyParser::ReceiveByte(uint8_t B) {
    if (b_.LinkError == 1) return false;
    // A reply that runs past the frame buffer (endless preamble, huge count)
    // is refused like a wrong delimiter; nothing is stored beyond position 50.
    if (b_.RxPos > kLastFramePos) {
        Reject();
        return true;
    }
    b_.RxFrame[b_.RxPos] = B;
    if (b_.RxPos == 0) Restart();

    switch (state_) {
    case State::Preamble:
        // The first byte counts as preamble whatever its value; from the second on, a byte other
        // than 0xFF is taken as the delimiter.
        if (b_.RxPos == 0 || B == 0xFF) {
            ++b_.RxPos;
        } else {
            delimiterPos_ = b_.RxPos;
            state_ = State::Delimiter;
            TakeDelimiter(B);
        }
        break;
    case State::Delimiter:
        TakeDelimiter(B);
        break;
    case State::Address:
        TakeAddress(B);
        break;
    case State::Command:
        command_ = B;
        ++b_.RxPos;
        state_ = State::Count;
        break;
    case State::Count:
        TakeCount(B);
        break;
    case State::Data: {
        // Counted from the count byte, so data lands in RxData from index 1. With the count 2 at
        // position 5, positions 6 and 7 give k = 1 and 2, and position 8 gives k = 3, the check
        // byte. A count of 0 goes straight to the check.
        const int k = b_.RxPos - countPos_;
        if (k <= count_) {
            b_.RxData[static_cast<std::size_t>(k)] = B;
            ++b_.RxPos;
        } else {
            state_ = State::Check;
            TakeCheck(B);
        }
        break;
    }
    case State::Check:
        TakeCheck(B);
        break;
    case State::Done:
        break;
    }
    return true;
}

void ReplyParser::TakeDelimiter(uint8_t B) {
    ++b_.RxPos;
    state_ = State::Address;
    if (IsLongDelimiter(B))
        shortFrame_ = false;
    else if (IsShortDelimiter(B))
        shortFrame_ = true;
    else
        Reject();
}

void ReplyParser::TakeAddress(uint8_t B) {
    if (shortFrame_) {
        ++b_.RxPos;
        state_ = State::Command;
        return;
    }
    // With the delimiter at position 2, positions 3..7 are compared with DeviceAddress[0..4].
    const int k = b_.RxPos - delimiterPos_;  // 1..5
    if (B != DeviceAddress[static_cast<std::size_t>(k - 1)]) Reject();
    ++b_.RxPos;
    if (k == static_cast<int>(DeviceAddress.size())) state_ = State::Command;
}

void ReplyParser::TakeCount(uint8_t B) {
    count_ = B;
    countPos_ = b_.RxPos;
    ++b_.RxPos;
    state_ = State::Data;
    // RxData holds 51 bytes; a larger count could never be stored.
    if (count_ > kMaxByteCount || (expectedCount_ && count_ != *expectedCount_)) Reject();
}

void ReplyParser::TakeCheck(uint8_t B) {
    receivedCheck_ = B;
    // The last position passed is that of the final data byte: count byte at 5 and two data bytes
    // give 7.
    computedCheck_ = XorCheck(b_.RxFrame.data(), delimiterPos_, static_cast<std::size_t>(countPos_) + count_);
    if (computedCheck_ != receivedCheck_) Reject();
    // Set after a mismatch too, and RxData is filled by then, so LinkError must be tested before
    // the data is used.
    b_.ReplyComplete = 1;
    state_ = State::Done;
}

void ReplyCounter::Take(const uint8_t* data, int32_t size) {
    for (int32_t i = 0; i < size; ++i) {
        parser_.ReceiveByte(data[i]);
        // Only a reply that passed its check byte counts: the tail of a reply
        // cut short, read from the middle, is no reply.
        if (complete_ == 1 && error_ == 0) ++completed_;
        // After a reply, and after bytes it could not follow, the next byte
        // starts over: a whole reply behind such a tail is still found.
        if (complete_ == 1 || error_ == 1) {
            complete_ = 0;
            error_ = 0;
            pos_ = 0;
        }
    }
}

void ReplyCounter::Reset() {
    pos_ = 0;
    error_ = 0;
    complete_ = 0;
    completed_ = 0;
}

bool ReceiveDelivery(TCircleCharBuffer& queue, ReplyParser& parser, const uint8_t* data, int32_t size) {
    const int n = static_cast<int>(static_cast<uint32_t>(size) % 256U);
    // The sign test matters because -1 converts to a large unsigned value and would give n = 255.
    if (size <= 0 || n == 0) return false;
    queue.PutBlock(data, n);
    bool taken = false;
    // The call stands left of the ||, so a byte is still parsed once taken is true.
    for (int i = 0; i < n; ++i) taken = parser.ReceiveByte(queue.Get()) || taken;
    return taken;
}

}  // namespace kr3::link
