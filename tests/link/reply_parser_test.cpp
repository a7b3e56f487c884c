// The byte queue and the reply parser: byte streams as the port delivers them,
// whole and one byte per delivery, and mutations of one good reply.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "support/guarded_receiver.h"
#include "support/scripted_serial_port.h"
#include "transducer_link/reply_parser.h"

namespace kr3::link {
namespace {

using test::Bytes;
using test::BuildReply;
using test::GoodReply;
using test::ReplyShape;

// The guarded buffers, fed as the port delivers bytes.
struct Receiver : test::GuardedReceiver {
    using GuardedReceiver::deliver;
    void deliver(const Bytes& bytes) { deliver(bytes.data(), static_cast<int32_t>(bytes.size())); }
    void deliverOneByOne(const Bytes& bytes) {
        for (uint8_t b : bytes) ReceiveDelivery(queue, parser, &b, 1);
    }
    // As the serial driver hands over a read of any size.
    void deliverThroughDriver(const Bytes& bytes) {
        platform::DeliverInPortions(bytes.data(), static_cast<int>(bytes.size()), [this](const uint8_t* p, int n) {
            ReceiveDelivery(queue, parser, p, n);
        });
    }
};

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A long reply with N data bytes 1, 2, ... N.
Bytes LongReplyWithCount(int n) {
    ReplyShape shape;
    for (int i = 1; i <= n; ++i) shape.data.push_back(static_cast<uint8_t>(i));
    return BuildReply(shape);
}

struct StreamCase {
    std::string label;
    Bytes stream;
    uint8_t replyComplete;
    uint8_t linkError;
    Bytes rxData;  // expected RxData[1..]
    int rxPos = -1;  // expected RxPos, -1: not checked
};

enum class Feed { Whole, OneBytePerDelivery };

class ParserStreams : public ::testing::TestWithParam<std::tuple<StreamCase, Feed>> {};

TEST_P(ParserStreams, Outcome) {
    const auto& [c, feed] = GetParam();
    Receiver r;
    if (feed == Feed::Whole) {
        r.deliver(c.stream);
    } else {
        r.deliverOneByOne(c.stream);
    }
    EXPECT_EQ(r.ReplyComplete, c.replyComplete);
    EXPECT_EQ(r.LinkError, c.linkError);
    EXPECT_EQ(Bytes(r.RxData.begin() + 1, r.RxData.begin() + 1 + static_cast<long>(c.rxData.size())), c.rxData);
    if (c.rxPos >= 0) {
        EXPECT_EQ(r.RxPos, c.rxPos);
    }
    EXPECT_TRUE(r.guardsIntact());
}

const Bytes kGood = GoodReply({0x12, 0x34});  // FF FF 86 addr 71 04 00 00 12 34 check

Bytes WithByte(Bytes b, std::size_t pos, uint8_t value) {
    b[pos] = value;
    return b;
}

std::vector<StreamCase> StreamCases() {
    ReplyShape shortFrame;
    shortFrame.preamble = {0xFF};
    shortFrame.delimiter = 0x06;
    shortFrame.address = {0x3C};
    shortFrame.data = {0x01, 0x02, 0x03};
    ReplyShape shortFrame01 = shortFrame;
    shortFrame01.delimiter = 0x01;
    ReplyShape burst;
    burst.delimiter = 0x81;
    burst.data = {0x00, 0x00, 0x55};
    ReplyShape noCount;
    noCount.data = {};
    ReplyShape delimiterFirst;  // 86 86 addr ...: the first 0x86 is the preamble
    delimiterFirst.preamble = {0x86};
    delimiterFirst.data = {0x07, 0x08};
    ReplyShape echo;  // the request itself coming back
    echo.delimiter = 0x82;
    echo.data = {0x01, 0x06, 0x02};
    ReplyShape noPreambleFF;  // a single preamble byte of any value
    noPreambleFF.preamble = {0x00};
    noPreambleFF.data = {0x09};
    ReplyShape longestPreamble;  // 20 preamble bytes and a 20-byte read still fit
    longestPreamble.preamble = Bytes(20, 0xFF);
    longestPreamble.data = Bytes(22, 0x44);

    const Bytes wrongCheck = WithByte(kGood, kGood.size() - 1, static_cast<uint8_t>(kGood.back() ^ 0x01));
    Bytes foreign = kGood;
    foreign[5] ^= 0x10;

    return {
        {"long_reply_accepted", kGood, 1, 0, {0x00, 0x00, 0x12, 0x34}, 14},
        {"count_zero_next_byte_is_check", BuildReply(noCount), 1, 0, {}, 10},
        {"delimiter_as_first_byte_then_valid_delimiter", BuildReply(delimiterFirst), 1, 0, {0x07, 0x08}},
        // 0x86 taken as preamble, then the first address byte 0x80 is no delimiter.
        {"delimiter_as_first_byte_alone", Concat({0x86}, Bytes(kGood.begin() + 3, kGood.end())), 0, 1, {}},
        {"echo_of_request_rejected", BuildReply(echo), 0, 1, {0, 0, 0}},
        {"burst_delimiter_0x81", BuildReply(burst), 1, 0, {0x00, 0x00, 0x55}},
        {"short_frame_0x06", BuildReply(shortFrame), 1, 0, {0x01, 0x02, 0x03}, 8},
        {"short_frame_0x01", BuildReply(shortFrame01), 1, 0, {0x01, 0x02, 0x03}},
        {"short_frame_wrong_check", WithByte(BuildReply(shortFrame), 8, 0x00), 1, 1, {0x01, 0x02, 0x03}},
        {"single_preamble_byte_of_any_value", BuildReply(noPreambleFF), 1, 0, {0x09}},
        {"wrong_address_byte_rest_ignored", foreign, 0, 1, {0, 0, 0, 0}, 6},
        {"wrong_check_byte_data_kept", wrongCheck, 1, 1, {0x00, 0x00, 0x12, 0x34}},
        {"stray_byte_after_check_ignored", Concat(kGood, {0x99}), 1, 0, {0x00, 0x00, 0x12, 0x34}, 14},
        {"stray_bytes_after_wrong_check", Concat(wrongCheck, {0x33, 0x44}), 1, 1, {0x00, 0x00, 0x12, 0x34}},
        {"second_reply_after_done_ignored", Concat(kGood, GoodReply({0x56, 0x78})), 1, 0, {0x00, 0x00, 0x12, 0x34}},
        {"stops_before_check_byte", Bytes(kGood.begin(), kGood.end() - 1), 0, 0, {0x00, 0x00, 0x12, 0x34}},
        {"preamble_only", Bytes(10, 0xFF), 0, 0, {}},
        {"twenty_preamble_bytes_twenty_byte_read", BuildReply(longestPreamble), 1, 0, Bytes(22, 0x44)},
        // The largest replies that still fit RxFrame: check byte at position 50.
        {"long_count_40_check_at_50", LongReplyWithCount(40), 1, 0, {1, 2, 3}, 50},
        {"long_count_41_runs_past_buffer", LongReplyWithCount(41), 0, 1, {1, 2, 3}},
        {"count_52_exceeds_rxdata", Concat(LongReplyWithCount(52), Bytes(40, 0)), 0, 1, {}},
        {"count_255", Concat(WithByte(kGood, 9, 0xFF), Bytes(300, 0x11)), 0, 1, {}},
        {"endless_preamble", Concat(Bytes(80, 0xFF), kGood), 0, 1, {}},
    };
}

INSTANTIATE_TEST_SUITE_P(Streams, ParserStreams,
                         ::testing::Combine(::testing::ValuesIn(StreamCases()),
                                            ::testing::Values(Feed::Whole, Feed::OneBytePerDelivery)),
                         [](const auto& info) {
                             return std::get<0>(info.param).label +
                                    (std::get<1>(info.param) == Feed::Whole ? "_whole" : "_bytewise");
                         });

TEST(ParserStreams, ReplySplitAtEveryPointGivesTheSameOutcome) {
    for (std::size_t cut = 1; cut < kGood.size(); ++cut) {
        Receiver r;
        r.deliver(Bytes(kGood.begin(), kGood.begin() + static_cast<long>(cut)));
        r.deliver(Bytes(kGood.begin() + static_cast<long>(cut), kGood.end()));
        EXPECT_TRUE(r.accepted()) << "cut at " << cut;
        EXPECT_EQ(r.RxData[4], 0x34);
    }
}

TEST(ParserStreams, ParserIgnoresEverythingWhileLinkErrorIsSet) {
    Receiver r;
    r.LinkError = 1;
    r.deliver(kGood);
    EXPECT_EQ(r.ReplyComplete, 0);
    EXPECT_EQ(r.RxPos, 0);
    EXPECT_EQ(r.RxFrame[0], 0);
}

TEST(ParserStreams, NewReplyStartsWhenPositionIsReset) {
    Receiver r;
    r.deliver(GoodReply({0x01}));
    ASSERT_TRUE(r.accepted());
    // The next attempt: the exchange resets the position and the flags.
    r.RxPos = 0;
    r.ReplyComplete = 0;
    r.deliver(GoodReply({0x02, 0x03}));
    EXPECT_TRUE(r.accepted());
    EXPECT_EQ(r.RxData[3], 0x02);
    EXPECT_EQ(r.parser.byteCount(), 4);
}

// ---- The byte queue ----

TEST(ByteQueue, GetOnEmptyYieldsZeroAndChangesNothing) {
    TCircleCharBuffer q;
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.Get(), 0);
    EXPECT_EQ(q.ReadIndex, 0);
    q.Put(7);
    EXPECT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.Get(), 7);
    EXPECT_TRUE(q.IsEmpty());
}

TEST(ByteQueue, WrapAt255ClearsQueueAndParserPosition) {
    uint8_t rxPos = 33;
    TCircleCharBuffer q(&rxPos);
    q.Clear();
    EXPECT_EQ(rxPos, 0);
    rxPos = 12;
    for (int i = 0; i < 255; ++i) q.Put(static_cast<uint8_t>(i));
    EXPECT_EQ(q.WriteIndex, 255);
    EXPECT_EQ(rxPos, 12);
    q.Put(0xEE);  // the 256th byte
    EXPECT_EQ(q.Chars[255], 0xEE);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.WriteIndex, 0);
    EXPECT_EQ(rxPos, 0);
}

TEST(ByteQueue, BytesLostInTheWrapComeOutAsZeros) {
    TCircleCharBuffer q;
    for (int i = 0; i < 250; ++i) {
        q.Put(1);
        q.Get();
    }
    const Bytes delivery{11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    q.PutBlock(delivery.data(), static_cast<int32_t>(delivery.size()));
    Bytes out;
    for (std::size_t i = 0; i < delivery.size(); ++i) out.push_back(q.Get());
    // Six bytes went in before the wrap (the sixth at position 255) and were
    // dropped with it; the four after it come out, then zeros for the rest.
    EXPECT_EQ(out, (Bytes{17, 18, 19, 20, 0, 0, 0, 0, 0, 0}));
}

TEST(ByteQueue, PutBlockIgnoresNonPositiveCounts) {
    TCircleCharBuffer q;
    const uint8_t b = 5;
    q.PutBlock(&b, 0);
    q.PutBlock(&b, -3);
    EXPECT_TRUE(q.IsEmpty());
}

// ---- The receive handler's 8-bit count and the driver's portions ----

// A good reply, bytes the parser ignores once it is done, and a second good
// reply that begins after the queue has wrapped (the 257th byte).
Bytes ThreeHundredBytes() {
    Bytes stream = GoodReply({0xA1, 0xA2});
    stream.resize(256, 0x5A);
    stream = Concat(stream, GoodReply({0xB1, 0xB2}));
    stream.resize(300, 0x5A);
    return stream;
}

TEST(ReceiveHandler, CountsADeliveryInEightBits) {
    Receiver r;
    r.deliver(ThreeHundredBytes());  // 300 mod 256: only the first 44 bytes
    EXPECT_EQ(r.queue.WriteIndex, 44);
    EXPECT_TRUE(r.accepted());
    EXPECT_EQ(r.RxData[3], 0xA1);
}

TEST(ReceiveHandler, DriverPortionsLetEveryByteThrough) {
    for (const bool byteWise : {false, true}) {
        Receiver r;
        if (byteWise)
            r.deliverOneByOne(ThreeHundredBytes());
        else
            r.deliverThroughDriver(ThreeHundredBytes());
        // After the wrap the parser started over and took the second reply.
        EXPECT_TRUE(r.accepted()) << byteWise;
        EXPECT_EQ(r.RxData[3], 0xB1) << byteWise;
        EXPECT_EQ(r.RxData[4], 0xB2) << byteWise;
    }
    std::vector<int> portions;
    const Bytes stream = ThreeHundredBytes();
    platform::DeliverInPortions(stream.data(), 300, [&](const uint8_t*, int n) { portions.push_back(n); });
    EXPECT_EQ(portions, (std::vector<int>{255, 45}));
}

// ---- Mutations of one good reply ----

// The reply to a 20-byte read: the largest the program asks for.
Bytes MutationBase() {
    Bytes payload(20);
    for (int i = 0; i < 20; ++i) payload[static_cast<std::size_t>(i)] = static_cast<uint8_t>(0x30 + 7 * i);
    return GoodReply(payload);
}

TEST(ReplyMutations, TruncatedAtEveryLengthNeverCompletes) {
    const Bytes good = MutationBase();
    for (std::size_t length = 0; length < good.size(); ++length) {
        for (const bool byteWise : {false, true}) {
            Receiver r;
            const Bytes cut(good.begin(), good.begin() + static_cast<long>(length));
            byteWise ? r.deliverOneByOne(cut) : r.deliver(cut);
            // Nothing is signalled: the exchange's attempt runs into its time-out.
            EXPECT_EQ(r.ReplyComplete, 0) << "length " << length;
            EXPECT_EQ(r.LinkError, 0) << "length " << length;
        }
    }
}

TEST(ReplyMutations, EverySingleBitFlipIsRejectedUnlessOutsideTheCheck) {
    const Bytes good = MutationBase();
    Receiver reference;
    reference.deliver(good);
    ASSERT_TRUE(reference.accepted());
    int accepted = 0;
    for (std::size_t pos = 0; pos < good.size(); ++pos) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes flipped = good;
            flipped[pos] = static_cast<uint8_t>(flipped[pos] ^ (1U << bit));
            // The stream goes on with zeros, as a line would carry noise, so
            // that a count raised by the flip is not simply left waiting.
            flipped.resize(flipped.size() + 60, 0x00);
            Receiver r;
            r.deliver(flipped);
            ASSERT_TRUE(r.guardsIntact());
            if (!r.accepted()) continue;
            ++accepted;
            // Only the first preamble byte lies outside what the check byte
            // covers, and there any value is taken: the data are the same.
            EXPECT_EQ(pos, 0U) << "bit " << bit;
            EXPECT_EQ(r.RxData, reference.RxData);
        }
    }
    EXPECT_EQ(accepted, 8);
}

TEST(ReplyMutations, CountRaisedPastTheBuffersIsRejected) {
    const Bytes good = MutationBase();
    const std::size_t countPos = 9;
    for (int count = good[countPos] + 1; count <= 255; ++count) {
        Bytes raised = good;
        raised[countPos] = static_cast<uint8_t>(count);
        // Enough bytes behind it for every count, and a consistent check byte
        // where the count would put it, so that only the buffers can stop it.
        raised.resize(countPos + 1 + static_cast<std::size_t>(count), 0x11);
        uint8_t check = 0;
        for (std::size_t i = 2; i < raised.size(); ++i) check ^= raised[i];
        raised.push_back(check);
        for (const bool byteWise : {false, true}) {
            Receiver r;
            byteWise ? r.deliverOneByOne(raised) : r.deliverThroughDriver(raised);
            ASSERT_TRUE(r.guardsIntact()) << "count " << count;
            const bool fits = countPos + 1 + static_cast<std::size_t>(count) <= 50;
            EXPECT_EQ(r.accepted(), fits) << "count " << count;
            if (!fits) {
                EXPECT_EQ(r.LinkError, 1) << "count " << count;
                EXPECT_EQ(r.ReplyComplete, 0) << "count " << count;
            }
        }
    }
}

// A reply with the wrong count answers some other request: refused at its
// count, so none of its bytes reaches RxData, and the rest is ignored.
TEST(ExpectedCount, OnlyTheReadsOwnLengthIsTaken) {
    const Bytes fourBytes = GoodReply({0x11, 0x22, 0x33, 0x44});  // N = 6
    const Bytes stopReply = GoodReply({}, 0x73);                   // N = 2
    struct Row {
        const char* label;
        std::optional<uint8_t> expected;
        Bytes reply;
        bool accepted;
    };
    const Row rows[] = {
        {"read of 4, its own reply", 6, fourBytes, true},
        {"read of 4, a reply to Stop", 6, stopReply, false},
        {"read of 16, a reply of 4", 18, fourBytes, false},
        {"nothing expected", std::nullopt, stopReply, true},
    };
    for (const Row& row : rows) {
        Receiver r;
        r.RxData.fill(0xEE);
        r.parser.expectByteCount(row.expected);
        r.deliver(row.reply);
        EXPECT_EQ(r.accepted(), row.accepted) << row.label;
        if (!row.accepted) {
            EXPECT_EQ(r.LinkError, 1) << row.label;
            EXPECT_EQ(r.ReplyComplete, 0) << row.label;
            for (std::size_t i = 1; i < r.RxData.size(); ++i) ASSERT_EQ(r.RxData[i], 0xEE) << row.label << " at " << i;
        }
    }
}

TEST(ReplyCounter, CountsWholeRepliesHoweverTheyArrive) {
    const Bytes a = GoodReply({0x01, 0x02});
    const Bytes b = GoodReply({0x03, 0x04, 0x05, 0x06});
    const Bytes bad = [&] {
        Bytes x = a;
        x.back() ^= 0xFF;
        return x;
    }();
    const Bytes tail(a.begin() + 6, a.end());  // a reply cut short at its start
    struct Row {
        const char* label;
        Bytes stream;
        int replies;
    };
    const Row rows[] = {
        {"two back to back", Concat(a, b), 2},
        {"a tail, then a whole reply", Concat(tail, b), 1},
        {"a wrong check byte is no reply", Concat(bad, b), 1},
        {"a reply stopping short", Bytes(a.begin(), a.end() - 1), 0},
    };
    for (const Row& row : rows) {
        for (const bool byteWise : {false, true}) {
            ReplyCounter counter;
            if (byteWise) {
                for (uint8_t byte : row.stream) counter.Take(&byte, 1);
            } else {
                counter.Take(row.stream.data(), static_cast<int32_t>(row.stream.size()));
            }
            EXPECT_EQ(counter.completed(), row.replies) << row.label << (byteWise ? ", byte by byte" : "");
        }
    }
    ReplyCounter counter;
    counter.Take(a.data(), static_cast<int32_t>(a.size()));
    counter.Reset();
    EXPECT_EQ(counter.completed(), 0);
    counter.Take(b.data(), static_cast<int32_t>(b.size()));
    EXPECT_EQ(counter.completed(), 1);
}

}  // namespace
}  // namespace kr3::link
