// The simulated transducer answers raw requests on its pseudo-terminal, refuses
// damaged ones, records everything, injects its faults on the chosen requests,
// keeps going across the program's open/close per exchange and paces the line.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "simulator/transducer_simulator.h"
#include "simulator_tests/raw_port.h"

namespace kr3::sim {
namespace {

using namespace std::chrono_literals;
using testing::Address;
using testing::Bytes;
using testing::kSomeAddress;
using testing::RawPort;
using testing::Reply;
using testing::Request;
using testing::Spoil;
using Clock = std::chrono::steady_clock;

// How long a test listens before it takes a missing reply as proof of silence. It only bounds the
// wait for replies that must not come; reads that expect an answer use longer limits and return as
// soon as their bytes are in.
constexpr int kSilenceMs = 300;

// GoogleTest builds a new fixture object for each test, so each one starts with its own simulator:
// erased EEPROM, zeroed RAM, no recorded requests and no faults. Tests that need other Options
// build their simulator themselves.
class SimulatorTest : public ::testing::Test {
protected:
    TransducerSimulator sim;

    // One exchange the way the program makes it: open, send, read, close.
    Bytes exchange(const Bytes& request, size_t replySize, int timeoutMs = 1000) {
        // RawPort's constructor flushes the terminal, so a reply left over from an earlier
        // exchange cannot be taken for this one. Its destructor closes the slave side again when
        // the function returns.
        RawPort port(sim.devicePath());
        port.write(request);
        // Returns as soon as replySize bytes are in, so bytes beyond that count go unnoticed.
        // After a time-out the result is shorter, or empty when nothing was sent, and the caller's
        // comparison fails on that.
        return port.read(replySize, timeoutMs);
    }
};

// ---- commands ---------------------------------------------------------------

struct CommandCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits.
    std::string what;
    // Prepares memory or status bytes before the request goes out; may be empty, and the test
    // checks that before calling it.
    std::function<void(TransducerSimulator&)> setUp;
    uint8_t command;
    Bytes data;
    Bytes replyData;   // status bytes first
    std::string name;  // as recorded
    // The address as recorded, which stays 0 for commands without one and also for a read request
    // too short to be carried out.
    uint32_t address;
    // The Len byte of the request and not a count of the bytes that came with it: the write that
    // announces 5 bytes but carries one is recorded with 5.
    uint8_t length;
    std::function<void(const TransducerSimulator&)> after;
};

class CommandTest : public SimulatorTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, AnswersWithLongFrameAndRecords) {
    const CommandCase& c = GetParam();
    if (c.setUp) c.setUp(sim);
    // A reply has 11 bytes around its data: two preamble bytes, delimiter, five address bytes,
    // command, length and check byte. With only the two status bytes it is 13 long, and with two
    // EEPROM bytes added it is 15.
    const Bytes expected = Reply(c.command, c.replyData);
    EXPECT_EQ(exchange(Request(c.command, c.data), expected.size()), expected);
    // The record is made on the simulator's thread, so the test waits for it instead of assuming
    // that it exists once the reply has been read. The assertion also guards the access to element
    // 0 below.
    ASSERT_TRUE(sim.waitForExchanges(1, 1000));
    const Exchange e = sim.exchanges().at(0);
    EXPECT_EQ(e.command, c.command);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.address, c.address);
    EXPECT_EQ(e.length, c.length);
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.fault, Fault::None);
    EXPECT_EQ(e.request, Request(c.command, c.data));
    EXPECT_EQ(e.reply, expected);
    if (c.after) c.after(sim);
}

// Address 262 is 0x0106, which is why the requests that read these two bytes back carry the data
// 01 06 02.
const auto kFirmware = [](TransducerSimulator& s) { s.setEeprom(262, {0x0C, 0x07}); };

// The addresses travel high byte first: 0x0260 is 608 and 0x0FFF is 4095, the last EEPROM byte, so
// a read of three bytes there gets one stored byte and two of 0xFF. The RAM case reads 20 bytes
// from address 1, so the 0x81 stored at 13 is the thirteenth memory byte and, behind the two
// status bytes, index 14 of the reply data.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(
        CommandCase{"ReadEeprom", kFirmware, 0x71, {0x01, 0x06, 0x02}, {0, 0, 0x0C, 0x07}, "ReadEEPROM", 262, 2, {}},
        CommandCase{"ReadEepromErasedByDefault", {}, 0x71, {0x02, 0x00, 0x03}, {0, 0, 0xFF, 0xFF, 0xFF},
                    "ReadEEPROM", 512, 3, {}},
        CommandCase{"ReadEepromPastTheEnd", [](TransducerSimulator& s) { s.setEeprom(4095, {0x42}); }, 0x71,
                    {0x0F, 0xFF, 0x03}, {0, 0, 0x42, 0xFF, 0xFF}, "ReadEEPROM", 4095, 3, {}},
        CommandCase{"ReadEepromZeroLength", {}, 0x71, {0x01, 0x06, 0x00}, {0, 0}, "ReadEEPROM", 262, 0, {}},
        CommandCase{"ReadRam", [](TransducerSimulator& s) { s.setRam(13, {0x81, 0x00, 0x00, 0x00}); }, 0x6F,
                    {0x01, 0x14},
                    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x81, 0, 0, 0, 0, 0, 0, 0},
                    "ReadRAM", 1, 20, {}},
        CommandCase{"WriteEeprom", {}, 0x72, {0x02, 0x60, 0x03, 0x11, 0x22, 0x33}, {0, 0}, "WriteEEPROM", 608, 3,
                    [](const TransducerSimulator& s) { EXPECT_EQ(s.eeprom(607, 5), (Bytes{0xFF, 0x11, 0x22, 0x33, 0xFF})); }},
        CommandCase{"WriteEepromShorterThanLen", {}, 0x72, {0x02, 0x60, 0x05, 0x11}, {0, 0}, "WriteEEPROM", 608, 5,
                    [](const TransducerSimulator& s) { EXPECT_EQ(s.eeprom(608, 2), (Bytes{0x11, 0xFF})); }},
        CommandCase{"Stop", {}, 0x73, {}, {0, 0}, "Stop", 0, 0,
                    [](const TransducerSimulator& s) { EXPECT_TRUE(s.stopped()); }},
        CommandCase{"StatusBytesAsSet", [](TransducerSimulator& s) { s.setStatusBytes(0x12, 0x34); }, 0x74, {},
                    {0x12, 0x34}, "Continue", 0, 0, {}},
        CommandCase{"UnknownCommand", {}, 0x01, {}, {0x40, 0x00}, "Unknown", 0, 0, {}},
        CommandCase{"ReadEepromTooShort", {}, 0x71, {0x01, 0x06}, {0x05, 0x00}, "ReadEEPROM", 0, 0, {}}),
    [](const auto& info) { return info.param.what; });

TEST_F(SimulatorTest, EchoesWhateverAddressTheRequestCarries) {
    // The second address holds 0xFF, 0x86 and 0x82, the values of the preamble and of both
    // delimiters. Inside the address field they must count as plain data and not restart the
    // search for a frame.
    for (const Address a : {Address{0, 0, 0, 0, 0}, Address{0xFF, 0xFE, 0x86, 0x82, 0x01}}) {
        const Bytes expected = Reply(0x73, {0, 0}, a);
        EXPECT_EQ(exchange(Request(0x73, {}, a), expected.size()), expected);
    }
}

TEST_F(SimulatorTest, StoppedFromStopUntilContinueOrReset) {
    // The order matters, since each step starts from the state the one before left. The read in
    // between shows that an ordinary command does not end the stop, and the second Stop is needed
    // because Continue has already cleared the first, so Reset would have nothing to prove.
    const std::vector<std::pair<uint8_t, bool>> steps{{0x73, true}, {0x71, true}, {0x74, false},
                                                     {0x73, true}, {0x76, false}};
    for (const auto& [command, stoppedAfter] : steps) {
        const Bytes data = command == 0x71 ? Bytes{0, 0, 1} : Bytes{};
        // The reply is not compared here; reading it makes the test wait until the simulator has
        // dealt with the command before stopped() is asked. A read of one byte gives 11 + 2 + 1 =
        // 14 bytes, the other commands 13.
        exchange(Request(command, data), command == 0x71 ? 14 : 13);
        EXPECT_EQ(sim.stopped(), stoppedAfter) << "after command " << int(command);
    }
}

TEST_F(SimulatorTest, WrittenBytesReadBackOverTheLine) {
    const Bytes note{'D', 'e', 'm', 'o', 0x20};
    // The data is address 0x0200 (512), Len 5 and then the five bytes. The final 0x20 shows that a
    // trailing space is kept like any other byte.
    exchange(Request(0x72, {0x02, 0x00, 0x05, 'D', 'e', 'm', 'o', 0x20}), 13);
    const Bytes expected = Reply(0x71, {0, 0, 'D', 'e', 'm', 'o', 0x20});
    EXPECT_EQ(exchange(Request(0x71, {0x02, 0x00, 0x05}), expected.size()), expected);
    ASSERT_TRUE(sim.waitForExchanges(2, 1000));
    // The recorded data holds the written bytes alone, without the address and Len bytes that
    // precede them in the request.
    EXPECT_EQ(sim.exchanges()[0].data, note);
}

// ---- damaged requests -----------------------------------------------------

class DamagedRequestTest : public SimulatorTest, public ::testing::WithParamInterface<Spoil> {};

TEST_P(DamagedRequestTest, RecordedInvalidAndNotAnswered) {
    // The port stays open for both requests. Opening it again would flush the terminal, and the
    // point is that the simulator finds the next frame by itself on the same connection.
    RawPort port(sim.devicePath());
    port.write(Request(0x71, {0x01, 0x06, 0x02}, kSomeAddress, GetParam()));
    EXPECT_TRUE(port.read(1, kSilenceMs).empty());
    ASSERT_TRUE(sim.waitForExchanges(1, 10000));
    const Exchange e = sim.exchanges()[0];
    EXPECT_FALSE(e.valid);
    // Complete and valid are separate: all bytes of this request arrived, so it is judged by its
    // contents and not given up after a silence. The command name is recorded even though the
    // frame is refused.
    EXPECT_TRUE(e.complete);
    EXPECT_EQ(e.name, "ReadEEPROM");
    EXPECT_TRUE(e.reply.empty());
    // The next good request is read from its own preamble and answered.
    port.write(Request(0x73, {}));
    EXPECT_EQ(port.read(13, 1000), Reply(0x73, {0, 0}));
}

// Request() computes the CRC after it has spoiled the check byte or the zero byte, so in those two
// cases the CRC still fits the frame. Each case therefore trips a single check, and a simulator
// that left one of them out would fail exactly there.
INSTANTIATE_TEST_SUITE_P(Spoils, DamagedRequestTest,
                         ::testing::Values(Spoil::CheckByte, Spoil::ZeroByte, Spoil::CrcLow, Spoil::CrcHigh));

TEST_F(SimulatorTest, RequestCutShortIsGivenUpAfterSilence) {
    RawPort port(sim.devicePath());
    Bytes cut = Request(0x71, {0x01, 0x06, 0x02});
    // The whole request has 17 bytes. Nine of them are the preamble, delimiter, address and
    // command, so the frame breaks off before its length byte and the reader cannot know how much
    // more should come.
    cut.resize(9);
    port.write(cut);
    // The entry appears only after kAbandonAfter (200 ms) of silence. This wait must come before
    // the next write, or the new request's bytes would be taken as the rest of the cut one.
    ASSERT_TRUE(sim.waitForExchanges(1, 1000));
    EXPECT_FALSE(sim.exchanges()[0].valid);
    EXPECT_FALSE(sim.exchanges()[0].complete);
    port.write(Request(0x73, {}));
    EXPECT_EQ(port.read(13, 1000), Reply(0x73, {0, 0}));
}

TEST_F(SimulatorTest, BytesBeforeThePreambleAreSkipped) {
    // The middle byte is the request delimiter. Without a 0xFF before it, it must not start a
    // frame, or the real request behind it would be swallowed as that frame's contents.
    Bytes noisy{0x00, 0x82, 0x13};
    const Bytes good = Request(0x73, {});
    noisy.insert(noisy.end(), good.begin(), good.end());
    EXPECT_EQ(exchange(noisy, 13), Reply(0x73, {0, 0}));
    ASSERT_TRUE(sim.waitForExchanges(1, 10000));
    EXPECT_TRUE(sim.exchanges()[0].valid);
}

// ---- faults -------------------------------------------------------------------

const Bytes kRead = Request(0x71, {0x01, 0x06, 0x02});
// The answer to kRead once kFirmware has filled addresses 262 and 263; on a fresh simulator the
// last two data bytes would be 0xFF. It is 15 bytes long.
const Bytes kGood = Reply(0x71, {0, 0, 0x0C, 0x07});

struct FaultCase {
    Fault fault;
    // Checks what arrived within the reading time (good reply length + 3 bytes).
    std::function<void(const Bytes& got, int reads, Clock::duration took)> check;
};

// Not based on SimulatorTest, because the simulator here needs its own Options, which are passed
// to the constructor.
class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, AppliedToTheChosenRequestOnly) {
    Options options;
    // Must stay well below the 700 ms for which the faulted request is read, so that the delayed
    // reply still arrives within its own turn and does not run into the third request.
    options.delayPastTimeoutMs = 400;
    TransducerSimulator sim(options);
    kFirmware(sim);
    // Ordinals count from 0, so this picks the second of the three requests. The ones before and
    // after it must get the normal reply, which shows that the fault neither comes early nor
    // lingers.
    sim.injectFault(1, GetParam().fault);
    for (int i = 0; i < 3; ++i) {
        RawPort port(sim.devicePath());
        const auto start = Clock::now();
        port.write(kRead);
        int reads = 0;
        // For the faulted request the test asks for three bytes more than a good reply, just
        // enough for the garbage bytes plus the whole reply to be seen. A reply shorter than that
        // keeps read() waiting until its 700 ms are over.
        const Bytes got = port.read(i == 1 ? kGood.size() + 3 : kGood.size(), i == 1 ? 700 : 1000, &reads);
        if (i == 1) {
            GetParam().check(got, reads, Clock::now() - start);
        } else {
            EXPECT_EQ(got, kGood) << "request " << i;
        }
    }
    ASSERT_TRUE(sim.waitForExchanges(3, 1000));
    const auto e = sim.exchanges();
    EXPECT_EQ(e[0].fault, Fault::None);
    EXPECT_EQ(e[1].fault, GetParam().fault);
    EXPECT_EQ(e[2].fault, Fault::None);
}

Bytes WithCheck(Bytes b) {
    // The check byte is the XOR of everything from the delimiter at index 2 up to the byte before
    // last. Comparing a received frame with WithCheck of itself thus tells whether its check byte
    // fits its contents. The frame must not be empty, so callers check its size first.
    b.back() = testing::Xor(b, 2, b.size() - 1);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{Fault::NoReply, [](const Bytes& got, int, Clock::duration) { EXPECT_TRUE(got.empty()); }},
        FaultCase{Fault::WrongCheckByte,
                  [](const Bytes& got, int, Clock::duration) {
                      // Leaves the lambda when the size is wrong, so that the comparisons below do
                      // not reach past the end of a shorter reply.
                      ASSERT_EQ(got.size(), kGood.size());
                      EXPECT_TRUE(std::equal(kGood.begin(), kGood.end() - 1, got.begin()));
                      EXPECT_NE(got.back(), kGood.back());
                  }},
        FaultCase{Fault::ForeignAddress,
                  [](const Bytes& got, int, Clock::duration) {
                      ASSERT_EQ(got.size(), kGood.size());
                      // Index 3 is the first address byte, behind two preamble bytes and the
                      // delimiter. The next line compares from index 4 up to the check byte, which
                      // has to differ too and is checked on its own.
                      EXPECT_NE(got[3], kGood[3]);
                      EXPECT_EQ(Bytes(got.begin() + 4, got.end() - 1), Bytes(kGood.begin() + 4, kGood.end() - 1));
                      EXPECT_EQ(got, WithCheck(got)) << "only the address may be wrong";
                  }},
        FaultCase{Fault::WrongDelimiter,
                  [](const Bytes& got, int, Clock::duration) {
                      ASSERT_EQ(got.size(), kGood.size());
                      EXPECT_EQ(got[2], 0x87);
                      EXPECT_EQ(got, WithCheck(got));
                  }},
        FaultCase{Fault::SplitBytes,
                  [](const Bytes& got, int reads, Clock::duration took) {
                      EXPECT_EQ(got, kGood);
                      // A loaded machine may wake the reader late and hand it several bytes at
                      // once, so only "more than one piece" is certain; the time taken shows
                      // the bytes really were spread out.
                      EXPECT_GE(reads, 3) << "arrived in one piece";
                      EXPECT_GE(took, TransducerSimulator::kSplitGap * static_cast<int>(kGood.size() - 2));
                  }},
        FaultCase{Fault::DelayPastTimeout,
                  [](const Bytes& got, int, Clock::duration took) {
                      EXPECT_EQ(got, kGood);
                      EXPECT_GE(took, 400ms);
                  }},
        FaultCase{Fault::GarbageBefore,
                  [](const Bytes& got, int, Clock::duration) {
                      Bytes expected{0x00, 0xE5, 0x3C};
                      expected.insert(expected.end(), kGood.begin(), kGood.end());
                      EXPECT_EQ(got, expected);
                  }},
        FaultCase{Fault::NoiseByteBefore,
                  [](const Bytes& got, int, Clock::duration) {
                      Bytes expected{0x00};
                      expected.insert(expected.end(), kGood.begin(), kGood.end());
                      EXPECT_EQ(got, expected);
                  }}),
    [](const auto& info) { return std::string(FaultName(info.param.fault)); });

TEST_F(SimulatorTest, PredicateFaultsComeFirstAndRunOut) {
    // Matches only writes to 608 (0x0260) and is used up after two of them. The Stop sent first
    // therefore passes, the first two writes go unanswered and the third is answered.
    sim.injectFaultWhen([](const Exchange& e) { return e.name == "WriteEEPROM" && e.address == 608; },
                        Fault::NoReply, 2);
    sim.injectFault(1, Fault::WrongCheckByte);  // the second request, which the predicate takes
    const Bytes write = Request(0x72, {0x02, 0x60, 0x01, 0x05});
    const Bytes stop = Request(0x73, {});
    EXPECT_EQ(exchange(stop, 13), Reply(0x73, {0, 0}));
    EXPECT_TRUE(exchange(write, 13, kSilenceMs).empty());
    EXPECT_TRUE(exchange(write, 13, kSilenceMs).empty());
    EXPECT_EQ(exchange(write, 13), Reply(0x72, {0, 0}));
    EXPECT_EQ(exchange(stop, 13), Reply(0x73, {0, 0})) << "the ordinal fault went with the predicate's request";
}

TEST_F(SimulatorTest, DamagedRequestsDoNotCountForOrdinalFaults) {
    // Ordinal 0 means the next valid request. The damaged one sent first gets no reply in any
    // case, so it is the silence after the second request and the reply to the third that show
    // which one took the fault.
    sim.injectFault(0, Fault::NoReply);
    RawPort port(sim.devicePath());
    port.write(Request(0x73, {}, kSomeAddress, Spoil::CrcLow));
    EXPECT_TRUE(port.read(1, kSilenceMs).empty());
    port.write(Request(0x73, {}));
    EXPECT_TRUE(port.read(1, kSilenceMs).empty()) << "the first valid request takes the fault";
    port.write(Request(0x73, {}));
    EXPECT_EQ(port.read(13, 1000), Reply(0x73, {0, 0}));
}

TEST_F(SimulatorTest, ClearedFaultsAreNotApplied) {
    sim.injectFault(0, Fault::NoReply);
    sim.injectFaultWhen([](const Exchange&) { return true; }, Fault::NoReply, 0);
    // One rule of each kind is pending here, the ordinal one aimed at the very next request. Had
    // it survived, the exchange below would time out and return nothing.
    sim.clearFaults();
    EXPECT_EQ(exchange(Request(0x73, {}), 13), Reply(0x73, {0, 0}));
}

// ---- the pseudo-terminal --------------------------------------------------------

TEST_F(SimulatorTest, SurvivesOpenAndCloseForEveryExchange) {
    kFirmware(sim);
    // ASSERT ends the test at the first failed exchange; otherwise a simulator that died early
    // would cost a full second of time-out for each of the rest.
    for (int i = 0; i < 25; ++i) ASSERT_EQ(exchange(kRead, kGood.size()), kGood) << "exchange " << i;
    // A pause with nobody holding the port open changes nothing either.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(exchange(kRead, kGood.size()), kGood);
    EXPECT_EQ(sim.exchanges().size(), 26u);
}

TEST_F(SimulatorTest, ReplyLeftUnreadDoesNotBlockTheNextOpening) {
    kFirmware(sim);
    {
        RawPort port(sim.devicePath());
        port.write(kRead);  // closed before the reply is read
    }
    // A recorded request does not mean that its reply has crossed to the program's side yet, hence
    // the polling below with its own limit of ten seconds.
    ASSERT_TRUE(sim.waitForExchanges(1, 1000));
    // The unread reply waits on the program's side before the next opening.
    const auto until = Clock::now() + 10s;
    while (sim.unreadByProgram() < kGood.size() && Clock::now() < until) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(sim.unreadByProgram(), kGood.size());
    EXPECT_EQ(exchange(kRead, kGood.size()), kGood) << "opening empties the queue, as the program's driver does";
}

TEST_F(SimulatorTest, WaitForExchangesTimesOut) {
    const auto start = Clock::now();
    EXPECT_FALSE(sim.waitForExchanges(1, 100));
    // Ten milliseconds of slack below the requested 100, so that small differences in how the wait
    // is timed do not fail the test.
    EXPECT_GE(Clock::now() - start, 90ms);
}

TEST_F(SimulatorTest, ClearExchangesForgetsTheRecord) {
    exchange(Request(0x73, {}), 13);
    // Without this wait the request could be recorded only after clearExchanges() has run, and the
    // list would then not be empty.
    ASSERT_TRUE(sim.waitForExchanges(1, 1000));
    sim.clearExchanges();
    EXPECT_TRUE(sim.exchanges().empty());
}

// ---- pacing -----------------------------------------------------------------

// How late a byte may reach the reader after the simulator's schedule has it
// complete on the line: room for a loaded machine, yet a writer that ignores
// its schedule breaks it.
constexpr auto kWakeUpRoom = 500ms;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// For a 17-byte request this gives about 77.9 ms. The cast keeps the arithmetic signed, like the
// duration's own count.
Clock::duration OnTheLine(size_t bytes) { return TransducerSimulator::kByteTime * static_cast<int64_t>(bytes); }

// The reply's bytes are due one byte time apart, counted from the end of the
// request and not from when the one before went out: late wake-ups of the
// simulator's thread cannot add up.
void ExpectRepliedAtTheLinesPace(const Exchange& e, size_t replySize) {
    // About 4.583 ms, so the first reply byte is due 4.583 ms after the request is complete and
    // the fifteenth 68.75 ms after it. kByteTime is cut to whole nanoseconds, but the error of
    // less than one per byte stays far inside the tolerance of a microsecond.
    const double byteMs = 11.0 * 1000.0 / 2400.0;
    // Guards the indexing below. A failure here leaves only this function, and the calling test
    // goes on.
    ASSERT_EQ(e.replyDue.size(), replySize);
    for (size_t k = 0; k < replySize; ++k)
        EXPECT_NEAR(Ms(e.replyDue[k] - e.receivedAt), static_cast<double>(k + 1) * byteMs, 0.001) << "byte " << k;
}

TEST(SimulatorPacing, BothDirectionsAtTwentyFourHundredBaud) {
    Options options;
    options.pace = true;
    TransducerSimulator sim(options);
    kFirmware(sim);
    const double byteMs = 11.0 * 1000.0 / 2400.0;
    RawPort port(sim.devicePath());
    const auto start = Clock::now();
    port.write(kRead);
    // The first byte is read alone so that its arrival can be timed apart from that of the last
    // one.
    const Bytes first = port.read(1, 10000);
    const auto firstAt = Clock::now();
    const Bytes rest = port.read(kGood.size() - 1, 10000);
    const auto lastAt = Clock::now();
    ASSERT_EQ(first.size() + rest.size(), kGood.size());
    ASSERT_TRUE(sim.waitForExchanges(1, 10000));
    const Exchange e = sim.exchanges()[0];
    // The request is complete no earlier than its bytes take on the line, and
    // the first reply byte one byte time after it.
    EXPECT_GE(Ms(e.receivedAt - start), kRead.size() * byteMs - 0.5);
    EXPECT_LE(e.receivedAt - start, OnTheLine(kRead.size()) + kWakeUpRoom);
    ExpectRepliedAtTheLinesPace(e, kGood.size());
    // Never earlier than the wire allows, and when the schedule says.
    const double firstWire = (kRead.size() + 1) * byteMs;
    // With 17 bytes out and 15 back, the first reply byte cannot arrive before 18 byte times (82.5
    // ms) and the last not before 32 (about 146.7 ms).
    const double lastWire = (kRead.size() + kGood.size()) * byteMs;
    EXPECT_GE(Ms(firstAt - start), firstWire - 0.5);
    EXPECT_GE(Ms(lastAt - start), lastWire - 0.5);
    EXPECT_GE(firstAt, e.replyDue.front());
    EXPECT_LE(firstAt, e.replyDue.front() + kWakeUpRoom);
    EXPECT_GE(lastAt, e.replyDue.back());
    EXPECT_LE(lastAt, e.replyDue.back() + kWakeUpRoom);
}

TEST(SimulatorPacing, DoesNotDriftOverManyExchanges) {
    Options options;
    options.pace = true;
    TransducerSimulator sim(options);
    // Address, Len and contents are all zero, as only the size matters here: 37 bytes out and 13
    // back make 50 byte times, about 229 ms per exchange.
    const Bytes write = Request(0x72, Bytes(23, 0x00));  // 608/20 sized
    const Bytes reply = Reply(0x72, {0, 0});
    const double byteMs = 11.0 * 1000.0 / 2400.0;
    RawPort port(sim.devicePath());
    const auto start = Clock::now();
    for (size_t i = 0; i < 5; ++i) {
        // Taken anew for each exchange, so the room for late wake-ups is measured against that
        // exchange alone and does not build up over the five.
        const auto written = Clock::now();
        port.write(write);
        ASSERT_EQ(port.read(reply.size(), 10000).size(), reply.size());
        const auto arrived = Clock::now();
        ASSERT_TRUE(sim.waitForExchanges(i + 1, 10000));
        const Exchange e = sim.exchanges()[i];
        EXPECT_GE(Ms(e.receivedAt - written), write.size() * byteMs - 0.5) << "exchange " << i;
        EXPECT_LE(e.receivedAt - written, OnTheLine(write.size()) + kWakeUpRoom) << "exchange " << i;
        ExpectRepliedAtTheLinesPace(e, reply.size());
        EXPECT_GE(arrived, e.replyDue.back()) << "exchange " << i;
        EXPECT_LE(arrived, e.replyDue.back() + kWakeUpRoom) << "exchange " << i;
    }
    const double took = Ms(Clock::now() - start);
    const double wire = 5 * (write.size() + reply.size()) * byteMs;
    EXPECT_GE(took, wire - 1);
}

// ---- images and floats ------------------------------------------------------

TEST(DeviceFloat, WorkedValuesBothWays) {
    // The first byte is the exponent plus 129, the top bit of the second is the sign, and the rest
    // is the fraction without its leading 1. 20 is 1.25 x 2^4, so the first byte is 4 + 129 = 0x85
    // and the fraction 0.25 gives 0x20. Zero is all zero bytes apart from its sign.
    const std::vector<std::pair<float, std::array<uint8_t, 4>>> rows{
        {0.0f, {0x00, 0x00, 0x00, 0x00}},  {-0.0f, {0x00, 0x80, 0x00, 0x00}}, {1.0f, {0x81, 0x00, 0x00, 0x00}},
        {-1.0f, {0x81, 0x80, 0x00, 0x00}}, {-0.5f, {0x80, 0x80, 0x00, 0x00}}, {4.0f, {0x83, 0x00, 0x00, 0x00}},
        {20.0f, {0x85, 0x20, 0x00, 0x00}}, {100.0f, {0x87, 0x48, 0x00, 0x00}}, {0.1f, {0x7D, 0x4C, 0xCC, 0xCD}},
        {1.2f, {0x81, 0x19, 0x99, 0x9A}},  {-0.55f, {0x80, 0x8C, 0xCC, 0xCD}}};
    for (const auto& [value, bytes] : rows) {
        EXPECT_EQ(EncodeDeviceFloat(value), bytes) << value;
        const float back = DecodeDeviceFloat(bytes);
        // Compares bit patterns because 0.0f == -0.0f is true, and a lost sign of zero would
        // otherwise go unnoticed.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value)) << value;
    }
}

struct ImageCase {
    std::string text;
    // When false, the fields below are not looked at, so the failing cases leave them at their
    // defaults.
    bool ok;
    bool ram = false;
    uint32_t address = 0;
    Bytes bytes = {};
};

class ImageParseTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageParseTest, Parses) {
    const ImageCase& c = GetParam();
    const ImageParse p = ParseImage(c.text, 4096, 256);
    ASSERT_EQ(p.ok(), c.ok) << p.error;
    if (!c.ok) {
        // A failed parse must hand out no blocks at all, not even those from good lines before the
        // bad one, as in the case with "1: 01" followed by "2: zz".
        EXPECT_TRUE(p.blocks.empty());
        return;
    }
    ASSERT_EQ(p.blocks.size(), 1u);
    EXPECT_EQ(p.blocks[0].ram, c.ram);
    EXPECT_EQ(p.blocks[0].address, c.address);
    EXPECT_EQ(p.blocks[0].bytes, c.bytes);
}

// 0x10C is 268, so the first two cases must give the same block. Quoted text turns each UTF-8
// letter into one byte, keeps a # as text, and with a length is padded with spaces: 5 for three
// characters adds two 0x20. A block may end on the last address but not cross it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ImageParseTest,
    ::testing::Values(
        ImageCase{"268: 0D FB  # type", true, false, 268, {0x0D, 0xFB}},
        ImageCase{"0x10C: 0x0d fb", true, false, 268, {0x0D, 0xFB}},
        ImageCase{"ram 13: float 1.0", true, true, 13, {0x81, 0, 0, 0}},
        ImageCase{"340: float 0.5 0", true, false, 340, {0x80, 0, 0, 0, 0, 0, 0, 0}},
        ImageCase{"512: text \"M\xC4\x9B\xC5\x99\"", true, false, 512, {'M', 0xEC, 0xF8}},
        ImageCase{"512: text 5 \"a#\\\"\"", true, false, 512, {'a', '#', '"', 0x20, 0x20}},
        ImageCase{"\n# only a comment\n\n4095: 01", true, false, 4095, {0x01}},
        ImageCase{"4095: 01 02", false}, ImageCase{"ram 255: 01 02", false}, ImageCase{"268 0D", false},
        ImageCase{"x: 0D", false}, ImageCase{"268: 1FF", false}, ImageCase{"268: float one", false},
        ImageCase{"268: text 2 \"abc\"", false}, ImageCase{"268: text \"open", false},
        ImageCase{"268: text \"\xE2\x82\xBD\"", false}, ImageCase{"268:", false},
        ImageCase{"1: 01\n2: zz", false}));

TEST(ImageFile, LoadsAllOrNothing) {
    TransducerSimulator sim;
    // One name per process: a file left by another user's run must not be in the way.
    const std::string path = ::testing::TempDir() + "/kr3_sim_image_" + std::to_string(::getpid()) + ".txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        // The first line is good on its own. If the loader stored lines as it read them, 0D FB
        // would already be at 268 when the second fails, and the check for 0xFF there would catch
        // it.
        std::fputs("268: 0D FB\n270: nonsense\n", f);
        std::fclose(f);
    }
    std::string error;
    EXPECT_FALSE(sim.loadImageFile(path, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_EQ(sim.eeprom(268, 2), (Bytes{0xFF, 0xFF}));
    EXPECT_FALSE(sim.loadImageFile(path + ".missing", &error));
    std::remove(path.c_str());
}

TEST(ImageFile, DemoImageIsAKr3) {
    TransducerSimulator sim;
    std::string error;
    // The image is found next to the test's source through the path the compiler was given, so the
    // source tree must still be there, under the same path, when the test runs.
    std::string path = __FILE__;
    path = path.substr(0, path.rfind("simulator_tests/")) + "simulator/demo_image.txt";
    ASSERT_TRUE(sim.loadImageFile(path, &error)) << error;
    EXPECT_EQ(sim.eeprom(268, 2), (Bytes{13, 0xFB}));
    EXPECT_EQ(sim.eeprom(424, 4), (Bytes{0x3A, 16, 16, 0}));
    const auto f = [&](uint16_t a) {
        const Bytes b = sim.eeprom(a, 4);
        return DecodeDeviceFloat({b[0], b[1], b[2], b[3]});
    };
    EXPECT_EQ(f(363), 1.0f);
    EXPECT_EQ(f(340), 0.5f);
    EXPECT_EQ(f(344), 0.0f);
    EXPECT_EQ(f(28), 1.0f);
    EXPECT_GE(f(44), 3.0f);
    EXPECT_LE(f(48), 22.0f);
    const Bytes note = sim.eeprom(512, 60);
    const Bytes expected{'D', 'e', 'm', 'o', ' ', 'p', 0xF8, 'e', 'v', 'o', 'd', 'n', 0xED, 'k', ' ', 'K', 'R', '3'};
    EXPECT_EQ(Bytes(note.begin(), note.begin() + 18), expected);
    // The note field is 60 bytes long: 18 of text and 42 of padding. The padding has to be spaces,
    // since bytes that the image left out would still read 0xFF.
    EXPECT_EQ(Bytes(note.begin() + 18, note.end()), Bytes(42, 0x20));
}

TEST(MemoryAccess, OutOfRangeBlocksThrow) {
    TransducerSimulator sim;
    EXPECT_THROW(sim.setEeprom(4095, {1, 2}), std::out_of_range);
    // 4000 + 97 is 4097, one byte more than the memory holds. Unlike a read over the line, which
    // fills up with 0xFF, direct access refuses the whole block.
    EXPECT_THROW(sim.eeprom(4000, 97), std::out_of_range);
    EXPECT_THROW(sim.setRam(256, {1}), std::out_of_range);
    EXPECT_NO_THROW(sim.ram(0, 256));
    sim.fillEeprom(0x00);
    EXPECT_EQ(sim.eeprom(0, 3), (Bytes{0, 0, 0}));
}

}  // namespace
}  // namespace kr3::sim
