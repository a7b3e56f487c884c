// The least-squares polynomial: whole runs over file points and sampled
// characteristics, the parameter and table checks, the coefficient and
// monotony tests, the degree searches, and the failures that must leave the
// coefficient table as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "lin_fixtures.h"
#include "linearization/polynomial_fit.h"
#include "platform/number_text.h"
#include "platform/scripted_dialogs.h"

namespace kr3::lin {
namespace {

using platform::ScriptedDialogs;
using test::TempFolder;
using Messages = std::vector<std::string>;

// The value is exact in binary, so rowUntouched and onlyRowWritten can compare with != and need no
// tolerance. An entry that still holds it after a run was not written.
constexpr long double kSentinel = -777.25L;
// This characteristic returns its argument unchanged, so sums and images can be worked out by
// hand: over the range 0..100 its image is 0..100 too.
constexpr int kIdentity = 16;
constexpr int kTypeK = 1;
// The tests compare whole message lists, so text, accents and order all count. When a fit fails,
// this message comes last, after those that name the cause.
const std::string kDataError = "Chyba v datech pro linearizaci.";
const std::string kStepError = "Chyba teploty";
const std::string kDegreeError = "Chyba stupne polynomu";
const std::string kStartOutside = "Počátek měřicího rozsahu je mimo tabulku hodnot.";
const std::string kEndOutside = "Konec měřicího rozsahu je mimo tabulku hodnot.";
// First message of a pair. The second holds the three numbers announced here, which is why the
// tests step through the messages two at a time.
const std::string kNotMonotonic = "fce neni v tomto bode prosta -\"vstup\",\"vystup\",\"smernice\"";

// The measured value is the polynomial's argument and the required value its result: the points
// (0.1, 0) and (0.5, 100) give y = 250 x - 25.
struct Point {
    long double measured;
    long double required;
};

// gtest builds a new fixture for each TEST_F, so nothing carries over between tests. Rows looped
// over inside one test do share these members and must reset whatever they compare.
class PolynomialFitTest : public ::testing::Test {
protected:
    TempFolder folder;
    LinearizationWorkArea work;
    SplineTables spline;
    PolynomialTables polynomial;
    ScriptedDialogs dialogs;
    // Must stay declared after work, spline and dialogs: members are initialised in the order of
    // their declaration, and this one is built from those three.
    Characteristics lib{work, spline, dialogs, ""};
    std::string choice = "linearizováno";

    void SetUp() override {
        // The separator is not part of the fixture and would outlive the test, so TearDown resets
        // it. It decides whether a report reads 0.123 or 0,123.
        platform::SetDecimalSeparator('.');
        for (auto& row : polynomial.PolynomialCoefficients) row.fill(kSentinel);
        // Mode 1 fits the one requested degree. The tests of the degree searches put 2, 3 or 4
        // here before they run.
        work.FitMode = 1;
    }
    void TearDown() override { platform::ResetDecimalSeparator(); }

    // The file path as the configuration write prepares it: the points in the
    // tables, a readable file of that name, and the line through the end
    // points as the characteristic of the monotony test.
    void useFilePoints(const std::vector<Point>& points, long double low, long double high, int degree) {
        std::string text;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The point tables count from 1: the first point goes to entry 1 and entry 0 is left
            // alone, so PointCount is also the index of the last point.
            work.MeasuredValues[i + 1] = points[i].measured;
            work.RequiredValues[i + 1] = points[i].required;
            // The separator is passed explicitly, so the file text does not depend on the one set
            // with SetDecimalSeparator.
            text += platform::FloatToStrGeneral(points[i].measured, 18, '.') + " " +
                    platform::FloatToStrGeneral(points[i].required, 18, '.') + "\n";
        }
        work.PointCount = static_cast<uint8_t>(points.size());
        work.LinearizationFile = folder.write("body.txt", text);
        // The size test must come first, since front() and back() of an empty vector are
        // undefined; equal end values would divide by zero. When the branch is skipped,
        // FileLineInverse keeps what it held before.
        if (points.size() >= 2 && points.back().required != points.front().required) {
            const Point& a = points.front();
            const Point& b = points.back();
            // The line runs from required to measured values. For (0.1, 0) and (0.5, 100), C = 0.4
            // / 100 = 0.004 and D = 0.1, so the range 0..100 has the image 0.1..0.5.
            work.FileLineInverse.C = (b.measured - a.measured) / (b.required - a.required);
            work.FileLineInverse.D = a.measured - work.FileLineInverse.C * a.required;
        }
        work.CharacteristicType = kFileLineCurve;
        // State 1 makes the fit sum the points of the tables, state 2 makes it sample the
        // characteristic. A test that wants another state sets it after this call.
        work.FitState = 1;
        setRange(low, high, degree);
    }

    // The curve type, range and degree are all the input a sampled fit needs; the point tables and
    // the file stay out of it.
    void useCharacteristic(int curveType, long double low, long double high, int degree) {
        work.CharacteristicType = static_cast<uint8_t>(curveType);
        work.FitState = 2;
        setRange(low, high, degree);
    }

    void setRange(long double low, long double high, int degree) {
        work.RangeLow = low;
        work.RangeHigh = high;
        // A hundredth of the span, so 0..500 is sampled every 5. Tests that need another step
        // overwrite it after this call.
        work.FitStep = (high - low) / 100;
        work.RequestedDegree = degree;
    }

    // Each call builds a new object over the same work area and tables. A test that reads the sums
    // must therefore keep the object that ran, while coefficients can be read through a later one.
    PolynomialFit fit() { return PolynomialFit(work, polynomial, lib, dialogs, choice); }
    void run() { RunPolynomialFit(work, polynomial, lib, dialogs, choice); }

    long double coefficient(int row, int column) const { return polynomial.PolynomialCoefficients[row][column]; }
    bool rowUntouched(int row) const {
        for (long double c : polynomial.PolynomialCoefficients[row])
            if (c != kSentinel) return false;
        return true;
    }
    // Every entry but row d, columns 0..d, still holds the sentinel.
    bool onlyRowWritten(int d) const {
        for (int r = 0; r <= kMaxFitDegree; ++r)
            for (int k = 0; k <= kMaxFitDegree; ++k)
                if (!(r == d && k <= d) && coefficient(r, k) != kSentinel) return false;
        return true;
    }
};

// --- Whole fits ---

TEST_F(PolynomialFitTest, TwoPointsOfDegreeOneGiveTheirLine) {
    // With this choice the run reports the largest deviation. Both points lie on the fitted line,
    // so the figure rounds to 0 although the deviation itself may be a rounding residue.
    choice = kDeviationReportChoice;
    useFilePoints({{0.1L, 0}, {0.5L, 100}}, 0, 100, 1);
    run();
    EXPECT_EQ(dialogs.messages(), Messages{"Max.odchylka v % =0"});
    EXPECT_EQ(work.DataError, 0);
    EXPECT_EQ(work.FitState, 5);
    EXPECT_EQ(work.PolynomialDegree, 1);
    EXPECT_EQ(work.RequestedDegree, 1);
    EXPECT_EQ(work.FileOk, 1);
    // The slope is 100 / (0.5 - 0.1) = 250 and the constant 0 - 250 * 0.1 = -25.
    EXPECT_NEAR(static_cast<double>(coefficient(1, 0)), -25.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(coefficient(1, 1)), 250.0, 1e-12);
    EXPECT_LT(polynomial.MaxDeviation[1], 1e-14L);
    EXPECT_TRUE(onlyRowWritten(1));
    // The monotony test leaves its own step: 0.44 of the characteristic's image.
    EXPECT_NEAR(static_cast<double>(work.FitStep), 0.44 * 0.4, 1e-15);
}

TEST_F(PolynomialFitTest, DegreeZeroIsTheMeanAndOnePointNeedsNoRangeCheck) {
    struct Row {
        std::vector<Point> points;
        long double low, high;
        long double mean;
        long double percent;
    };
    // First row: the mean of 1, 2 and 6 is 3, the farthest value 6 is 3 away, and 3 over the span
    // 6 - 1 = 5 makes 60 %.
    const Row rows[] = {
        {{{0.1L, 1}, {0.2L, 2}, {0.3L, 6}}, 1, 6, 3, 60},
        // One point: the range lies outside its "table" but nothing is checked.
        {{{0.4L, 7}}, 0, 100, 7, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<double>(row.mean));
        dialogs.clear();
        useFilePoints(row.points, row.low, row.high, 0);
        // Replaces the file's line, which useFilePoints cannot derive from a single point. The
        // identity gives the monotony test an image that does not depend on the points.
        work.CharacteristicType = kIdentity;
        run();
        // A constant never rises: the monotony test has its say, nothing else does.
        const Messages messages = dialogs.messages();
        // Without this check the loop below would pass on an empty list and prove nothing about
        // the monotony test.
        ASSERT_FALSE(messages.empty());
        for (std::size_t i = 0; i < messages.size(); i += 2) EXPECT_EQ(messages[i], kNotMonotonic);
        EXPECT_EQ(work.DataError, 0);
        EXPECT_NEAR(static_cast<double>(coefficient(0, 0)), static_cast<double>(row.mean), 1e-15);
        EXPECT_NEAR(static_cast<double>(polynomial.MaxDeviationPercent[0]), static_cast<double>(row.percent), 1e-12);
        EXPECT_TRUE(onlyRowWritten(0));
    }
}

// The largest deviations in percent of the inverse type K over 0..500 °C,
// sampled every 5 °C (102 samples), for degrees 0..8: the normal equations
// of the same samples solved in exact rational arithmetic.
const long double kTypeKPercent[] = {50.5L,
                                     0.626466122031281L,
                                     0.2683737469362873L,
                                     0.16314118709947323L,
                                     0.2207786466274524L,
                                     0.12045776708071727L,
                                     0.046905554450790844L,
                                     0.04709684449855192L,
                                     0.02094182014936686L};

TEST_F(PolynomialFitTest, InverseTypeKOverZeroTo500GivesTheTemperatureBack) {
    useCharacteristic(kTypeK, 0, 500, 8);
    // Marks the deviations as well, so that the check of entry 7 below shows that mode 1 works out
    // degree 8 alone and not the lower degrees on the way.
    for (auto& row : polynomial.MaxDeviation) row = kSentinel;
    run();
    // No deviation report outside "ze souboru"; extrapolated below 0 °C the
    // degree-8 polynomial turns down once.
    const Messages messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], kNotMonotonic);
    EXPECT_EQ(work.DataError, 0);
    EXPECT_EQ(work.PolynomialDegree, 8);
    EXPECT_TRUE(onlyRowWritten(8));
    EXPECT_EQ(polynomial.MaxDeviation[7], kSentinel);
    // The reference samples came from double arithmetic; degree 8 magnifies that.
    EXPECT_NEAR(static_cast<double>(polynomial.MaxDeviationPercent[8] / kTypeKPercent[8]), 1.0, 1e-7);
    const long double deviation = polynomial.MaxDeviation[8];
    // A second object is enough here, because the evaluation takes the coefficients from the
    // shared tables.
    PolynomialFit probe = fit();
    for (long double t : {0.0L, 127.0L, 250.0L, 433.3L, 500.0L}) {
        // The sensor's value is the polynomial's argument, so evaluating it must return the
        // temperature it was computed from.
        const long double volts = *SensorValue(kTypeK, t);
        // MaxDeviation covers the sampled temperatures only. 127 and 433.3 lie between the samples
        // taken every 5 °C and may be slightly worse, hence the 1 % of slack.
        EXPECT_NEAR(static_cast<double>(probe.EvaluatePolynomial(8, volts)), static_cast<double>(t),
                    static_cast<double>(deviation) * 1.01)
            << static_cast<double>(t);
    }
}

TEST_F(PolynomialFitTest, SamplingRunsByRepeatedAdditionUpToTheFirstArgumentBeyondTheRange) {
    useCharacteristic(kIdentity, 0, 100, 1);
    // With step 1 the sums are whole numbers that a long double holds exactly, so they can be
    // compared with EXPECT_EQ.
    work.FitStep = 1;
    PolynomialFit f = fit();
    f.RunPolynomialFit();
    // Arguments 0, 1, ..., 101: the last lies beyond RangeHigh and is summed too.
    EXPECT_EQ(f.PowerSums()[0], 102);
    // 0 + 1 + ... + 101 = 101 * 102 / 2 = 5151. The right-hand sum is the same because argument
    // and value agree for the identity.
    EXPECT_EQ(f.PowerSums()[1], 5151);
    EXPECT_EQ(f.RightHandSums()[0], 5151);
    // The entry in row 1, column 1 of the normal equations is the sum of the squares, and it must
    // still be there after the system has been solved.
    EXPECT_EQ(f.NormalMatrix()[1][1], f.PowerSums()[2]);
    EXPECT_NEAR(static_cast<double>(coefficient(1, 1)), 1.0, 1e-15);
    EXPECT_EQ(work.CharacteristicArgument, 100);  // the monotony test's last evaluation
}

TEST_F(PolynomialFitTest, UnreadablePointFileIsReportedAndTheFitCompletes) {
    useFilePoints({{0.1L, 0}, {0.3L, 50}, {0.5L, 100}}, 0, 100, 1);
    // The path is changed after the tables have been filled. The fit takes its points from the
    // tables, so the missing file costs a message and FileOk but no DataError.
    work.LinearizationFile = folder.file("gone.txt");
    run();
    EXPECT_EQ(dialogs.messages(), Messages{"Soubor nenalezen"});
    EXPECT_EQ(work.FileOk, 0);
    EXPECT_EQ(work.DataError, 0);
    EXPECT_NEAR(static_cast<double>(coefficient(1, 1)), 250.0, 1e-12);
}

// --- Checks that end a fit ---

TEST_F(PolynomialFitTest, ParameterCheck) {
    // Comparisons with NaN are false, so a check that merely looks for a step that is too small or
    // too large would let it through. These values pin down that the check refuses it.
    constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();
    constexpr long double inf = std::numeric_limits<long double>::infinity();
    struct Row {
        const char* name;
        long double step;
        long double high;
        int degree;
        Messages messages;
    };
    // A step equal to the span still works for degree 2: the arguments are 0, 100 and 200, the
    // last being the first beyond the range, and three samples carry three coefficients.
    const Row rows[] = {
        {"step equal to the span", 100, 100, 2, {}},
        {"step above the span", 100.5L, 100, 2, {kStepError, kDataError}},
        {"step 0", 0, 100, 2, {kStepError, kDataError}},
        {"negative step", -1, 100, 2, {kStepError, kDataError}},
        {"step 0 and degree -1", 0, 100, -1, {kStepError, kDegreeError, kDataError}},
        {"degree 20", 1, 100, 20, {}},  // passes the check (its coefficients underflow)
        {"degree 21", 1, 100, 21, {kDegreeError, kDataError}},
        {"step not a number", nan, 100, 2, {kStepError, kDataError}},
        {"range without an end", 1, inf, 2, {kStepError, kDataError}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialogs.clear();
        for (auto& r : polynomial.PolynomialCoefficients) r.fill(kSentinel);
        useCharacteristic(kIdentity, 0, row.high, row.degree);
        // Has to follow useCharacteristic, which derives a step of its own from the range.
        work.FitStep = row.step;
        work.PolynomialDegree = -5;
        run();
        EXPECT_EQ(work.FitState, 5);
        if (row.messages.empty()) {
            // Rows that pass may still bring other messages, from the coefficient or the monotony
            // test, so only the two messages of the parameter check are ruled out.
            for (const std::string& m : dialogs.messages()) {
                EXPECT_NE(m, kStepError);
                EXPECT_NE(m, kDegreeError);
            }
            EXPECT_EQ(work.DataError, 0);
            EXPECT_EQ(work.PolynomialDegree, row.degree);
        } else {
            EXPECT_EQ(dialogs.messages(), row.messages);
            EXPECT_EQ(work.DataError, 1);
            EXPECT_EQ(work.PolynomialDegree, -5);  // the check comes before the degree is taken
            for (int d = 0; d <= kMaxFitDegree; ++d) EXPECT_TRUE(rowUntouched(d));
        }
    }
}

TEST_F(PolynomialFitTest, RangeAgainstThePointTable) {
    struct Row {
        const char* name;
        std::vector<Point> points;
        long double low, high;
        Messages messages;
    };
    // The range is compared with the required values at the two ends of the table. For the falling
    // table the last point gives the lower bound and the first the upper one.
    const std::vector<Point> rising = {{0.1L, 0}, {0.2L, 20}, {0.3L, 50}};
    const std::vector<Point> falling = {{0.1L, 50}, {0.2L, 20}, {0.3L, 0}};
    // The rise is 0.5, so the ends swap roles: the start 0.2 lies below the supposed lower bound
    // 0.5, and the end 0.5 above the supposed upper bound 0. Both messages appear.
    const std::vector<Point> flat = {{0.1L, 0}, {0.2L, 0.25L}, {0.3L, 0.5L}};
    const Row rows[] = {
        {"rising, start below", rising, -10, 50, {kStartOutside, kDataError}},
        {"rising, end above", rising, 0, 60, {kEndOutside, kDataError}},
        {"rising, both outside", rising, -10, 60, {kStartOutside, kEndOutside, kDataError}},
        {"rising, inside", rising, 10, 40, {}},
        {"falling, inside", falling, 10, 40, {}},
        {"falling, end above", falling, 10, 51, {kEndOutside, kDataError}},
        // A rise of 1 or less counts as falling, so this range is outside.
        {"rising by less than 1", flat, 0.2L, 0.5L, {kStartOutside, kEndOutside, kDataError}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialogs.clear();
        for (auto& r : polynomial.PolynomialCoefficients) r.fill(kSentinel);
        useFilePoints(row.points, row.low, row.high, 2);
        PolynomialFit f = fit();
        f.RunPolynomialFit();
        EXPECT_EQ(dialogs.messages(), row.messages);
        // The degree is already taken when the range check fails, unlike with the parameter check,
        // which leaves PolynomialDegree as it was.
        EXPECT_EQ(work.PolynomialDegree, 2);
        if (!row.messages.empty()) {
            EXPECT_EQ(work.DataError, 1);
            EXPECT_TRUE(rowUntouched(2));
            EXPECT_EQ(f.PowerSums()[0], 0);  // the first point is not summed
        }
    }
}

// A fit that cannot give a polynomial fails with DataError and leaves the
// coefficient table as it was, so the download has nothing broken to send.
TEST_F(PolynomialFitTest, FitsWithoutASolutionWriteNothing) {
    struct Row {
        const char* name;
        int state;
        std::vector<Point> points;
        int degree;
        // The defaults stand last so that a row can leave them out; the row with huge required
        // values needs a range of its own that lies inside its table.
        long double low = 0, high = 100;
    };
    // Degree 6 needs seven coefficients from three points, and a single abscissa leaves the slope
    // open. The cube of 1e2000 is 1e6000, beyond the extended limit of about 1.19e4932. In the
    // last row each value fits, but the sum 4e4931 + 5e4931 + 6e4931 = 1.5e4932 does not.
    const Row rows[] = {
        {"no points in the table", 1, {}, 2},
        {"a state with no points", 7, {{0.1L, 0}, {0.5L, 100}}, 1},
        {"three points for degree 6", 1, {{0.1L, 0}, {0.3L, 50}, {0.5L, 100}}, 6},
        {"one abscissa for degree 1", 1, {{0.3L, 0}, {0.3L, 50}, {0.3L, 100}}, 1},
        {"powers beyond the extended range", 1, {{1e2000L, 0}, {2e2000L, 50}, {3e2000L, 100}}, 2},
        {"sums beyond the extended range", 1, {{0.1L, 4e4931L}, {0.2L, 5e4931L}, {0.3L, 6e4931L}}, 1, 4.5e4931L,
         5.5e4931L},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialogs.clear();
        for (auto& r : polynomial.PolynomialCoefficients) r.fill(kSentinel);
        useFilePoints(row.points, row.low, row.high, row.degree);
        // Has to follow useFilePoints, which sets state 1.
        work.FitState = row.state;
        PolynomialFit f = fit();
        f.RunPolynomialFit();
        EXPECT_EQ(dialogs.messages(), Messages{kDataError});
        EXPECT_EQ(work.DataError, 1);
        EXPECT_EQ(work.FitState, 5);
        for (int d = 0; d <= kMaxFitDegree; ++d) EXPECT_TRUE(rowUntouched(d)) << d;
        // In these two cases no point is ever summed. The other rows fail after the summing has
        // begun, so their sums are not compared.
        if (row.points.empty() || row.state != 1) {
            EXPECT_EQ(f.PowerSums()[0], 0);
        }
    }
}

TEST_F(PolynomialFitTest, AStepLostInRoundingEndsTheSamplingInsteadOfHanging) {
    // At 2^64 neighbouring extended values are 2 apart: a step of 0.02 never moves.
    const long double low = std::ldexp(1.0L, 64);
    // The range spans 2, so setRange gives a step of 0.02. It is positive and not above the span,
    // yet low + 0.02 rounds back to low, and a loop waiting to pass RangeHigh would never end.
    useCharacteristic(kIdentity, low, low + 2, 1);
    run();
    EXPECT_EQ(dialogs.messages(), (Messages{kStepError, kDataError}));
    EXPECT_EQ(work.DataError, 1);
    EXPECT_TRUE(rowUntouched(1));
}

TEST_F(PolynomialFitTest, UnknownCharacteristicStopsTheSampling) {
    useCharacteristic(17, 0, 100, 2);
    PolynomialFit f = fit();
    f.RunPolynomialFit();
    EXPECT_EQ(dialogs.messages(), (Messages{"Dany prubeh neni v programu jeste zadan", kDataError}));
    EXPECT_EQ(work.DataError, 1);
    // The evaluation fails at the first argument, before anything is added to the sums.
    EXPECT_EQ(f.PowerSums()[0], 0);
    EXPECT_TRUE(rowUntouched(2));
}

// --- Coefficients, deviation and monotony ---

TEST_F(PolynomialFitTest, CoefficientRange) {
    // A value equal to a limit already counts as out of range in this check: the fourth row
    // expects both messages for exactly these two numbers. RowOutOfDeviceRange still accepts them.
    const long double over = 1.7014117E38L, under = 2.9387359E-39L;
    struct Row {
        std::vector<long double> row;
        std::vector<long double> after;
        Messages messages;
    };
    // Magnitudes that are too small become 0, while those that are too large are reported but
    // kept. Each kind is reported once however many coefficients it hits, overflow first, and a
    // plain 0 is no underflow.
    const Row rows[] = {
        {{1e-40L, 0, 5e-41L, 1}, {0, 0, 0, 1}, {"Doslo k podteceni"}},
        {{1e39L, -1e39L, 1}, {1e39L, -1e39L, 1}, {"Doslo k preteceni"}},
        {{1e-40L, 1e39L}, {0, 1e39L}, {"Doslo k preteceni", "Doslo k podteceni"}},
        {{over, -under}, {over, 0}, {"Doslo k preteceni", "Doslo k podteceni"}},
        {{0, 1.7e38L, 3e-39L}, {0, 1.7e38L, 3e-39L}, {}},
    };
    for (const Row& row : rows) {
        dialogs.clear();
        const int n = static_cast<int>(row.row.size()) - 1;
        for (int k = 0; k <= n; ++k) polynomial.PolynomialCoefficients[n][k] = row.row[k];
        work.PolynomialDegree = n;
        fit().CheckCoefficientRange();
        EXPECT_EQ(dialogs.messages(), row.messages) << n;
        for (int k = 0; k <= n; ++k) EXPECT_EQ(coefficient(n, k), row.after[k]) << n << " " << k;
        // Coefficients out of range only warn; they do not turn the fit into a failed one.
        EXPECT_EQ(work.DataError, 0);
    }
}

TEST_F(PolynomialFitTest, DeviationReportRoundsToThreeDecimalsOnlyForAFileLinearization) {
    struct Row {
        std::string choice;
        char separator;
        long double deviation;  // over a span of 100, so also the percentage
        Messages messages;
    };
    // The number is rounded, not cut: 2.0006 becomes 2.001. A zero is printed without decimals.
    const Row rows[] = {
        {"ze souboru", '.', 0.12345L, {"Max.odchylka v % =0.123"}},
        {"ze souboru", ',', 0.12345L, {"Max.odchylka v % =0,123"}},
        {"ze souboru", '.', 2.0006L, {"Max.odchylka v % =2.001"}},
        {"ze souboru", '.', 0, {"Max.odchylka v % =0"}},
        {"linearizováno", '.', 0.12345L, {}},
        {"nelinearizováno", '.', 0.12345L, {}},
    };
    for (const Row& row : rows) {
        dialogs.clear();
        platform::SetDecimalSeparator(row.separator);
        // Must be set before fit() is called, because the object is built with the choice.
        choice = row.choice;
        work.RangeLow = -50;
        work.RangeHigh = 50;
        work.PolynomialDegree = 3;
        polynomial.MaxDeviation[3] = row.deviation;
        fit().ReportMaxDeviation();
        EXPECT_EQ(dialogs.messages(), row.messages) << row.choice;
        // The percentage is worked out for every row, including those whose choice suppresses the
        // message.
        EXPECT_NEAR(static_cast<double>(polynomial.MaxDeviationPercent[3]), static_cast<double>(row.deviation), 1e-15);
    }
}

TEST_F(PolynomialFitTest, MonotonyReportsEachIntervalThatDoesNotRise) {
    struct Row {
        const char* name;
        std::vector<long double> row;
        long double low, high;
        int pairs;
    };
    // The walk takes the image widened by 0.6 of its width at both ends and cuts it into five
    // steps: 0..10 becomes -6..16 with a step of 22 / 5 = 4.4. For x^2 the values at -6, -1.6 and
    // 2.8 are 36, 2.56 and 7.84, so only the first interval falls.
    const Row rows[] = {
        {"falling", {5, -1}, 0, 10, 5},
        {"rising", {5, 1}, 0, 10, 0},
        {"constant", {5, 0}, 0, 10, 5},
        {"falling only at the low end", {0, 0, 1}, 0, 10, 1},  // y = x^2 from -6 to 16
        {"empty image", {5, -1}, 3, 3, 0},
        // The image is two extended values apart: a fifth of it is lost in
        // rounding, and the walk must still end.
        {"image narrower than the step's rounding", {0, 1}, 1, std::nextafter(1.0L, 2.0L), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialogs.clear();
        // With the identity the image of the range is the range itself, so low and high below are
        // also the ends of the image.
        work.CharacteristicType = kIdentity;
        work.RangeLow = row.low;
        work.RangeHigh = row.high;
        const int d = static_cast<int>(row.row.size()) - 1;
        for (int k = 0; k <= d; ++k) polynomial.PolynomialCoefficients[d][k] = row.row[k];
        fit().CheckPolynomialMonotony(d);
        const Messages messages = dialogs.messages();
        ASSERT_EQ(messages.size(), 2u * row.pairs);
        for (int i = 0; i < row.pairs; ++i) EXPECT_EQ(messages[2 * i], kNotMonotonic);
        EXPECT_NEAR(static_cast<double>(work.FitStep), 0.44 * static_cast<double>(row.high - row.low), 1e-15);
        EXPECT_EQ(work.DataError, 0);
    }
    // The values of the first pair: start of the interval, its value, the slope.
    dialogs.clear();
    // The characteristic is still the identity from the loop. The walk starts at 0 - 0.6 * 10 =
    // -6, where 5 - x gives 11, and the slope is -1.
    work.RangeLow = 0;
    work.RangeHigh = 10;
    polynomial.PolynomialCoefficients[1][0] = 5;
    polynomial.PolynomialCoefficients[1][1] = -1;
    fit().CheckPolynomialMonotony(1);
    ASSERT_GE(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1], "-6  11  -1");
}

TEST_F(PolynomialFitTest, AFallingFileFitGivesFiveMessagePairs) {
    // The file's line maps required values onto measured ones; a table whose
    // measured values fall gives a falling polynomial over a rising image.
    choice = kDeviationReportChoice;
    useFilePoints({{0.5L, 0}, {0.3L, 50}, {0.1L, 100}}, 0, 100, 1);
    // Has to follow useFilePoints, which has just derived C = -0.004 and D = 0.5 from these
    // points. The new line gives the image 0.1..0.5, over which the polynomial 125 - 250 x falls
    // in all five intervals.
    work.FileLineInverse = {0.004L, 0.1L};  // a rising characteristic
    run();
    const Messages messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 11u);
    EXPECT_EQ(messages[0], "Max.odchylka v % =0");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(messages[1 + 2 * i], kNotMonotonic);
    EXPECT_EQ(work.DataError, 0);
    EXPECT_NEAR(static_cast<double>(work.FitStep), 0.44 * 0.4, 1e-15);
}

// --- Modes ---

TEST_F(PolynomialFitTest, ModesOutsideOneToFourDoNothing) {
    for (int mode : {0, 5, 6, -1}) {
        dialogs.clear();
        useFilePoints({{0.1L, 0}, {0.5L, 100}}, 0, 100, 1);
        // The mode, the error flag and the degree are set to values a working run would change, so
        // finding them again shows that the run returned before it touched the work area.
        work.FitMode = mode;
        work.DataError = 1;
        work.PolynomialDegree = 9;
        PolynomialFit f = fit();
        f.RunPolynomialFit();
        EXPECT_EQ(dialogs.messages(), Messages{}) << mode;
        EXPECT_EQ(work.FitState, 1);
        EXPECT_EQ(work.DataError, 1);
        EXPECT_EQ(work.PolynomialDegree, 9);
        EXPECT_EQ(work.FitStep, 1);
        EXPECT_TRUE(rowUntouched(1));
    }
}

TEST_F(PolynomialFitTest, AnAbandonedStartComputesNothing) {
    struct Row {
        int mode;
        int stateAfter;
    };
    // State 3 stands for the abandoned start. Modes 1 to 3 close it with state 5, while mode 4
    // leaves the 3 in place.
    for (const Row row : {Row{1, 5}, Row{2, 5}, Row{3, 5}, Row{4, 3}}) {
        dialogs.clear();
        useFilePoints({{0.1L, 0}, {0.5L, 100}}, 0, 100, 1);
        work.FitState = 3;
        work.FitMode = row.mode;
        // Set on purpose: unlike an unknown mode, an abandoned start still clears the flag of an
        // earlier run.
        work.DataError = 1;
        run();
        EXPECT_EQ(dialogs.messages(), Messages{}) << row.mode;
        EXPECT_EQ(work.FitState, row.stateAfter) << row.mode;
        EXPECT_EQ(work.DataError, 0);
        EXPECT_EQ(work.RequestedDegree, 1);
        EXPECT_TRUE(rowUntouched(1));
    }
}

TEST_F(PolynomialFitTest, SearchModesFitEveryDegreeFromOneSetOfSums) {
    struct Row {
        int mode;
        int degreeAfter;
    };
    // Degree 3 deviates least of 0..4 (least squares do not minimise the largest deviation).
    for (const Row row : {Row{2, 3}, Row{3, 4}, Row{4, 4}}) {
        SCOPED_TRACE(row.mode);
        dialogs.clear();
        for (auto& r : polynomial.PolynomialCoefficients) r.fill(kSentinel);
        useCharacteristic(kTypeK, 0, 500, 4);
        work.FitMode = row.mode;
        run();
        EXPECT_EQ(work.DataError, 0);
        EXPECT_EQ(work.FitState, 5);
        EXPECT_EQ(work.RequestedDegree, 5);  // the search's counter, one past the last degree
        EXPECT_EQ(work.PolynomialDegree, row.degreeAfter);
        // Degree 0 can be checked by hand: the samples 0, 5, ..., 505 have the mean 252.5, the
        // ends lie 252.5 away, and that is 50.5 % of the span 500.
        const auto& percent = polynomial.MaxDeviationPercent;
        for (int d = 0; d <= 4; ++d)
            EXPECT_NEAR(static_cast<double>(percent[d] / kTypeKPercent[d]), 1.0, 1e-9) << d;
        EXPECT_TRUE(rowUntouched(5));
        Messages expected;
        // The spacing before the equals sign differs between the modes, so the text also shows
        // which mode reported. Modes 2 and 4 name the least deviation, mode 3 lists one line per
        // degree.
        if (row.mode == 2) expected = {"Max.odchylka v %      = " + platform::FloatToStrGeneral(percent[3], 15)};
        if (row.mode == 4) expected = {"Max.odchylka v % = " + platform::FloatToStrGeneral(percent[3], 15)};
        if (row.mode == 3)
            for (int d = 0; d <= 4; ++d)
                expected.push_back("Max.odchylka v %         = " + platform::FloatToStrGeneral(percent[d], 15));
        EXPECT_EQ(dialogs.messages(), expected);
    }
}

TEST_F(PolynomialFitTest, ASearchStopsAtTheFirstDegreeWithoutASolution) {
    useFilePoints({{0.1L, 0}, {0.3L, 50}, {0.5L, 100}}, 0, 100, 4);
    work.FitMode = 3;
    run();
    // The deviations of degrees 0 to 2 are not listed, although those degrees were fitted: the
    // failure at degree 3 ends the search before its report.
    EXPECT_EQ(dialogs.messages(), Messages{kDataError});
    EXPECT_EQ(work.DataError, 1);
    EXPECT_EQ(work.FitState, 5);
    EXPECT_EQ(work.RequestedDegree, 3);  // three points carry degrees 0..2 only
    EXPECT_FALSE(rowUntouched(2));
    EXPECT_TRUE(rowUntouched(3));
    EXPECT_TRUE(rowUntouched(4));
}

TEST_F(PolynomialFitTest, ChoosingADegree) {
    work.CharacteristicType = kIdentity;
    // The span of 100 makes each deviation equal to its percentage, so the messages show the
    // table's numbers directly.
    work.RangeLow = 0;
    work.RangeHigh = 100;
    work.PolynomialDegree = 3;
    polynomial.MaxDeviation = {};
    polynomial.MaxDeviation[0] = 3;
    polynomial.MaxDeviation[1] = 1;
    polynomial.MaxDeviation[2] = 2;
    polynomial.MaxDeviation[3] = 2;
    auto& c = polynomial.PolynomialCoefficients;
    c[0] = {}; c[0][1] = 1;              // only column 0 belongs to degree 0
    c[1] = {}; c[1][0] = 1e-40L; c[1][1] = 1;  // out of the transducer's range
    c[2] = {}; c[2][1] = 1;
    c[3] = {}; c[3][1] = 1;

    // Mode 2 passes over the unrepresentable degree 1; of the equal 2 and 3 the first wins.
    fit().ChooseRepresentableDegree();
    EXPECT_EQ(dialogs.messages(), Messages{"Max.odchylka v %      = 2"});
    EXPECT_EQ(work.PolynomialDegree, 2);

    // Mode 4 takes the least deviation whatever the coefficients; the degree stays.
    dialogs.clear();
    // Mode 2 has just lowered the degree to 2. Setting it back to 3 includes all four degrees
    // again and lets the last check show that mode 4 does not change it.
    work.PolynomialDegree = 3;
    fit().ChooseLeastDeviation();
    EXPECT_EQ(dialogs.messages(), Messages{"Max.odchylka v % = 1"});
    EXPECT_EQ(work.PolynomialDegree, 3);

    struct Row {
        std::vector<long double> row;
        bool out;
    };
    // The sign does not matter and the limits themselves are still representable; 1.7014118E38 is
    // just above. A 0 is accepted although it is smaller than the lower limit, and one bad
    // coefficient is enough to refuse the row.
    const Row rows[] = {
        {{0, 0}, false},           {{1.7014117E38L, 1}, false}, {{1.7014118E38L, 1}, true},
        {{2.9387359E-39L}, false}, {{-1e-39L, 1}, true},        {{1, -1e39L}, true},
    };
    for (const Row& row : rows) {
        const int d = static_cast<int>(row.row.size()) - 1;
        for (int k = 0; k <= d; ++k) c[d][k] = row.row[k];
        EXPECT_EQ(fit().RowOutOfDeviceRange(d), row.out) << static_cast<double>(row.row[0]);
    }
}

}  // namespace
}  // namespace kr3::lin
