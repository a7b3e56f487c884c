// The computations of the configuration read without the window: the inverse
// of a sensor characteristic, the roundings, and the texts of the fields.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "configuration_console/characteristic_inverse.h"
#include "configuration_console/configuration_decoding.h"
#include "linearization/characteristics.h"
#include "platform/number_text.h"

namespace kr3::console {
namespace {

// The value a write stores for a temperature: the characteristic, narrowed to
// the single the transducer keeps.
long double StoredFor(int curve, long double celsius) {
    return static_cast<long double>(static_cast<float>(*lin::SensorValue(curve, celsius)));
}

BisectionResult Invert(int curve, long double target) {
    return BisectCharacteristic(*InverseBounds(curve), target,
                                [curve](long double x) { return *lin::SensorValue(curve, x); });
}

struct RoundTrip {
    int curve;
    long double celsius;
};
void PrintTo(const RoundTrip& row, std::ostream* os) {
    *os << "curve " << row.curve << " at " << static_cast<double>(row.celsius);
}

class InverseRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// A range written for a temperature reads back as that temperature: the
// search stops in argument units, close enough for the rounding to 3 decimals
// to land on the value. (With the stop test on characteristic values a type K
// search for 100 °C stops at 99.759.)
TEST_P(InverseRoundTrip, ReadsBackTheTemperatureWritten) {
    const RoundTrip row = GetParam();
    const BisectionResult found = Invert(row.curve, StoredFor(row.curve, row.celsius));
    EXPECT_EQ(RoundToThreeDecimals(found.argument), row.celsius) << "found " << static_cast<double>(found.argument);
    EXPECT_LE(found.steps, 40);
}

INSTANTIATE_TEST_SUITE_P(
    SensorsAndTemperatures, InverseRoundTrip,
    ::testing::Values(RoundTrip{1, 100}, RoundTrip{1, -20}, RoundTrip{1, 500}, RoundTrip{1, 1370}, RoundTrip{1, -50},
                      RoundTrip{0, 1000}, RoundTrip{2, -40}, RoundTrip{2, 350.5}, RoundTrip{3, 759},
                      RoundTrip{3, 761}, RoundTrip{4, 0}, RoundTrip{5, 629}, RoundTrip{5, 1064.25},
                      RoundTrip{5, 1700}, RoundTrip{6, 200}, RoundTrip{7, 1820}, RoundTrip{7, 600},
                      RoundTrip{8, 100}, RoundTrip{9, -200}, RoundTrip{9, 0}, RoundTrip{9, 850},
                      RoundTrip{10, 123.456L}, RoundTrip{11, 250}, RoundTrip{12, -70},
                      // Ranges that start below -50 °C, down to the lowest the spline fit accepts.
                      RoundTrip{1, -100}, RoundTrip{1, -200}, RoundTrip{0, -200}, RoundTrip{0, -270},
                      RoundTrip{2, -200}, RoundTrip{3, -100}, RoundTrip{4, -200}, RoundTrip{8, -200},
                      RoundTrip{8, -120.5L}));

// Every range the spline fit accepts must be found again by the read: each
// search starts at or below the sensor's lower limit. Where that start was
// lowered (N, K, T, J, E, L), the characteristic must still rise over the
// whole interval, or the bisection would home in on the wrong side.
TEST(InverseBounds, CoverTheSplinesRangeAndRiseThroughout) {
    for (int curve = 0; curve <= 12; ++curve) {
        ASSERT_TRUE(InverseBounds(curve) && lin::SensorRangeLimits(curve)) << curve;
        EXPECT_LE(InverseBounds(curve)->low, lin::SensorRangeLimits(curve)->Low) << curve;
    }
    for (int curve : {0, 1, 2, 3, 4, 8}) {
        const InverseInterval bounds = *InverseBounds(curve);
        constexpr int kSteps = 100000;
        long double previous = *lin::SensorValue(curve, bounds.low);
        for (int i = 1; i <= kSteps; ++i) {
            const long double x = bounds.low + (bounds.high - bounds.low) * i / kSteps;
            const long double value = *lin::SensorValue(curve, x);
            ASSERT_GT(value, previous) << "curve " << curve << " at " << static_cast<double>(x);
            previous = value;
        }
    }
}

TEST(InverseBounds, TheTableAndTheCodesWithoutASearchInterval) {
    const std::vector<std::pair<int, InverseInterval>> rows{
        {0, {-270, 1370}}, {1, {-200, 1370}}, {2, {-200, 400}}, {3, {-100, 1200}}, {4, {-200, 1000}},
        {5, {0, 1760}},   {6, {0, 1760}},   {7, {100, 1820}}, {8, {-200, 900}}, {9, {-200, 850}},
        {10, {-200, 850}}, {11, {-70, 250}}, {12, {-70, 250}}};
    for (const auto& [curve, bounds] : rows) {
        ASSERT_TRUE(InverseBounds(curve)) << curve;
        EXPECT_EQ(InverseBounds(curve)->low, bounds.low) << curve;
        EXPECT_EQ(InverseBounds(curve)->high, bounds.high) << curve;
    }
    for (int curve : {-1, 13, 14, 15, 16, 17, 255}) EXPECT_FALSE(InverseBounds(curve)) << curve;
}

// Where single precision cannot bring the bounds within the tolerance, the
// search still ends, at the last midpoint, as close as singles allow.
TEST(Bisection, EndsWhenTheSingleBoundsNoLongerMove) {
    const InverseInterval bounds{1e6L, 1e6L + 1000};  // tolerance 1e-4, a single's step here 0.0625
    const long double root = 1e6L + 123.4567L;
    const BisectionResult found =
        BisectCharacteristic(bounds, root, [](long double x) { return x; });
    EXPECT_NEAR(static_cast<double>(found.argument), static_cast<double>(root), 0.0625);
    EXPECT_LE(found.steps, 20);
}

// A target beyond what the characteristic reaches over the interval, or no
// number at all, still ends the search (at an end of the interval).
TEST(Bisection, EndsForTargetsOutsideTheCharacteristic) {
    const auto k = [](long double x) { return *lin::SensorValue(1, x); };
    EXPECT_NEAR(static_cast<double>(BisectCharacteristic({-50, 1370}, 1.0L, k).argument), 1370, 1e-3);
    EXPECT_NEAR(static_cast<double>(BisectCharacteristic({-50, 1370}, -1.0L, k).argument), -50, 1e-3);
    const BisectionResult nan = BisectCharacteristic({-50, 1370}, std::numeric_limits<long double>::quiet_NaN(), k);
    EXPECT_LE(nan.steps, 200);
    const BisectionResult wild = BisectCharacteristic({-50, 1370}, 0.0L, [](long double) {
        return std::numeric_limits<long double>::quiet_NaN();
    });
    EXPECT_LE(wild.steps, 200);
}

TEST(Rounding, ThreeDecimalsToNearest) {
    EXPECT_EQ(RoundToThreeDecimals(99.9996L), 100);
    EXPECT_EQ(RoundToThreeDecimals(99.99949L), 99.999L);
    EXPECT_EQ(RoundToThreeDecimals(-19.99993L), -20);
    EXPECT_EQ(RoundToThreeDecimals(0.0004L), 0);
    EXPECT_TRUE(std::isinf(RoundToThreeDecimals(std::numeric_limits<long double>::infinity())));
}

struct SixDecimals {
    long double stored;
    long double shown;
};

TEST(Rounding, SixDecimalsAsA64BitIntegerOfMillionths) {
    const std::vector<SixDecimals> rows{
        {static_cast<float>(0.1234567), 0.123457L},
        {static_cast<float>(-0.1234567), -0.123457L},
        {0.0078125L, 0.007812L},  // exactly 7812.5 millionths: ties to even
        {0.0234375L, 0.023438L},  // 23437.5: ties to even, upwards
        {1e-7L, 0},
        {9.2e12L, 9.2e12L},       // still fits the 64-bit integer
    };
    for (const SixDecimals& row : rows) {
        EXPECT_EQ(RoundToSixDecimals(row.stored), row.shown) << static_cast<double>(row.stored);
        EXPECT_TRUE(FitsSixDecimalRounding(row.stored));
    }
}

// What an erased EEPROM decodes to (-1.7014117E38 from four 0xFF bytes), and
// anything else without a 64-bit count of millionths, is kept as it stands.
TEST(Rounding, ValuesWithoutA64BitCountStayAsTheyAre) {
    const long double erased = -1.7014117331926443e38L;
    for (long double value : {erased, 9.3e12L, -9.3e12L, std::numeric_limits<long double>::infinity()}) {
        EXPECT_FALSE(FitsSixDecimalRounding(value));
        EXPECT_EQ(RoundToSixDecimals(value), value);
    }
    EXPECT_FALSE(FitsSixDecimalRounding(std::numeric_limits<long double>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(RoundToSixDecimals(std::numeric_limits<long double>::quiet_NaN())));
    EXPECT_EQ(platform::FloatToStrGeneral(static_cast<float>(erased), 10, '.'), "-1.701411733E38");
}

TEST(FieldTexts, FirmwareFaultCurrentLinearizationAndUnits) {
    EXPECT_EQ(FirmwareText(0), "12");
    EXPECT_EQ(FirmwareText(255), "12");
    EXPECT_EQ(FirmwareText(4), "4");
    EXPECT_EQ(FirmwareText(254), "254");

    const std::vector<std::pair<uint8_t, std::optional<std::string>>> failure{
        {0, std::nullopt}, {1, "nadproud"}, {2, "podproud"}, {3, "vyřazen"}, {4, std::nullopt}, {7, std::nullopt}};
    for (const auto& [byte, text] : failure) EXPECT_EQ(FailureCurrentText(byte), text) << int(byte);

    const std::vector<std::pair<uint8_t, std::optional<std::string>>> linearization{
        {0, "nelinearizováno"}, {1, "linearizováno"}, {2, "linearizováno"}, {3, std::nullopt},
        {4, "ze souboru"},      {5, std::nullopt},    {255, std::nullopt}};
    for (const auto& [byte, text] : linearization) {
        const auto choice = StoredLinearizationFor(byte);
        EXPECT_EQ(choice ? std::optional<std::string>(choice->text) : std::nullopt, text) << int(byte);
        if (choice) {
            EXPECT_EQ(choice->source, byte);
        }
    }

    EXPECT_EQ(UnitLabelFor(0x3A), "V");
    EXPECT_EQ(UnitLabelFor(0xFB), "");
    EXPECT_EQ(UnitLabelFor(0x00), std::nullopt);
    EXPECT_EQ(UnitLabelFor(0xFF), std::nullopt);
}

TEST(FieldTexts, DampingWithOneDecimalAndAtLeastTwoCharacters) {
    EXPECT_EQ(DampingTimeText(1.0F), "1.0");
    EXPECT_EQ(DampingTimeText(100.0F), "100.0");
    EXPECT_EQ(DampingTimeText(0.26F), "0.3");
    EXPECT_EQ(DampingTimeText(0.04F), "0.0");
    EXPECT_EQ(DampingTimeText(-2.0F), "-2.0");
}

// The general format the range fields use: 10 digits for a range as stored,
// 15 for one converted back, with the locale's separator.
TEST(FieldTexts, RangeInTheGeneralFormat) {
    const long double identity = RoundToSixDecimals(static_cast<float>(12345.678));
    EXPECT_EQ(platform::FloatToStrGeneral(identity, 15, '.'), "12345.677734");
    EXPECT_EQ(platform::FloatToStrGeneral(identity, 10, '.'), "12345.67773");
    EXPECT_EQ(platform::FloatToStrGeneral(RoundToSixDecimals(static_cast<float>(0.1234567)), 10, ','), "0,123457");
    EXPECT_EQ(platform::FloatToStrGeneral(RoundToThreeDecimals(-19.99993L), 15, '.'), "-20");
}

}  // namespace
}  // namespace kr3::console
