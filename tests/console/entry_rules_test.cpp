// The rules of the entry checks on plain values, each table in a "." and in a
// "," locale: the rules that do not depend on the locale must give the same
// results in both.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "configuration_console/entry_rules.h"
#include "linearization/work_area.h"
#include "platform/number_text.h"

namespace kr3::console {
namespace {

// Sets the locale's separator for one test and restores the system's after it.
class InLocale : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override { platform::SetDecimalSeparator(GetParam()); }
    void TearDown() override { platform::ResetDecimalSeparator(); }
    char sep() const { return GetParam(); }
    // `pattern` with every "~" replaced by the locale's separator.
    std::string local(std::string pattern) const {
        for (char& c : pattern)
            if (c == '~') c = sep();
        return pattern;
    }
};

std::string SeparatorName(const ::testing::TestParamInfo<char>& info) {
    return info.param == '.' ? "DotLocale" : "CommaLocale";
}

// --- Decimal separator ---

using SeparatorRules = InLocale;

TEST_P(SeparatorRules, RewritesTypedNumbersToTheLocalesSeparator) {
    const uint8_t dot = ProbeDotDecimalLocale();
    EXPECT_EQ(dot, sep() == '.' ? 1 : 0);
    EXPECT_EQ(platform::DecimalSeparator(), sep()) << "a usable locale is left as it is";

    struct Row {
        std::string typed, expected;
    };
    const std::vector<Row> rows{
        {"0,25", "0~25"},
        {"0.25", "0~25"},
        {"-1.5E-3", "-1~5E-3"},
        {" 1,5 ", " 1~5 "},         // blanks stay
        {"1.2.3", "1~2~3"},         // every separator, even where it makes no number
        {"1,2.3", "1~2~3"},
        {"abc", "abc"},
        {"", ""},
        {"Počátek 0.5", "Počátek 0~5"},  // letters outside ASCII are not touched
    };
    for (const Row& row : rows) {
        const std::string rewritten = RewriteSeparators(row.typed, dot);
        EXPECT_EQ(rewritten, local(row.expected)) << row.typed;
        if (row.expected == "0~25") {
            EXPECT_EQ(platform::StrToFloat(rewritten), 0.25L) << row.typed;
        }
    }
}

// A locale with some third separator would convert neither probe: the program
// falls back to "." for good, and typed numbers keep converting.
TEST(SeparatorFallback, ThirdSeparatorFallsBackToDot) {
    for (const char third : {'\'', ';', ' '}) {
        platform::SetDecimalSeparator(third);
        EXPECT_EQ(ProbeDotDecimalLocale(), 1);
        EXPECT_EQ(platform::DecimalSeparator(), '.');
        const std::string text = RewriteSeparators("0,25", 1);
        EXPECT_EQ(platform::StrToFloat(text), 0.25L);
        EXPECT_EQ(platform::FloatToStrGeneral(0.25L, 10), "0.25");
    }
    platform::ResetDecimalSeparator();
}

// --- Linearization choice ---

using ChoiceRules = InLocale;

TEST_P(ChoiceRules, FirstLetterDecidesTheChoice) {
    struct Row {
        std::string typed, completed;
        LinearizationChoice choice;
    };
    const std::vector<Row> rows{
        {"l", "linearizováno", LinearizationChoice::Linearized},
        {"L", "linearizováno", LinearizationChoice::Linearized},
        {"n", "nelinearizováno", LinearizationChoice::Unlinearized},
        {"Nic", "nelinearizováno", LinearizationChoice::Unlinearized},
        {"nelinearizovánox", "nelinearizováno", LinearizationChoice::Unlinearized},
        {"z", "ze souboru", LinearizationChoice::FromFile},
        {"Z", "ze souboru", LinearizationChoice::FromFile},
        {"x", "x", LinearizationChoice::Invalid},
        {"", "", LinearizationChoice::Invalid},
        {" ze souboru", " ze souboru", LinearizationChoice::Invalid},
        {"ňuf", "ňuf", LinearizationChoice::Invalid},
    };
    for (const Row& row : rows) {
        const std::string completed = CompleteLinearizationChoice(row.typed);
        EXPECT_EQ(completed, row.completed) << row.typed;
        EXPECT_EQ(ClassifyLinearizationChoice(completed), row.choice) << row.typed;
    }
}

// --- Range ---

using RangeRules = InLocale;

TEST_P(RangeRules, IntervalBothWaysWithBothEndsAllowed) {
    struct Row {
        AllowedInterval interval;
        long double value;
        bool outside;
    };
    const AllowedInterval falling{14, 0};
    const std::vector<Row> rows{
        {kInputInterval, -0.6L, true},  {kInputInterval, -0.5L, false}, {kInputInterval, 1.0L, false},
        {kInputInterval, 1.0001L, true}, {kInputInterval, 0.25L, false},
        {falling, 0, false},             {falling, 14, false},           {falling, 7, false},
        {falling, -0.001L, true},        {falling, 14.001L, true},
        {{3, 3}, 3, false},              {{3, 3}, 3.0001L, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OutsideInterval(row.value, row.interval), row.outside)
            << row.value << " in " << row.interval.low << ".." << row.interval.high;
    EXPECT_EQ(IntervalReversed(falling), 1);
    EXPECT_EQ(IntervalReversed(kInputInterval), 0);
    EXPECT_EQ(IntervalReversed({3, 3}), 0);
}

TEST_P(RangeRules, SpanOfExactlyTheMinimumPasses) {
    struct Row {
        long double start, end;
        bool tooSmall;
    };
    const std::vector<Row> rows{
        {0.1L, 0.1025L, true}, {0.1L, 0.103L, false}, {0.103L, 0.1L, false}, {0.1L, 0.5L, false},
        {0.5L, 0.1L, false},   {0.1L, 0.1L, true},    {-0.5L, -0.4971L, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SpanBelowMinimum(row.start, row.end, 0.003L), row.tooSmall) << row.start << " .. " << row.end;
}

// The limits always show with "." and three decimals, whatever the locale.
TEST_P(RangeRules, MessagesShowLimitsWithDotAndThreeDecimals) {
    EXPECT_EQ(IntervalMessage("Dolní hodnota rozsahu musí být v intervalu ", kInputInterval, "V"),
              "Dolní hodnota rozsahu musí být v intervalu -0.500 až 1.000 V");
    EXPECT_EQ(IntervalMessage("Horní hodnota rozsahu musí být v intervalu ", {14, 0}, ""),
              "Horní hodnota rozsahu musí být v intervalu 14.000 až 0.000");
    EXPECT_EQ(SpanMessage(0.003L, "V"), "Povolené minimální rozpětí je 0.003 V");
    EXPECT_EQ(SpanMessage(0.003L, ""), "Povolené minimální rozpětí je 0.003");
    EXPECT_EQ(FormatRangeLimit(14), "14.000");
    EXPECT_EQ(FormatRangeLimit(-1234.5L), "-1234.500");
}

TEST(PointFileInterval, FirstAndLastRequiredValue) {
    lin::LinearizationWorkArea work;
    EXPECT_FALSE(PointFileInterval(work).has_value()) << "no point loaded";
    work.RequiredValues[1] = 14;
    work.RequiredValues[2] = 7;
    work.RequiredValues[3] = 0;
    work.PointCount = 3;
    EXPECT_EQ(PointFileInterval(work), (AllowedInterval{14, 0}));
    work.PointCount = 1;
    EXPECT_EQ(PointFileInterval(work), (AllowedInterval{14, 14}));
    work.PointCount = 101;  // a refused file of more than 100 points
    work.RequiredValues[101] = 50;
    EXPECT_EQ(PointFileInterval(work), (AllowedInterval{14, 50}));
}

// "linearizováno" over a sensor holds the range in °C to the sensor's limits;
// every curve without them, and every other choice but "ze souboru", to the
// input's volts.
TEST(AllowedRange, FollowsTheChoiceAndTheCharacteristic) {
    lin::LinearizationWorkArea work;
    work.RequiredValues[1] = 14;
    work.RequiredValues[2] = 0;
    work.PointCount = 2;
    struct Row {
        const char* linearization;
        uint8_t characteristic;
        RangeAllowance allowance;
    };
    const RangeAllowance volts{kInputInterval, "V"};
    const std::vector<Row> rows{
        {"linearizováno", 1, {AllowedInterval{-200, 1370}, "°C"}},
        {"linearizováno", 0, {AllowedInterval{-270, 1300}, "°C"}},
        {"linearizováno", 7, {AllowedInterval{100, 1820}, "°C"}},
        {"linearizováno", 9, {AllowedInterval{-200, 850}, "°C"}},
        {"linearizováno", 12, {AllowedInterval{-70, 250}, "°C"}},
        {"linearizováno", 13, volts},
        {"linearizováno", 14, volts},
        {"linearizováno", 16, volts},
        {"linearizováno", 200, volts},
        {"nelinearizováno", 1, volts},
        {"", 1, volts},
        {"ze souboru", 1, {AllowedInterval{14, 0}, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.linearization) + " " + std::to_string(row.characteristic));
        work.CharacteristicType = row.characteristic;
        EXPECT_EQ(AllowedRangeFor(row.linearization, work), row.allowance);
    }
    work.PointCount = 0;
    EXPECT_EQ(AllowedRangeFor("ze souboru", work), (RangeAllowance{std::nullopt, ""})) << "no point loaded";
}

// --- Fault current ---

TEST(FaultCurrentRules, ExactChoicesOnly) {
    for (const char* ok : {"nadproud", "podproud", "vyřazen"}) EXPECT_TRUE(IsFaultCurrentChoice(ok)) << ok;
    for (const char* bad : {"Nadproud", "NADPROUD", "nadproud ", "vyrazen", "", "n"})
        EXPECT_FALSE(IsFaultCurrentChoice(bad)) << bad;
}

// --- Damping ---

using DampingRules = InLocale;

TEST_P(DampingRules, CoefficientAndLimitsForEveryTimeConstant) {
    struct Row {
        long double T;
        float k;
        bool outOfLimits;
    };
    const std::vector<Row> rows{
        {0.05L, 1.0f, true},
        {0.1L, 1.0f, false},
        {0.3L, 1.0f, false},
        {0.4999L, 1.0f, false},
        {0.5L, 0.5f, false},
        {0.8L, 0.5f, false},  // the formula would give 0.1315 here
        {0.81L, 0.1292072f, false},
        {1, 0.09658665f, false},
        {2, 0.04149829f, false},
        {10, 0.007505166f, false},
        {30, 0.002501125f, false},
        {37.8L, 0.002f, false},
        {100, 0.002f, false},
        {150, 0.002f, true},
        // Past the quadratic's peak its reciprocal grows again (0.00266 at
        // 1200 s, 1.1 at 1227.9 s, a division by zero near 1228 s): the
        // slowest filter stays.
        {1200, 0.002f, true},
        {1227.9L, 0.002f, true},
        {1228, 0.002f, true},
        {1e6L, 0.002f, true},
        {0, 1.0f, true},
        {-5, 1.0f, true},
    };
    for (const Row& row : rows) {
        const float k = DampingFilterCoefficient(row.T);
        EXPECT_NEAR(k, row.k, row.k * 1e-6f) << "T = " << row.T;
        EXPECT_GE(k, kMinFilterCoefficient) << "T = " << row.T;
        EXPECT_LE(k, kMaxFilterCoefficient) << "T = " << row.T;
        EXPECT_EQ(DampingTimeOutOfLimits(row.T), row.outOfLimits) << "T = " << row.T;
    }
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_TRUE(DampingTimeOutOfLimits(nan));
    EXPECT_EQ(DampingFilterCoefficient(nan), 1.0f);
}

// The reciprocal is worked out in extended precision and narrowed once. The
// expected values are the singles nearest to the exact reciprocal (worked out
// in rational arithmetic); the same formula in single precision misses each of
// them by one step, which the tolerance of the table above would let through.
TEST(DampingCoefficient, ExtendedPrecisionNarrowedOnce) {
    struct Row {
        long double T;
        float k;
    };
    const std::vector<Row> rows{
        {0.81L, 0.129207239f}, {0.85L, 0.120629221f}, {10, 0.00750516588f},
        {20, 0.00373618631f},  {25, 0.00299386145f},
    };
    for (const Row& row : rows) EXPECT_EQ(DampingFilterCoefficient(row.T), row.k) << "T = " << row.T;
}

// A longer time constant never gives a faster filter.
TEST(DampingCoefficient, NeverRisesWithTheTimeConstant) {
    float previous = DampingFilterCoefficient(0.8001L);
    for (long double T = 0.8001L; T < 3000; T += 0.1L) {
        const float k = DampingFilterCoefficient(T);
        ASSERT_LE(k, previous) << "T = " << T;
        previous = k;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, SeparatorRules, ::testing::Values('.', ','), SeparatorName);
INSTANTIATE_TEST_SUITE_P(Locales, ChoiceRules, ::testing::Values('.', ','), SeparatorName);
INSTANTIATE_TEST_SUITE_P(Locales, RangeRules, ::testing::Values('.', ','), SeparatorName);
INSTANTIATE_TEST_SUITE_P(Locales, DampingRules, ::testing::Values('.', ','), SeparatorName);

}  // namespace
}  // namespace kr3::console
