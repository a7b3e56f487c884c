// Arbitrary deliveries into the byte queue and the reply parser, with the
// exchange's resets between attempts. The buffers sit between guard bytes, so
// a stray write is caught even where the sanitizer's redzones would not be.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "support/guarded_receiver.h"
#include "transducer_link/reply_parser.h"

namespace {

using namespace kr3::link;

using Receiver = kr3::test::GuardedReceiver;

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Receiver r;
    // Some runs hold the replies to a read's length, as the exchange does for
    // a read: the first byte, when odd, gives the count it expects.
    std::optional<uint8_t> expected;
    if (size > 0 && (data[0] & 1) != 0) expected = static_cast<uint8_t>(data[0] >> 1);
    r.parser.expectByteCount(expected);
    // The counter of the replies to a repeated request sees the same bytes.
    ReplyCounter counter;
    std::size_t pos = 0;
    while (pos < size) {
        // A control byte: the low 7 bits give the size of the next delivery
        // (times 3, so deliveries of up to 381 bytes occur and the 8-bit count
        // of the handler is exercised); the top bit starts a new attempt first,
        // as the exchange does before each send.
        const uint8_t control = data[pos++];
        if (control & 0x80) {
            r.RxPos = 0;
            r.LinkError = 0;
            r.ReplyComplete = 0;
        }
        if ((control & 0x7F) == 0x7F) r.queue.Clear();
        std::size_t n = static_cast<std::size_t>(control & 0x7F) * 3;
        if (n > size - pos) n = size - pos;
        r.deliver(data + pos, static_cast<int32_t>(n));
        const int before = counter.completed();
        counter.Take(data + pos, static_cast<int32_t>(n));
        pos += n;
        // A reply takes at least six bytes (preamble, delimiter, an address
        // byte, command, count, check byte); one may have begun before.
        Check(counter.completed() >= before && counter.completed() - before <= 1 + static_cast<int>(n) / 6);

        Check(r.guardsIntact());
        Check(r.RxPos <= kFrameSize);
        Check(r.ReplyComplete <= 1 && r.LinkError <= 1);
        Check(r.queue.IsEmpty());  // every delivery is taken out in full
        // A reply accepted since the last attempt began was a whole one.
        if (r.ReplyComplete == 1 && r.LinkError == 0 && r.parser.state() == ReplyParser::State::Done)
            Check(r.parser.byteCount() <= kRxDataSize - 1 && (!expected || r.parser.byteCount() == *expected));
    }
    return 0;
}
