// The cubic spline fit: accuracy against the characteristics, the parameter
// check, the square-root grid, the evaluation outside the knots, the failures
// that must not divide by zero, and the FitMode dispatcher.

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "lin_fixtures.h"
#include "linearization/characteristics.h"
#include "linearization/spline_backup.h"
#include "linearization/spline_fit.h"
#include "support/scripted_dialogs.h"

namespace kr3::lin {
namespace {

using platform::ScriptedDialogs;
using test::TempFolder;

// Each test here drives the fit from the outside. The fixture holds the work area, the tables, the
// scripted dialogs and the backup path; prepare() writes the request into the work area, run()
// hands the four to RunSplineFit, and the test then reads the outcome from DataError, the interval
// count, the coefficient tables and the recorded messages. Most cases depend on that order, since
// run() takes its range, mode and curve codes from whatever the work area holds at the time.
// Failure cases fill the tables with a sentinel first, so that a table touched by a refused fit
// shows.
constexpr long double kSentinel = -12345.678L;
// Taken from the compiler's own long double, so the slope tolerance built on it follows the width
// that type has on the platform.
constexpr long double kExtendedEps = std::numeric_limits<long double>::epsilon();

class SplineFit : public ::testing::Test {
protected:
    TempFolder folder;
    LinearizationWorkArea work;
    SplineTables tables;
    ScriptedDialogs dialogs;
    // Must stay below folder: members are initialised in the order of their declaration, and this
    // initialiser calls folder.file().
    std::string backup = folder.file("uschova.spl");

    // As the configuration write prepares a fit.
    void prepare(int fitCurve, int characteristic, long double low, long double high) {
        work.SwapAxes = false;
        work.FitMode = 1;
        // The fit runs in state 2. In state 3, which FitMode 5 leaves behind, a run returns with
        // the tables as they were.
        work.FitState = 2;
        // The two codes are independent. The fit curve type decides the limits and the end-slope
        // offsets, while the characteristic is the function evaluated at the knots; tests pair
        // different codes to examine one without the other.
        work.FitCurveType = fitCurve;
        work.CharacteristicType = static_cast<uint8_t>(characteristic);
        work.RangeLow = low;
        work.RangeHigh = high;
    }
    void run() { RunSplineFit(work, tables, dialogs, backup); }
    void fillSentinels() { test::FillSplineTables(tables, kSentinel); }
    bool tablesHoldSentinels() const { return test::SplineTablesHold(tables, kSentinel); }
};

TEST_F(SplineFit, IdentityGivesStraightPiecesToExtendedPrecision) {
    prepare(kIdentityCurve, kIdentityCurve, -50, 150);
    run();
    ASSERT_EQ(work.DataError, 0);
    EXPECT_EQ(tables.SplineIntervalCount, kSplineIntervals);
    EXPECT_TRUE(dialogs.messages().empty());
    for (int i = 0; i < kSplineIntervals; ++i) {
        // Twenty equal pieces over -50..150 are 10 wide, so piece 3 has to start at -50 + 30 =
        // -20.
        EXPECT_NEAR(static_cast<double>(tables.SplineA[i] - (-50 + 10 * i)), 0.0, 1e-16) << i;
        // For a straight line the slope is 1 and the higher coefficients vanish. The slope is
        // therefore judged in units of epsilon around 1, while C and D need absolute bounds
        // because their exact value is 0.
        EXPECT_LE(std::fabs(tables.SplineB[i] - 1), 16 * kExtendedEps) << i;
        EXPECT_LE(std::fabs(tables.SplineC[i]), 1e-17L) << i;
        EXPECT_LE(std::fabs(tables.SplineD[i]), 1e-18L) << i;
    }
    EXPECT_LE(tables.Fit.SplineMaxDeviation, 1e-15L);
}

struct AccuracyCase {
    const char* name;
    int curve;
    long double low, high;
    long double bound;  // in degrees
};

// The spline inverts the characteristic: evaluated at the characteristic's value
// of each walk point it must give back the temperature.
class SplineAccuracy : public SplineFit, public ::testing::WithParamInterface<AccuracyCase> {};

TEST_P(SplineAccuracy, PiecesGiveBackTheTemperature) {
    const AccuracyCase& c = GetParam();
    prepare(c.curve, c.curve, c.low, c.high);
    run();
    ASSERT_EQ(work.DataError, 0);
    ASSERT_EQ(tables.SplineIntervalCount, kSplineIntervals);
    long double worst = 0;
    int points = 0;
    // Walks by repeated addition of FitStep, the way the fit's figure is reproduced exactly:
    // computing low + n * step would round differently at some points and could break the equality
    // with SplineMaxDeviation below.
    for (long double t = c.low; !(t > c.high); t += work.FitStep, ++points) {
        const long double x = *SensorValue(c.curve, t);
        worst = std::max(worst, std::fabs(EvaluateSpline(tables, kSplineIntervals, x) - t));
    }
    // A step of a nine-hundredth of the range gives 901 points with both ends counted. Rounding
    // gathered over the additions may carry the last one just past the upper end, which leaves
    // 900.
    EXPECT_TRUE(points == 900 || points == 901) << points;
    EXPECT_EQ(worst, tables.Fit.SplineMaxDeviation);
    EXPECT_LT(worst, c.bound);
    EXPECT_GT(tables.Fit.SplineRmsDeviation, 0);
    // A root mean square cannot exceed the largest of the deviations it is formed from.
    EXPECT_LE(tables.Fit.SplineRmsDeviation, worst);
    // The percentage refers to the width of the range: a deviation of 0.01 over 0..500 is 0.01 /
    // 500 * 100 = 0.002 %.
    EXPECT_NEAR(static_cast<double>(tables.Fit.SplineMaxDeviationPercent),
                static_cast<double>(worst / (c.high - c.low) * 100), 1e-12);
    std::cout << c.name << " SplineMaxDeviation = " << std::setprecision(9) << static_cast<double>(tables.Fit.SplineMaxDeviation) << '\n';
}

// A range added here has to pass the fit's own limit check, otherwise the test stops at DataError
// before any accuracy is measured.
const AccuracyCase kAccuracyCases[] = {
    {"ThermocoupleK0to500", 1, 0, 500, 0.01L},
    {"Pt100Minus200to850", 9, -200, 850, 0.01L},
};
// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Characteristics, SplineAccuracy, ::testing::ValuesIn(kAccuracyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ParameterCase {
    const char* name;
    int curve;
    long double low, high;
    std::vector<std::string> messages;
};

class SplineParameters : public SplineFit, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(SplineParameters, RefusedRangeChangesNoTable) {
    const ParameterCase& c = GetParam();
    prepare(c.curve, c.curve, c.low, c.high);
    fillSentinels();
    // Cleared first, so that the 1 expected afterwards comes from this run.
    work.DataError = 0;
    run();
    EXPECT_EQ(dialogs.messages(), c.messages);
    EXPECT_EQ(work.DataError, 1);
    EXPECT_EQ(tables.SplineIntervalCount, 0);
    EXPECT_TRUE(tablesHoldSentinels());
    EXPECT_FALSE(std::filesystem::exists(backup));
}

// Messages are listed in the order shown: the parameter message, the lower limit, the upper limit,
// then the general failure. One finding does not end the check, hence the cases with three
// messages. In StepLostInTheEnds the ends differ, but near 1e12 neighbouring values of a 64-bit
// mantissa lie about 6e-8 apart, while a nine-hundredth of 1e-6 is about 1e-9; adding such a step
// would leave the argument where it was and the walk would not advance.
const ParameterCase kParameterCases[] = {
    {"TypeBBelowItsLowerLimit", 7, 50, 1000, {"Prekrocena dolni mez", kSplineFitFailedMessage}},
    {"PastBothLimits", 1, -300, 1500, {"Prekrocena dolni mez", "Prekrocena horni mez", kSplineFitFailedMessage}},
    {"EmptyRange", 16, 20, 20, {kSplineParameterMessage, kSplineFitFailedMessage}},
    {"EmptyRangeAndPastLimit", 2, 500, 500, {kSplineParameterMessage, "Prekrocena horni mez", kSplineFitFailedMessage}},
    {"InfiniteEnd", 16, 0, std::numeric_limits<long double>::infinity(),
     {kSplineParameterMessage, kSplineFitFailedMessage}},
    {"StepLostInTheEnds", 16, 1e12L, 1e12L + 1e-6L, {kSplineParameterMessage, kSplineFitFailedMessage}},
    {"EmptyRangeOfCurveWithoutLimits", 14, 1e6L, 1e6L, {kSplineParameterMessage, kSplineFitFailedMessage}},
};
INSTANTIATE_TEST_SUITE_P(Cases, SplineParameters, ::testing::ValuesIn(kParameterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplineFit, CurvesWithoutLimitsFitAnyRange) {
    for (int curve : {kFileLineCurve, kSquareRootCurve, kIdentityCurve}) {
        // The characteristic stays the identity for each curve, because it can be evaluated at
        // -5000 as well; the outcome then turns on the fit curve type alone.
        prepare(curve, kIdentityCurve, -5000, 5000);
        run();
        EXPECT_EQ(work.DataError, 0) << curve;
        dialogs.clear();
    }
}

TEST_F(SplineFit, SquareRootGridAndStraightFirstPiece) {
    // Percentages of the range, crowded towards 0 where the square root is steepest. Over 0..200
    // each is doubled, so 0.14 becomes the knot 0.28.
    const long double grid[] = {0,  0.1L, 0.14L, 0.25L, 0.5L, 1,  2,  4,  7,  10, 12,
                                16, 20,   25,    30,    40,   50, 60, 70, 80, 100};
    for (bool straight : {false, true}) {
        prepare(kSquareRootCurve, kSquareRootCurve, 0, 200);
        dialogs.answerConfirm(straight);
        // Drops the events recorded in the previous pass, so that exactly one question is counted
        // for this one.
        dialogs.clear();
        run();
        ASSERT_EQ(work.DataError, 0);
        ASSERT_EQ(dialogs.events().size(), 1u);
        EXPECT_EQ(dialogs.events()[0].kind, ScriptedDialogs::Kind::Confirmation);
        EXPECT_EQ(dialogs.events()[0].text, kSquareRootQuestion);
        for (int i = 0; i <= kSplineIntervals; ++i) {
            EXPECT_NEAR(static_cast<double>(tables.Fit.KnotValues[i]), static_cast<double>(grid[i] * 2), 1e-15) << i;
            // Argument and result pass through the work area, so the argument has to be set before
            // each evaluation. The comparison is exact because a knot is the characteristic's
            // value itself.
            work.CharacteristicArgument = tables.Fit.KnotValues[i];
            Characteristics(work, tables, dialogs, backup).EvaluateCharacteristic();
            EXPECT_EQ(tables.SplineKnots[i], work.CharacteristicResult) << i;
        }
        // Coefficients apply to the distance from the piece's own first knot, so the piece ends at
        // h0 and not at the second knot's absolute value.
        const long double h0 = tables.SplineKnots[1] - tables.SplineKnots[0];
        const long double endOfFirst = tables.SplineA[0] + tables.SplineB[0] * h0 + tables.SplineC[0] * h0 * h0 +
                                       tables.SplineD[0] * h0 * h0 * h0;
        // Either way the first piece meets the second at the second knot.
        EXPECT_NEAR(static_cast<double>(endOfFirst), static_cast<double>(tables.SplineA[1]), 1e-12);
        // The line starts at temperature 0, the lower end of the range, and reaches the second
        // knot's 0.2 through B alone.
        if (straight) {
            EXPECT_EQ(tables.SplineC[0], 0);
            EXPECT_EQ(tables.SplineD[0], 0);
            EXPECT_EQ(tables.SplineA[0], 0);
        } else {
            EXPECT_NE(tables.SplineC[0], 0);
        }
    }
}

// The end slopes are one-sided differences of the characteristic, their second
// point stepped in from each end by an offset of the curve type. The square
// root is steep at its start, so every offset gives a slope of its own.
TEST_F(SplineFit, EndSlopesStepInByTheCurveTypesOffset) {
    // The square root's offsets are shares of the range 0..100, a ten-thousandth (0.01) at the
    // start and a thousandth (0.1) at the end. The other rows hold fixed amounts that do not
    // depend on the range.
    const struct {
        int curve;
        long double startOffset, endOffset;
    } rows[] = {
        {kBackupSplineCurve, 0.00001L, 0.00001L},
        {kFileLineCurve, 0.00001L, 0.00001L},
        {1, 1, 1},
        {kIdentityCurve, 1, 1},
        {kSquareRootCurve, 100.0L / 10000, 100.0L / 1000},
    };
    for (const auto& r : rows) {
        prepare(r.curve, kSquareRootCurve, 0, 100);
        dialogs.answerConfirm(false);
        run();
        ASSERT_EQ(work.DataError, 0) << r.curve;
        const auto value = [&](long double t) {
            work.CharacteristicArgument = t;
            Characteristics(work, tables, dialogs, backup).EvaluateCharacteristic();
            return work.CharacteristicResult;
        };
        // Rounded first and subtracted from 100 again below, since 100 - (100 - 0.00001) is not
        // exactly 0.00001 and the slopes are compared for equality.
        const long double inner = 100 - r.endOffset;
        // The slope is argument over value, the reciprocal of the characteristic's own, because
        // the spline maps values back to arguments.
        EXPECT_EQ(tables.Fit.StartSlope, r.startOffset / (value(r.startOffset) - value(0))) << r.curve;
        EXPECT_EQ(tables.Fit.EndSlope, (100 - inner) / (value(100) - value(inner))) << r.curve;
    }
}

TEST_F(SplineFit, EvaluateOutsideTheKnotsUsesTheEndPieces) {
    for (int i = 0; i <= kSplineIntervals; ++i) tables.SplineKnots[i] = i;
    for (int i = 0; i < kSplineIntervals; ++i) {
        // The pieces deliberately do not join, so a wrong choice of piece changes the result: at x
        // = 1 piece 0 would give 1, piece 1 gives 100.
        tables.SplineA[i] = 100 * i;
        tables.SplineB[i] = i + 1;
        tables.SplineC[i] = 0;
        tables.SplineD[i] = 0;
    }
    // An inner knot belongs to the piece that starts there, while the last knot, 20, still belongs
    // to piece 19. Outside the knots the end pieces are extended: x = 25 gives 1900 + 20 * (25 -
    // 19) = 2020, and x = -3 gives 0 + 1 * (-3) = -3.
    const struct {
        long double x;
        int piece;
        long double value;
    } rows[] = {{-3, 0, -3}, {0, 0, 0}, {0.5L, 0, 0.5L}, {1, 1, 100}, {19.5L, 19, 1900 + 0.5L * 20},
                {20, 19, 1900 + 20}, {25, 19, 1900 + 6 * 20}};
    for (const auto& r : rows) {
        EXPECT_EQ(FindSplineInterval(tables.SplineKnots, kSplineIntervals, r.x), r.piece) << static_cast<double>(r.x);
        EXPECT_EQ(EvaluateSpline(tables, kSplineIntervals, r.x), r.value) << static_cast<double>(r.x);
    }
}

TEST_F(SplineFit, SwappedAxesFitTheCharacteristicItself) {
    prepare(1, 1, 0, 500);
    work.SwapAxes = true;
    run();
    ASSERT_EQ(work.DataError, 0);
    // With the axes swapped the knots are temperatures and A holds the sensor's values. Pieces are
    // 500 / 20 = 25 degrees wide, so knot 4 lies at 100.
    EXPECT_EQ(tables.SplineKnots[4], 100);
    EXPECT_EQ(tables.SplineA[4], *SensorValue(1, 100));
    EXPECT_EQ(tables.Fit.DeviationBaseHigh, *SensorValue(1, 500));
    // The lower end moved down by a fifth of the range: 0 - 500 / 5 = -100.
    EXPECT_EQ(work.BackupRangeLow, -100);
    // 333 falls inside the piece from 325 to 350, away from the knots, where the spline really has
    // to interpolate.
    EXPECT_NEAR(static_cast<double>(EvaluateSpline(tables, kSplineIntervals, 333)),
                static_cast<double>(*SensorValue(1, 333)), 1e-7);
    EXPECT_LT(tables.Fit.SplineMaxDeviation, 1e-7L);  // volts
}

TEST_F(SplineFit, EarlierDataErrorDoesNotFailAGoodFit) {
    prepare(1, 1, 0, 500);
    // The fit has to reset an error left by an earlier step and judge its own work, or good tables
    // would be reported as failed.
    work.DataError = 1;
    run();
    EXPECT_EQ(work.DataError, 0);
    EXPECT_EQ(tables.SplineIntervalCount, kSplineIntervals);
    EXPECT_TRUE(dialogs.messages().empty());
}

// The 7 is neither the 0 of unused tables nor the 20 that a successful fit writes, so a failing
// run that reset or rewrote the count would be noticed.
TEST_F(SplineFit, FailureKeepsTheCountOfTheLastGoodFit) {
    prepare(1, 1, 0, 500);
    run();
    ASSERT_EQ(tables.SplineIntervalCount, kSplineIntervals);
    tables.SplineIntervalCount = 7;  // as a backup read of another count would leave it
    prepare(1, 99, 0, 500);
    run();
    EXPECT_EQ(work.DataError, 1);
    EXPECT_EQ(tables.SplineIntervalCount, 7);
}

// Characteristics that would make the construction divide by zero or pick the
// wrong piece: the fit stops before it, with one message and the failure.
struct DegenerateCase {
    const char* name;
    int characteristic;
    long double lineSlope;  // FileLineInverse.C for code 14
    std::vector<std::string> messages;
};

class SplineDegenerate : public SplineFit, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(SplineDegenerate, FailsBeforeDividingByZero) {
    const DegenerateCase& c = GetParam();
    prepare(kIdentityCurve, c.characteristic, 0, 100);
    work.FileLineInverse = {c.lineSlope, 3};
    fillSentinels();
    run();
    EXPECT_EQ(dialogs.messages(), c.messages);
    EXPECT_EQ(work.DataError, 1);
    EXPECT_EQ(tables.SplineIntervalCount, 0);
    EXPECT_TRUE(tablesHoldSentinels());
}

// The unknown code gives its message once, because the fit stops at the first evaluation that
// fails instead of going on to the next knot. A slope of 0 puts the same value on each knot, which
// makes the piece lengths 0; a negative slope makes the knots descend, and the search for a piece
// relies on rising ones.
const DegenerateCase kDegenerateCases[] = {
    {"UnknownCharacteristicStopsAtItsFirstMessage", 99, 0,
     {"Dany prubeh neni v programu jeste zadan", kSplineFitFailedMessage}},
    {"ConstantCharacteristic", kFileLineCurve, 0, {kSplineKnotsNotRisingMessage, kSplineFitFailedMessage}},
    {"FallingCharacteristic", kFileLineCurve, -0.5L, {kSplineKnotsNotRisingMessage, kSplineFitFailedMessage}},
};
INSTANTIATE_TEST_SUITE_P(Cases, SplineDegenerate, ::testing::ValuesIn(kDegenerateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A backup spline that is flat between 0 and 1 but rises through every knot of
// the range 0..40: the start slope's two points coincide.
TEST_F(SplineFit, EqualEndSlopePointsFailTheFit) {
    SplineBackupContent flatStart;
    flatStart.IntervalCount = kSplineIntervals;
    for (int i = 0; i <= kSplineIntervals; ++i) flatStart.Knots[i] = 2 * i;
    flatStart.C[0] = -1;  // dx^3 - dx^2: 0 at 0 and at 1, 4 at 2
    flatStart.D[0] = 1;
    for (int i = 1; i < kSplineIntervals; ++i) {
        flatStart.A[i] = 4 * i;
        flatStart.B[i] = 2;
    }
    ASSERT_EQ(WriteSplineBackup(backup, flatStart), 0);
    // The identity's fit curve type steps in by 1, so the start slope compares S(0) with S(1),
    // both 0, and its divisor vanishes. The fit's knots lie 2 apart and read 0, 4, 8 and so on, so
    // the test for rising knots passes and the slope check is the one that must catch this.
    prepare(kIdentityCurve, kBackupSplineCurve, 0, 40);
    fillSentinels();
    run();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{kSplineSlopeMessage, kSplineFitFailedMessage}));
    EXPECT_EQ(work.DataError, 1);
    EXPECT_EQ(tables.SplineIntervalCount, 0);
    EXPECT_TRUE(tablesHoldSentinels());
}

// The characteristic of code 13 loads its file's coefficients on every
// evaluation; the fit's own tables must come out of the fit all the same.
TEST_F(SplineFit, BackupCharacteristicLeavesTheFitsTablesAlone) {
    SplineBackupContent quadratic;  // S(x) = 2x + 0.001x^2 on the knots 0, 5, ..., 100
    quadratic.IntervalCount = kSplineIntervals;
    for (int i = 0; i <= kSplineIntervals; ++i) quadratic.Knots[i] = 5 * i;
    for (int i = 0; i < kSplineIntervals; ++i) {
        const long double x = 5 * i;
        // Each piece is the quadratic expanded around its own first knot: value, first derivative
        // and half the second derivative. Piece 10 starts at x = 50 with A = 100 + 2.5 = 102.5 and
        // B = 2.1.
        quadratic.A[i] = 2 * x + 0.001L * x * x;
        quadratic.B[i] = 2 + 0.002L * x;
        quadratic.C[i] = 0.001L;
    }
    ASSERT_EQ(WriteSplineBackup(backup, quadratic), 0);
    prepare(kIdentityCurve, kBackupSplineCurve, 0, 100);
    tables.SplineIntervalCount = 0;
    run();
    ASSERT_EQ(work.DataError, 0);
    EXPECT_TRUE(dialogs.messages().empty());
    // A holds the temperatures of the fit's knots. Had the file's coefficients landed in the same
    // arrays, A[1] would be 10.025 instead of 5.
    for (int i = 0; i < kSplineIntervals; ++i) EXPECT_EQ(tables.SplineA[i], tables.Fit.KnotValues[i]) << i;
    // The file's spline at the upper end: 2 * 100 + 0.001 * 100 * 100 = 210.
    EXPECT_NEAR(static_cast<double>(tables.SplineKnots[20]), 210.0, 1e-15);
    EXPECT_LT(tables.Fit.SplineMaxDeviation, 1e-3L);
    EXPECT_EQ(tables.BackupKnots, quadratic.Knots);
}

TEST_F(SplineFit, CoefficientRangeFlagsOnceAndClearsUnderflows) {
    SplineFitter fitter(work, tables, dialogs, backup);
    // An underflow is replaced by 0, whereas an overflow is reported and keeps its value. An exact
    // 0 counts as representable, the sign plays no part, and each kind is reported once however
    // many pieces it affects, overflow first.
    const struct {
        const char* name;
        std::vector<std::pair<int, long double>> b;  // piece, value of SplineB
        std::vector<std::string> messages;
    } rows[] = {
        {"ExactZeroPasses", {{0, 0.0L}}, {}},
        {"SeveralTinyOnce", {{1, 1e-40L}, {2, -1e-40L}, {7, 2.9387359e-39L}}, {kUnderflowMessage}},
        {"HugeOnceAndKept", {{3, 1.7014117e38L}, {4, -1e39L}}, {kOverflowMessage}},
        {"Both", {{3, 1e39L}, {4, 1e-45L}}, {kOverflowMessage, kUnderflowMessage}},
    };
    for (const auto& r : rows) {
        // A 1 in each entry is within range, so the messages can come from nothing but the values
        // placed in B next.
        for (auto* t : {&tables.SplineA, &tables.SplineB, &tables.SplineC, &tables.SplineD}) t->fill(1);
        for (const auto& [i, v] : r.b) tables.SplineB[i] = v;
        dialogs.clear();
        fitter.CheckCoefficientRange();
        EXPECT_EQ(dialogs.messages(), r.messages) << r.name;
        for (const auto& [i, v] : r.b) {
            const bool tiny = v != 0 && std::fabs(v) <= kDeviceFloatMin;
            EXPECT_EQ(tables.SplineB[i], tiny ? 0 : v) << r.name << " piece " << i;
        }
    }
}

TEST_F(SplineFit, ModesOtherThanTheFitChangeNothingAndFiveAborts) {
    prepare(1, 1, 0, 500);
    fillSentinels();
    for (int mode : {0, 6, 100, -1}) {
        work.FitMode = mode;
        run();
        EXPECT_TRUE(tablesHoldSentinels()) << mode;
        EXPECT_EQ(work.FitState, 2);
    }
    work.FitMode = 5;
    run();
    EXPECT_EQ(work.FitState, 3);
    work.FitMode = 1;
    work.DataError = 1;
    run();
    EXPECT_TRUE(tablesHoldSentinels());
    EXPECT_EQ(tables.SplineIntervalCount, 0);
    EXPECT_TRUE(dialogs.messages().empty());
    // The test changes nothing but FitState between the two runs, so the second one's success
    // shows that state 3 held the first back and not the DataError set above.
    work.FitState = 2;
    run();
    EXPECT_EQ(tables.SplineIntervalCount, kSplineIntervals);
}

}  // namespace
}  // namespace kr3::lin
