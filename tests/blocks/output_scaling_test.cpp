#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

#include "transducer_link/output_scaling.h"

namespace kr3::link {
namespace {

struct ScalingCase {
    const char* name;
    float F1, F2, I1, I2, start, end;
    float offset, gain;                 // expected
    float usedI1, usedI2;               // the currents after the checks
    std::vector<std::string> warnings;  // in order
};

const std::vector<ScalingCase>& Cases() {
    static const std::vector<ScalingCase> cases = {
        {"nominal currents", 1000, 17000, 4, 20, 0, 0.5f, 1000, 32000, 4, 20, {}},
        {"shifted currents", 1000, 17000, 3.5f, 19.5f, 0, 0.5f, 1500, 32000, 3.5f, 19.5f, {}},
        {"falling range", 1000, 17000, 3.5f, 19.5f, 0.5f, 0, 1500, -32000, 3.5f, 19.5f, {}},
        {"I1 too low", 1000, 17000, 2.9f, 20, 0, 0.5f, 1000, 32000, 4, 20, {kBadI1Message}},
        {"I2 too high", 1000, 17000, 4, 22.5f, 0, 0.5f, 1000, 32000, 4, 20, {kBadI2Message}},
        {"both bad, I1 first", 1000, 17000, 5.1f, 17.9f, 0, 0.5f, 1000, 32000, 4, 20,
         {kBadI1Message, kBadI2Message}},
        // At the edges of the windows no warning: 1000 + 16000 * 1/19 and 16000 / 0.5 * 16 / 19.
        {"window edges", 1000, 17000, 3, 22, 0, 0.5f, 1842.1053f, 26947.369f, 3, 22, {}},
        {"upper edges", 1000, 17000, 5, 18, 0, 0.5f, 1000 - 16000.0f / 13, 16000 / 0.5f * 16 / 13, 5, 18, {}},
    };
    return cases;
}

TEST(OutputScaling, WorkedCasesAndCurrentChecks) {
    for (const ScalingCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        float I1 = c.I1, I2 = c.I2;
        EXPECT_EQ(CheckCurrents(I1, I2), c.warnings);
        EXPECT_EQ(I1, c.usedI1);
        EXPECT_EQ(I2, c.usedI2);
        const auto scaling = ComputeOutputScaling(c.F1, c.F2, I1, I2, c.start, c.end);
        ASSERT_TRUE(scaling);
        EXPECT_FLOAT_EQ(scaling->Offset4mA, c.offset);
        EXPECT_FLOAT_EQ(scaling->Gain, c.gain);
    }
}

// Both formulas run in extended precision and are narrowed once: the expected
// values are the singles nearest to the exact results for these single
// operands. In single precision the gain would come out one step higher
// (17963.7148), which EXPECT_FLOAT_EQ would not notice.
TEST(OutputScaling, ExtendedPrecisionNarrowedOnce) {
    const auto scaling = ComputeOutputScaling(812.25f, 16777.5f, 4.1f, 19.9f, -0.2f, 0.7f);
    ASSERT_TRUE(scaling);
    EXPECT_EQ(scaling->Offset4mA, 711.204224f);
    EXPECT_EQ(scaling->Gain, 17963.7129f);
}

TEST(OutputScaling, ARangeWithoutScalingGivesNothing) {
    // Equal ends would divide by zero; a span so small that the gain overflows a
    // single would send infinity. A value of 2^126 or more leaves the frame with
    // its exponent byte unchanged and the transducer reads it as a quarter of
    // itself (infinity as 2^126), so such a gain or range end is no scaling either.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float start, end;
    } ranges[] = {
        {0.25f, 0.25f}, {0.0f, -0.0f}, {0.0f, 1e-45f},
        {0.0f, 1e-34f},                     // gain 1.6e38: a single, but beyond the transducer's 2^126
        {0.0f, inf},    {-inf, 1.0f},       // gain 0 with an end the transducer cannot hold
        {1e38f, 2e38f}, {-2e38f, -1e38f},   // gain and span fine, ends beyond 2^126
        {0.0f, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.start << " .. " << r.end);
        EXPECT_FALSE(ComputeOutputScaling(1000, 17000, 4, 20, r.start, r.end));
    }
    // Just inside the transducer's range every value passes.
    EXPECT_TRUE(ComputeOutputScaling(1000, 17000, 4, 20, 0.0f, 2e-34f));
    EXPECT_TRUE(ComputeOutputScaling(1000, 17000, 4, 20, -8e37f, 8e37f));
    // Equal calibration points make a zero gain, which is a value like any other.
    const auto flat = ComputeOutputScaling(1000, 1000, 4, 20, 0, 1);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->Gain, 0.0f);
}

TEST(OutputScaling, FrameCarriesOffsetGainAndRangeEnds) {
    OutputCalibration calibration;
    calibration.Offset4mA = 1000;
    calibration.Gain = 32000;
    TxPayload TxData{};
    FillOutputScalingFrame(calibration, 0.0f, 0.5f, TxData);
    const std::vector<uint8_t> payload(TxData.begin() + 1, TxData.begin() + 17);
    EXPECT_EQ(payload, (std::vector<uint8_t>{0x8A, 0x7A, 0x00, 0x00,    // 1000
                                             0x8F, 0x7A, 0x00, 0x00,    // 32000
                                             0x00, 0x00, 0x00, 0x00,    // 0
                                             0x80, 0x00, 0x00, 0x00}));  // 0.5
}

}  // namespace
}  // namespace kr3::link
