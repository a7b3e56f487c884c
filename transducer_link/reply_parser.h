#pragma once
// The reply side of the link: the byte queue between the serial port and the
// parser, and the byte-driven parser of the transducer's HART-like replies.
// Plain computation in fixed buffers: no Qt, no allocation.

#include <array>
#include <cstdint>
#include <optional>

#include "transducer_link/frames.h"

namespace kr3::link {

// Reply data, positions 1..51 (1 and 2 are the transducer's status bytes);
// position 0 is not used.
inline constexpr std::size_t kRxDataSize = 52;
using RxDataBuffer = std::array<uint8_t, kRxDataSize>;

// A 256-byte ring with 8-bit positions. It never grows: when the write position
// would wrap, the queue starts over empty (and so does the parser, whose
// position it is tied to).
class TCircleCharBuffer {
public:
    TCircleCharBuffer() = default;
    // rxPos: the parser position that Clear also resets.
    explicit TCircleCharBuffer(uint8_t* rxPos) : rxPos_(rxPos) {}

    void Clear();
    bool IsEmpty() const { return ReadIndex == WriteIndex; }
    // 0 when empty.
    uint8_t Get();
    void Put(uint8_t b);
    void PutBlock(const uint8_t* data, int32_t count);

    std::array<uint8_t, 256> Chars{};
    uint8_t ReadIndex = 0;
    uint8_t WriteIndex = 0;

private:
    uint8_t* rxPos_ = nullptr;
};

// The buffers and flags the parser fills; the link owns them.
struct ReplyBuffers {
    FrameBuffer& RxFrame;
    uint8_t& RxPos;
    RxDataBuffer& RxData;
    uint8_t& LinkError;
    uint8_t& ReplyComplete;
};

class ReplyParser {
public:
    enum class State : uint8_t { Preamble, Delimiter, Address, Command, Count, Data, Check, Done };

    explicit ReplyParser(ReplyBuffers buffers) : b_(buffers) {}

    // Takes one received byte. Returns false when the byte was ignored because
    // LinkError was already set, true when the parser took it.
    bool ReceiveByte(uint8_t B);

    // The byte count the reply to the request in flight must have, or none
    // when the request does not fix it. A reply with another count is refused
    // at its count, before any of its data reaches RxData.
    void expectByteCount(std::optional<uint8_t> count) { expectedCount_ = count; }

    State state() const { return state_; }
    uint8_t byteCount() const { return count_; }

private:
    void Restart();
    void Reject() { b_.LinkError = 1; }
    void TakeDelimiter(uint8_t B);
    void TakeAddress(uint8_t B);
    void TakeCount(uint8_t B);
    void TakeCheck(uint8_t B);

    ReplyBuffers b_;
    State state_ = State::Preamble;
    bool shortFrame_ = false;
    uint8_t delimiterPos_ = 0;
    uint8_t countPos_ = 0;
    uint8_t count_ = 0;
    uint8_t command_ = 0;
    uint8_t receivedCheck_ = 0;
    uint8_t computedCheck_ = 0;
    std::optional<uint8_t> expectedCount_;
};

// Counts the replies that come through their check byte in a stream of bytes,
// however the stream is cut into deliveries and however many replies one
// delivery holds, without storing anything anywhere: the link tells with it
// when the transducer has answered every send of a repeated request, so that
// it can stop waiting for the answers it must drop.
class ReplyCounter {
public:
    ReplyCounter() = default;
    // Its parser writes into its own buffers.
    ReplyCounter(const ReplyCounter&) = delete;
    ReplyCounter& operator=(const ReplyCounter&) = delete;

    void Take(const uint8_t* data, int32_t size);
    int completed() const { return completed_; }
    void Reset();

private:
    FrameBuffer frame_{};
    uint8_t pos_ = 0;
    RxDataBuffer data_{};
    uint8_t error_ = 0;
    uint8_t complete_ = 0;
    ReplyParser parser_{ReplyBuffers{frame_, pos_, data_, error_, complete_}};
    int completed_ = 0;
};

// The receive handler: one delivery of the serial port goes into the queue and
// comes out again byte by byte into the parser. The size is counted in 8 bits,
// which is why the port never hands over more than kMaxDelivery bytes at once.
// Returns whether the parser took any byte.
bool ReceiveDelivery(TCircleCharBuffer& queue, ReplyParser& parser, const uint8_t* data, int32_t size);

}  // namespace kr3::link
