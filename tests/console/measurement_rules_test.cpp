// The rules of the measurement and the two-point calibration on plain values:
// the order of the checks, their boundaries and the conversion along the
// calibration line. Values are taken from texts the way the fields take them.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "configuration_console/measurement_rules.h"
#include "platform/number_text.h"

namespace kr3::console {
namespace {

// The explicit '.' makes the case tables read the same whatever separator is set. Keeping the
// values as texts also gives extended precision and range: 1E4930, used below, has no counterpart
// among doubles.
long double V(const char* text) { return platform::StrToFloat(text, '.'); }

// What an outcome shows the operator: the refusal, or the two texts in volts.
struct Shown {
    // Decides which half counts: when set, low and high stay empty; when empty, both hold a text.
    std::optional<CalibrationRefusal> refusal;
    std::string low;
    std::string high;
};
// Turns an outcome into texts, so the tests below compare what three decimals show and not the raw
// singles: 0.41374 and 0.41449 both count as "0.414".
Shown ShownBy(const CalibrationOutcome& outcome) {
    // get_if gives null when the outcome holds a range, so the std::get below it cannot throw.
    if (const auto* refusal = std::get_if<CalibrationRefusal>(&outcome)) return {*refusal, {}, {}};
    const VoltRange& range = std::get<VoltRange>(outcome);
    return {std::nullopt, ThreeDecimalText(range.low), ThreeDecimalText(range.high)};
}
// Compares an outcome with either a refusal or a pair of texts. With a refusal expected, low and
// high are ignored, which is why the refusal rows of the tables can leave them out.
void ExpectShown(const CalibrationOutcome& outcome, const std::optional<CalibrationRefusal>& refusal,
                 const char* low, const char* high) {
    const Shown shown = ShownBy(outcome);
    if (refusal) {
        // Has to be an ASSERT: it leaves this helper before the lines below dereference an empty
        // optional. It does not end the calling test.
        ASSERT_TRUE(shown.refusal) << "passed with " << shown.low << " … " << shown.high;
        // Compares the characters of the two messages, not their addresses.
        EXPECT_STREQ(shown.refusal->message, refusal->message);
        EXPECT_EQ(shown.refusal->focus, refusal->focus);
    } else {
        // The message is streamed only on failure, that is, only when there is a refusal to
        // dereference.
        ASSERT_FALSE(shown.refusal) << shown.refusal->message;
        EXPECT_EQ(shown.low, low);
        EXPECT_EQ(shown.high, high);
    }
}

TEST(ThreeDecimalText, DotAndThreeDecimalsWhateverTheLocale) {
    // 0.99951 carries through all the decimals to "1.000". The single nearest 0.0015 lies just
    // above it, so -1.5e-3f shows as "-0.002".
    struct Case {
        float value;
        const char* text;
    };
    // Rounded from the single, not from the decimal it came from: the single
    // nearest 0.9995 lies just below it.
    const Case cases[] = {{0.171f, "0.171"},  {-0.01f, "-0.010"},   {0.4137f, "0.414"},  {-0.4343f, "-0.434"},
                          {0.0f, "0.000"},    {0.9995f, "0.999"},   {0.99951f, "1.000"}, {-0.5f, "-0.500"},
                          {12.25f, "12.250"}, {0.0004f, "0.000"},   {-1.5e-3f, "-0.002"}};
    for (const char separator : {'.', ','}) {
        platform::SetDecimalSeparator(separator);
        for (const Case& c : cases)
            EXPECT_EQ(ThreeDecimalText(c.value), c.text) << c.value << " in '" << separator << "'";
    }
    // The separator outlives the test, so it is restored here. The loops use EXPECT only; an
    // ASSERT would return on failure and leave the changed separator to the tests that follow.
    platform::ResetDecimalSeparator();
}

// --- Range conversion ---

struct ConversionCase {
    // Also becomes part of the test's name, so it must be unique in its table and made of
    // characters GoogleTest accepts in names, with no blanks or dashes.
    const char* label;
    // The two calibration points; measLow and measHigh are the volts measured at them, and limLow
    // and limHigh the range ends to convert along the line through both.
    const char* calLow;
    const char* calHigh;
    const char* measLow;
    const char* measHigh;
    const char* limLow;
    const char* limHigh;
    std::optional<CalibrationRefusal> refusal;
    const char* lowV = "";
    const char* highV = "";
};
// GoogleTest finds this overload by its parameter type and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.label; }

class RangeConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(RangeConversion, ChecksInOrderThenConverts) {
    const ConversionCase& c = GetParam();
    CalibrationState state;
    state.CalLow = V(c.calLow);
    state.CalHigh = V(c.calHigh);
    state.MeasLow = V(c.measLow);
    state.MeasHigh = V(c.measHigh);
    state.LimLow = V(c.limLow);
    state.LimHigh = V(c.limHigh);
    ExpectShown(ConvertRangeToVolts(state), c.refusal, c.lowV, c.highV);
}

// The focus is compared along with the text, so a right message that points to the wrong field
// fails as well.
const CalibrationRefusal kLimitsEqual{kEqualRangeLimitsText, CalibrationField::EdLowLim};
const CalibrationRefusal kPointsEqual{kEqualCalibrationPointsText, CalibrationField::EdCalLow};
const CalibrationRefusal kMeasuredEqual{kEqualMeasuredValuesText, CalibrationField::EdMeasLowVal};
const CalibrationRefusal kPointsTooClose{kCalibrationSpanTooSmallText, CalibrationField::EdCalLow};
const CalibrationRefusal kConversionFailed{kConversionFailedText, CalibrationField::None};

// Defaults: the slope is (-0.01 - 0.171) / (7 - 4.01) = -0.06054 V per unit, so 0 gives 0.171 +
// 4.01 * 0.06054 = 0.414 and 14 gives -0.434. For the range 0 to 14 the points must be 1.4 apart:
// 7 and 8 are refused, 4 and 5.4 pass. In RangeSpanBeyondSingle the points are also far closer
// than a tenth of 6E38, yet the failed conversion is the refusal expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeConversion,
    ::testing::Values(
        // The tab's defaults with the example voltages: a falling line.
        ConversionCase{"Defaults", "4.01", "7", "0.171", "-0.01", "0", "14", std::nullopt, "0.414", "-0.434"},
        ConversionCase{"RisingLine", "4", "7", "-0.1", "0.2", "0", "14", std::nullopt, "-0.500", "0.900"},
        ConversionCase{"ReversedRangeKeepsItsOrder", "4.01", "7", "0.171", "-0.01", "14", "0", std::nullopt,
                       "-0.434", "0.414"},
        // Each check before the next: everything at 0 stops at the limits.
        ConversionCase{"AllZero", "0", "0", "0", "0", "0", "0", kLimitsEqual},
        ConversionCase{"PointsEqualBeforeMeasured", "7", "7", "0", "0", "0", "14", kPointsEqual},
        ConversionCase{"NothingMeasuredYet", "4.01", "7", "0", "0", "0", "14", kMeasuredEqual},
        ConversionCase{"PointsSevenAndEight", "7", "8", "0.171", "-0.01", "0", "14", kPointsTooClose},
        ConversionCase{"PointsCloseBeforeEqualMeasured", "7", "8", "0", "0", "0", "14", kMeasuredEqual},
        // A tenth of the range apart passes, in binary and in decimals.
        ConversionCase{"ExactlyATenthBinary", "4", "5", "0.2", "0.1", "0", "10", std::nullopt, "0.600", "-0.400"},
        ConversionCase{"ExactlyATenthDecimal", "4", "5.4", "0.14", "0", "0", "14", std::nullopt, "0.540", "-0.860"},
        ConversionCase{"ExactlyATenthOfANarrowedSpan", "4", "5.41", "0.141", "0", "0", "14.1", std::nullopt,
                       "0.541", "-0.869"},
        ConversionCase{"JustUnderATenth", "4", "5.39", "0.14", "0", "0", "14", kPointsTooClose},
        // Beyond the single range after narrowing, and beyond the extended range.
        ConversionCase{"LimitsBeyondSingle", "4.01", "7", "1E4000", "-1E4000", "0", "14", kConversionFailed},
        ConversionCase{"SlopeBeyondExtended", "0", "0.001", "1E4930", "-1E4930", "0", "0.001", kConversionFailed},
        // Each end of the pH range fits a single, their span does not.
        ConversionCase{"RangeSpanBeyondSingle", "4.01", "7", "0.171", "-0.01", "-3E38", "3E38", kConversionFailed}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Calibration write ---

TEST(MissingVoltLimit, LowFirst) {
    const CalibrationRefusal low{kLowVoltLimitMissingText, CalibrationField::EdLowLimV};
    const CalibrationRefusal high{kHighVoltLimitMissingText, CalibrationField::EdHighLimV};
    // A true argument marks that limit as missing; with both missing only the low one is reported.
    EXPECT_EQ(MissingVoltLimit(true, true), low);
    EXPECT_EQ(MissingVoltLimit(false, true), high);
    EXPECT_EQ(MissingVoltLimit(true, false), low);
    EXPECT_EQ(MissingVoltLimit(false, false), std::nullopt);
}

// Here the limits are already in volts, so no calibration line takes part; start and end are the
// expected texts of the range to write.
struct WriteCase {
    const char* label;
    const char* lowV;
    const char* highV;
    std::optional<CalibrationRefusal> refusal;
    const char* start = "";
    const char* end = "";
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.label; }

class CalibratedRange : public ::testing::TestWithParam<WriteCase> {};

TEST_P(CalibratedRange, RangeForTheWrite) {
    const WriteCase& c = GetParam();
    ExpectShown(RangeToWrite(V(c.lowV), V(c.highV)), c.refusal, c.start, c.end);
}

// Same text as kLimitsEqual but with no field to focus, so the two are not interchangeable in the
// tables.
const CalibrationRefusal kVoltsEqual{kEqualRangeLimitsText, CalibrationField::None};
const CalibrationRefusal kVoltSpanSmall{kVoltSpanTooSmallText, CalibrationField::None};

// The minimum span is 0.1 V and is itself allowed. 0.40 and 0.30 pass, although as singles they
// would lie slightly less than 0.1 apart. 0.40 and 0.30001 are 0.09999 apart and refused, although
// three decimals would show the second as 0.300. 1E39 lies beyond the largest single, about
// 3.4E38.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalibratedRange,
    ::testing::Values(WriteCase{"FallingRange", "0.414", "-0.434", std::nullopt, "0.414", "-0.434"},
                      WriteCase{"Equal", "0.414", "0.414", kVoltsEqual},
                      WriteCase{"TooNarrow", "0.40", "0.35", kVoltSpanSmall},
                      WriteCase{"WideEnough", "0.40", "0.25", std::nullopt, "0.400", "0.250"},
                      WriteCase{"ExactlyATenthOfAVolt", "0.40", "0.30", std::nullopt, "0.400", "0.300"},
                      WriteCase{"ExactlyATenthRising", "-0.334", "-0.434", std::nullopt, "-0.334", "-0.434"},
                      WriteCase{"JustUnderATenth", "0.40", "0.30001", kVoltSpanSmall},
                      WriteCase{"FourDecimalsRounded", "0.41449", "-0.4336", std::nullopt, "0.414", "-0.434"},
                      WriteCase{"BeyondSingle", "1E39", "0", kConversionFailed},
                      WriteCase{"BeyondSingleAtTheEnd", "0", "-1E4000", kConversionFailed}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kr3::console
