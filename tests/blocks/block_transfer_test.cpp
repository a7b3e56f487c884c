// The block writers against the simulated transducer: which frames go out, in
// which order, what stops them, and what the transducer's EEPROM holds after.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "configuration_console/straight_segments.h"
#include "transducer_link/interval_table.h"
#include "linearization/work_area.h"
#include "support/link_on_simulator.h"
#include "transducer_link/default_image.h"
#include "transducer_link/output_scaling.h"

namespace kr3 {
namespace {

using Bytes = std::vector<uint8_t>;
using FrameList = std::vector<std::pair<uint32_t, uint8_t>>;

// Dialog text is compared whole and exactly in the tests below, so the accents and the space
// before the exclamation mark count.
const char* const kNoReply = "Nepřišla odpověď od převodníku !";

// Erased EEPROM, so that anything the program did not write stands out.
class BlockTransfer : public ::testing::Test {
protected:
    // Runs before each test, so 0xFF in a later check means "never written". Derived fixtures that
    // need their own SetUp have to call this one as well.
    void SetUp() override { rig.sim.fillEeprom(0xFF); }
    // Looks straight into the simulator's memory instead of reading over the link, so a check made
    // with it cannot be misled by the link code under test.
    Bytes Eeprom(uint16_t address, size_t length) const { return rig.sim.eeprom(address, length); }
    static Bytes Erased(size_t length) { return Bytes(length, 0xFF); }

    test::LinkOnSimulator rig;
};

// ---------------------------------------------------------------- default image

// Code 53 as the EEPROM should hold it, frame by frame (typed from the tables).
const std::vector<Bytes> kImage53Frames = {
    {0x15, 0x05, 0x13, 0x01, 0x10, 0x06, 0x13, 0x01, 0x00, 0x00, 0x00, 0x00},
    Bytes(12, 0x00),
    {0x16, 0x56, 0x00, 0x00},
    {0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xFF, 0x03, 0xFF, 0x03},
    {0x7C, 0xFD, 0x80, 0x0F, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x34, 0x00, 0x00, 0x03},
    {0x81, 0x19, 0x99, 0x9A, 0x80, 0x8C, 0xCC, 0xCD},
};
// Address and length of each frame, in sending order. Entry k belongs to row k of kImage53Frames,
// and its length must equal that row's byte count. The first four frames run without a gap from 0
// to 35; then the addresses jump to 96 and, for the last frame, to 448.
const FrameList kImageFrames = {{0, 12}, {12, 12}, {24, 4}, {28, 8}, {96, 4}, {100, 12}, {112, 4}, {448, 8}};

// Writes default image 53 through the real link and records the pauses the writer asks for, so
// that their place among the frames can be checked along with the frames themselves.
class DefaultImageTransfer : public BlockTransfer {
protected:
    void Write() {
        link::SetDefaultImage(image, 53);
        // The callback takes the place of the wait: it only notes the duration and how many
        // requests the simulator has seen so far. The test therefore loses no time, and the noted
        // count tells after which frame the pause fell. Repeated attempts count as requests too.
        link::WriteDefaultImage(rig.link, image, [this](int ms) {
            pauses.push_back({ms, rig.sim.exchanges().size()});
        });
    }
    // Where each frame of the image lands in the EEPROM.
    Bytes Landed(int frame) const {
        // The frame index is zero-based here, while ImageFailure::failingFrame counts from 1.
        const auto [address, length] = kImageFrames[static_cast<size_t>(frame)];
        return Eeprom(static_cast<uint16_t>(address), length);
    }

    link::DefaultImage image;
    std::vector<std::pair<int, size_t>> pauses;  // duration, requests sent before it
};

// Checks each frame twice, as sent and as stored: the request data shows what the writer built,
// the EEPROM shows that it arrived at the right address.
TEST_F(DefaultImageTransfer, EightFramesInOrderLandInTheEeprom) {
    Write();
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.frames("WriteEEPROM"), kImageFrames);
    const auto writes = rig.requests("WriteEEPROM");
    ASSERT_EQ(writes.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(writes[static_cast<size_t>(k)].data, kImage53Frames[static_cast<size_t>(k)]) << "frame " << k + 1;
        EXPECT_EQ(Landed(k), kImage53Frames[static_cast<size_t>(k)]) << "frame " << k + 1;
    }
    // The calibration, scaling and other blocks between 36 and 95 are not touched.
    EXPECT_EQ(Eeprom(36, 60), Erased(60));
    // Exactly one pause in the whole image: 100 ms, once two requests have gone out, which is
    // after the frame at address 12.
    EXPECT_EQ(pauses, (std::vector<std::pair<int, size_t>>{{100, 2}}));
    EXPECT_TRUE(rig.dialogs.messages().empty());
}

struct ImageFailure {
    int failingFrame;  // 1-based
    // The 100 ms pause (duration, requests sent before it): after frame 2,
    // also when frame 2 failed with all its attempts; none when frame 1 failed.
    std::vector<std::pair<int, size_t>> pauses;
};

TEST_F(DefaultImageTransfer, StopsAtTheFirstFailedFrame) {
    // The 4 in the second case is one request for frame 1 plus three attempts at frame 2, so these
    // figures hold only while rig.timings.attempts is 3. A change of the attempts in the rig has
    // to be followed here.
    for (const ImageFailure& failure : {ImageFailure{1, {}}, ImageFailure{2, {{100, 4}}}, ImageFailure{8, {{100, 2}}}}) {
        SCOPED_TRACE(failure.failingFrame);
        // All four records are emptied for each case. Exchanges left from the case before would
        // raise the request counts noted with the pauses, and old EEPROM contents would look like
        // frames written after the failure.
        rig.sim.clearExchanges();
        rig.sim.fillEeprom(0xFF);
        rig.dialogs.clear();
        pauses.clear();
        const uint32_t failingAddress = kImageFrames[static_cast<size_t>(failure.failingFrame - 1)].first;
        rig.dropRepliesWhen([failingAddress](const sim::Exchange& e) {
            return e.name == "WriteEEPROM" && e.address == failingAddress;
        });

        Write();

        EXPECT_EQ(rig.link.LinkError, 1);
        // One message for the whole failed frame, not one per attempt.
        EXPECT_EQ(rig.dialogs.messages(), std::vector<std::string>{kNoReply});
        // Every frame before the failed one once, the failed one with all its attempts, nothing after.
        FrameList expected(kImageFrames.begin(), kImageFrames.begin() + failure.failingFrame - 1);
        // With three attempts and failing frame 2 the expected list is {0, 12}, {12, 12}, {12,
        // 12}, {12, 12}.
        for (int attempt = 0; attempt < rig.timings.attempts; ++attempt)
            expected.push_back(kImageFrames[static_cast<size_t>(failure.failingFrame - 1)]);
        EXPECT_EQ(rig.frames("WriteEEPROM"), expected);
        EXPECT_EQ(pauses, failure.pauses);
        for (int k = 0; k < failure.failingFrame - 1; ++k)
            EXPECT_EQ(Landed(k), kImage53Frames[static_cast<size_t>(k)]) << "frame " << k + 1;
        // Counting from zero, failingFrame is already the index of the frame after the failed one.
        // The failed frame itself is checked by neither loop: only its reply was dropped, and a
        // missing reply does not tell whether the bytes were stored. For frame 8 this loop has
        // nothing to do.
        for (int k = failure.failingFrame; k < 8; ++k)
            EXPECT_EQ(Landed(k), Erased(kImageFrames[static_cast<size_t>(k)].second)) << "frame " << k + 1;
    }
}

// ---------------------------------------------------------------- output scaling

class OutputScalingTransfer : public BlockTransfer {
protected:
    // Puts four 4-byte reals in the order F1, F2, I1, I2 at 36 to 51, the same 16 bytes that
    // ReadOutputCalibration fetches in one frame.
    void StoreCalibration(float F1, float F2, float I1, float I2) {
        // The simulator's own encoder, so that this test does not lean on the program's.
        Bytes block;
        for (const float value : {F1, F2, I1, I2}) {
            const auto bytes = sim::EncodeDeviceFloat(value);
            block.insert(block.end(), bytes.begin(), bytes.end());
        }
        rig.sim.setEeprom(36, block);
    }
    link::OutputCalibration calibration;
};

TEST_F(OutputScalingTransfer, ReadsComputesAndWritesTheScalingFrame) {
    StoreCalibration(1000, 17000, 3.5f, 19.5f);
    ASSERT_EQ(link::ReadOutputCalibration(rig.link, rig.dialogs, calibration, 0.0f, 0.5f),
              link::OutputCalibrationRead::Computed);
    ASSERT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.frames("ReadEEPROM"), (FrameList{{36, 16}}));
    EXPECT_EQ(calibration.F1, 1000.0f);
    EXPECT_EQ(calibration.I2, 19.5f);
    // The currents 3.5 and 19.5 mA lie 16 mA apart and the converter values 16000, so 1 mA is
    // worth 1000. The point for 4 mA is 0.5 mA above I1: 1000 + 500 = 1500.
    EXPECT_EQ(calibration.Offset4mA, 1500.0f);
    // The 16 mA from 4 to 20 mA are worth 16000, spread over a range of 0.5: 16000 / 0.5 = 32000.
    EXPECT_EQ(calibration.Gain, 32000.0f);

    link::WriteOutputScaling(rig.link, calibration, 0.0f, 0.5f);
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.frames("WriteEEPROM"), (FrameList{{52, 16}}));
    // The first byte is the exponent, with 0x81 standing for 2^0; the other three hold the
    // fraction behind an implied leading 1. So 0x8B is 2^10, and 0x3B8000 adds 0.46484375: 1024 x
    // 1.46484375 = 1500. Zero is four zero bytes.
    const Bytes scaling = {0x8B, 0x3B, 0x80, 0x00,   // 1500
                           0x8F, 0x7A, 0x00, 0x00,   // 32000
                           0x00, 0x00, 0x00, 0x00,   // range start 0
                           0x80, 0x00, 0x00, 0x00};  // range end 0.5
    EXPECT_EQ(Eeprom(52, 16), scaling);
    // The four bytes right after the scaling frame, which ends at 67, must stay erased.
    EXPECT_EQ(Eeprom(68, 4), Erased(4));
    EXPECT_TRUE(rig.dialogs.messages().empty());
}

// Currents of 2.9 and 22.5 mA bring a warning each and are replaced by 4 and 20 mA, yet the result
// is still Computed and LinkError stays 0: the warnings do not stop the calculation.
TEST_F(OutputScalingTransfer, BadCurrentsAreWarnedAboutAndReplaced) {
    StoreCalibration(1000, 17000, 2.9f, 22.5f);
    EXPECT_EQ(link::ReadOutputCalibration(rig.link, rig.dialogs, calibration, 0.5f, 0.0f),
              link::OutputCalibrationRead::Computed);
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.dialogs.messages(), (std::vector<std::string>{link::kBadI1Message, link::kBadI2Message}));
    EXPECT_EQ(calibration.I1, 4.0f);
    EXPECT_EQ(calibration.I2, 20.0f);
    EXPECT_EQ(calibration.Offset4mA, 1000.0f);
    // The range runs downwards here, from 0.5 to 0, so the span is -0.5 and the gain comes out
    // negative: 16000 / -0.5 = -32000.
    EXPECT_EQ(calibration.Gain, -32000.0f);
}

struct FailedRead {
    const char* name;
    sim::Fault fault;
    std::vector<std::string> messages;
};

TEST_F(OutputScalingTransfer, AFailedReadLeavesEveryValueAsItWas) {
    StoreCalibration(1000, 17000, 4, 20);
    // Six different values, so that a field overwritten or exchanged with another shows up in the
    // comparisons.
    const link::OutputCalibration before{1, 2, 3, 4, 5, 6};
    for (const FailedRead& c : {FailedRead{"no reply", sim::Fault::NoReply, {kNoReply}},
                                FailedRead{"wrong check byte", sim::Fault::WrongCheckByte, {link::kRejectedReplyText}}}) {
        SCOPED_TRACE(c.name);
        rig.dialogs.clear();
        calibration = before;
        // The disturbance is repeated for as many requests as the link makes attempts. With one
        // fewer, the last attempt would get a good reply and the read would succeed.
        rig.sim.injectFaultWhen([](const sim::Exchange& e) { return e.name == "ReadEEPROM"; }, c.fault,
                                rig.timings.attempts);
        EXPECT_EQ(link::ReadOutputCalibration(rig.link, rig.dialogs, calibration, 0.0f, 0.5f),
                  link::OutputCalibrationRead::ReadFailed);
        rig.sim.clearFaults();
        EXPECT_EQ(rig.link.LinkError, 1);
        EXPECT_EQ(rig.dialogs.messages(), c.messages);
        EXPECT_EQ(calibration.F1, before.F1);
        EXPECT_EQ(calibration.F2, before.F2);
        EXPECT_EQ(calibration.I1, before.I1);
        EXPECT_EQ(calibration.I2, before.I2);
        EXPECT_EQ(calibration.Offset4mA, before.Offset4mA);
        EXPECT_EQ(calibration.Gain, before.Gain);
    }
}

// Equal range ends would make the gain a division by zero. The refusal still sets LinkError to 1,
// although nothing went over the line, so a caller that looks only at LinkError stops as well.
TEST_F(OutputScalingTransfer, AZeroSpanIsRefusedBeforeAnyTraffic) {
    StoreCalibration(1000, 17000, 4, 20);
    const link::OutputCalibration before{1, 2, 3, 4, 5, 6};
    calibration = before;
    EXPECT_EQ(link::ReadOutputCalibration(rig.link, rig.dialogs, calibration, 0.25f, 0.25f),
              link::OutputCalibrationRead::Refused);
    EXPECT_EQ(rig.link.LinkError, 1);
    EXPECT_EQ(rig.dialogs.messages(), std::vector<std::string>{link::kUnusableRangeMessage});
    EXPECT_TRUE(rig.sim.exchanges().empty());
    EXPECT_EQ(calibration.Offset4mA, before.Offset4mA);
    EXPECT_EQ(calibration.Gain, before.Gain);
    EXPECT_EQ(calibration.F1, before.F1);
}

// A span so narrow that the gain exceeds what the transducer's real carries is
// found only once the constants are read: a refusal all the same, not a failed read.
TEST_F(OutputScalingTransfer, AGainBeyondTheTransducersRealIsRefusedAfterTheRead) {
    StoreCalibration(1000, 17000, 4, 20);
    const link::OutputCalibration before{1, 2, 3, 4, 5, 6};
    calibration = before;
    EXPECT_EQ(link::ReadOutputCalibration(rig.link, rig.dialogs, calibration, 0.0f, 1e-34f),
              link::OutputCalibrationRead::Refused);
    EXPECT_EQ(rig.link.LinkError, 1);
    // Unlike the zero span, this case does reach the line: the calibration block is read once
    // before the refusal.
    EXPECT_EQ(rig.frames("ReadEEPROM"), (FrameList{{36, 16}}));
    EXPECT_EQ(rig.dialogs.messages(), std::vector<std::string>{link::kUnusableRangeMessage});
    EXPECT_EQ(calibration.Offset4mA, before.Offset4mA);
    EXPECT_EQ(calibration.Gain, before.Gain);
}

// An erased calibration block (all 0xFF) reads as two huge negative converter
// values: the warnings about the currents come first, then a refusal that names
// the transducer's constants, not the range the operator typed.
TEST_F(OutputScalingTransfer, AnErasedCalibrationBlockIsRefused) {
    rig.sim.setEeprom(36, Bytes(16, 0xFF));
    const link::OutputCalibration before{1, 2, 3, 4, 5, 6};
    calibration = before;
    EXPECT_EQ(link::ReadOutputCalibration(rig.link, rig.dialogs, calibration, 0.0f, 0.5f),
              link::OutputCalibrationRead::Refused);
    EXPECT_EQ(rig.link.LinkError, 1);
    // The order of the messages is part of the check: both warnings about the currents, then the
    // refusal.
    EXPECT_EQ(rig.dialogs.messages(), (std::vector<std::string>{link::kBadI1Message, link::kBadI2Message,
                                                                link::kUnusableCalibrationMessage}));
    EXPECT_EQ(calibration.Offset4mA, before.Offset4mA);
    EXPECT_EQ(calibration.Gain, before.Gain);
}

TEST_F(OutputScalingTransfer, ModeBytesGoToTheirAddresses) {
    link::WriteLinearizationMode(rig.link, link::LinearizationMode::IntervalTable);
    EXPECT_EQ(rig.link.LinkError, 0);
    link::WriteFailureCurrentMode(rig.link, link::FailureCurrentMode::Underscale);
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.frames("WriteEEPROM"), (FrameList{{606, 1}, {113, 1}}));
    const auto writes = rig.requests("WriteEEPROM");
    ASSERT_EQ(writes.size(), 2u);
    // Byte count 4: address high, address low, length, the mode byte.
    ASSERT_GT(writes[0].request.size(), 9u);
    // Index 9 follows two preamble bytes, the delimiter, five address bytes and the command.
    EXPECT_EQ(writes[0].request[9], 4);
    EXPECT_EQ(Eeprom(606, 1), Bytes{2});
    EXPECT_EQ(Eeprom(113, 1), Bytes{8});
    // The neighbours of address 113 stay erased, so the mode goes out as a single byte and not as
    // part of a larger block.
    EXPECT_EQ(Eeprom(112, 1), Erased(1));
    EXPECT_EQ(Eeprom(114, 1), Erased(1));
}

// ---------------------------------------------------------------- interval table

class IntervalTableTransfer : public BlockTransfer {
protected:
    void SetUp() override {
        // Without this call the EEPROM would not be filled with 0xFF and the Erased checks below
        // would lose their meaning.
        BlockTransfer::SetUp();
        work.PointCount = 3;
        // Points are stored from index 1. The three points (1, 10), (2, 20) and (4, 30) give two
        // straight segments, with slopes 10 and 5.
        work.MeasuredValues[1] = 1, work.RequiredValues[1] = 10;
        work.MeasuredValues[2] = 2, work.RequiredValues[2] = 20;
        work.MeasuredValues[3] = 4, work.RequiredValues[3] = 30;
        console::ComputeStraightSegments(work, table, rig.dialogs);
        // A failed ASSERT in SetUp keeps the test body from running, so no test sends a table that
        // was not computed.
        ASSERT_EQ(work.DataError, 0);
    }
    static FrameList AllFrames() {
        FrameList frames;
        // From 608 to 988 in steps of 20 makes 20 records; the 4-byte frame at 1008 brings the
        // total to 21.
        for (uint32_t address = 608; address <= 988; address += 20) frames.emplace_back(address, 20);
        frames.emplace_back(1008, 4);
        return frames;
    }

    lin::LinearizationWorkArea work;
    link::IntervalTable table;
};

// {1, 0, 0, 10, 10} and then {2, 0, 0, 5, 20} nineteen times.
const Bytes kFirstRecord = {0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x84, 0x20, 0, 0, 0x84, 0x20, 0, 0};
// Five reals: 0x82 is 2, two zeros, 0x83 0x20 is 4 x 1.25 = 5 and 0x85 0x20 is 16 x 1.25 = 20. The
// segment is thus 20 + 5 (x - 2), which gives 30 at the last point, x = 4.
const Bytes kLaterRecord = {0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x20, 0, 0, 0x85, 0x20, 0, 0};

TEST_F(IntervalTableTransfer, TwentyOneFramesFillTheTableAndTheLastKnot) {
    link::WriteIntervalTable(rig.link, table);
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.frames("WriteEEPROM"), AllFrames());
    EXPECT_EQ(Eeprom(608, 20), kFirstRecord);
    for (uint16_t address = 628; address <= 988; address += 20) EXPECT_EQ(Eeprom(address, 20), kLaterRecord) << address;
    EXPECT_EQ(Eeprom(1008, 4), (Bytes{0x82, 0, 0, 0}));
    EXPECT_EQ(Eeprom(1012, 4), Erased(4));
    // These four bytes include the linearization mode at 606: writing the table does not switch
    // the mode, which is the job of WriteLinearizationMode.
    EXPECT_EQ(Eeprom(604, 4), Erased(4));
}

TEST_F(IntervalTableTransfer, AMissingReplyAt688EndsTheTable) {
    // 688 is 608 + 4 x 20, the fifth record, so four records go out complete before it.
    rig.dropRepliesWhen([](const sim::Exchange& e) { return e.name == "WriteEEPROM" && e.address == 688; });
    link::WriteIntervalTable(rig.link, table);
    EXPECT_EQ(rig.link.LinkError, 1);
    EXPECT_EQ(rig.dialogs.messages(), std::vector<std::string>{kNoReply});
    FrameList expected = {{608, 20}, {628, 20}, {648, 20}, {668, 20}};
    for (int attempt = 0; attempt < rig.timings.attempts; ++attempt) expected.emplace_back(688, 20);
    EXPECT_EQ(rig.frames("WriteEEPROM"), expected);
    EXPECT_EQ(Eeprom(608, 20), kFirstRecord);
    EXPECT_EQ(Eeprom(668, 20), kLaterRecord);
    // Starts at 708, the first address after the failed record, and runs to the end of the last
    // knot at 1011. The bytes from 688 to 707 are left out, since only the reply to them was
    // dropped.
    EXPECT_EQ(Eeprom(708, 1012 - 708), Erased(1012 - 708));
}

}  // namespace
}  // namespace kr3
