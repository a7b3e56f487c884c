// The interval-count searches (FitMode 2..4), the row test against the
// transducer's float range and the switched-off injectivity test.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lin_fixtures.h"
#include "linearization/spline_fit.h"
#include "platform/number_text.h"
#include "platform/scripted_dialogs.h"

namespace kr3::lin {
namespace {

using platform::FloatToStrGeneral;
using platform::ScriptedDialogs;
using test::TempFolder;

// Runs the fit once for each interval count from the minimum to kSplineIntervals and checks both
// the rows this leaves in SearchRows and the choice made from them. The early tests go through
// prepare() and run(), with the mode deciding whether the best row is reported, copied into the
// working tables or neither. reportOf() and leastPercent() work out the expected messages and
// choice from the finished rows, so they are meaningful after the search has filled in the
// percentages. The later tests skip the search: they write rows or coefficients by hand and call
// SplineFitter's methods directly on the shared tables.
class SplineSearch : public ::testing::Test {
protected:
    TempFolder folder;
    LinearizationWorkArea work;
    SplineTables tables;
    ScriptedDialogs dialogs;
    std::string backup = folder.file("uschova.spl");

    void prepare(int mode, int curve = 1, long double low = 0, long double high = 500) {
        work.SwapAxes = false;
        work.FitMode = mode;
        work.FitState = 2;
        work.FitCurveType = curve;
        // One code serves as fit curve and characteristic here, so the limits checked belong to
        // the function that is evaluated.
        work.CharacteristicType = static_cast<uint8_t>(curve);
        work.RangeLow = low;
        work.RangeHigh = high;
    }
    void run() { RunSplineFit(work, tables, dialogs, backup); }
    std::vector<std::string> reportOf(int k) const {
        const SplineSearchRow& row = tables.SearchRows[k];
        // The report is three separate messages in this order, and the padding inside the labels
        // is part of the comparison.
        return {"Max.odchylka             = " + FloatToStrGeneral(row.MaxDeviation, 15),
                "Max.odchylka v %         = " + FloatToStrGeneral(row.MaxDeviationPercent, 15),
                "Stupen abs.kompatibility = " + FloatToStrGeneral(row.RmsDeviation, 15)};
    }
    int leastPercent() const {
        int best = kMinSearchIntervals;
        // The strict comparison keeps the smaller count when two rows are equal, the same rule the
        // program's choice follows.
        for (int k = kMinSearchIntervals; k <= kSplineIntervals; ++k)
            if (tables.SearchRows[k].MaxDeviationPercent < tables.SearchRows[best].MaxDeviationPercent) best = k;
        return best;
    }
};

TEST_F(SplineSearch, EveryCountGetsItsOwnRowAndTheLeastDeviationIsReported) {
    prepare(4);
    run();
    ASSERT_EQ(work.DataError, 0);
    // Mode 4 reports its choice but leaves the working count alone, in contrast to mode 2.
    EXPECT_EQ(tables.SplineIntervalCount, 0);
    const long double x500 = *SensorValue(1, 500);
    for (int k = kMinSearchIntervals; k <= kSplineIntervals; ++k) {
        const SplineSearchRow& row = tables.SearchRows[k];
        EXPECT_EQ(row.Knots[0], *SensorValue(1, 0)) << k;
        EXPECT_EQ(row.Knots[k], x500) << k;
        // Row k divides the range into k equal parts, so with k = 4 the second knot is the
        // sensor's value at 125.
        EXPECT_EQ(row.Knots[1], *SensorValue(1, 500.0L / k)) << k;
        // Row k uses the knots 0..k, and the entry after them must still be 0. The full row has no
        // such entry, hence the condition.
        if (k < kSplineIntervals) {
            EXPECT_EQ(row.Knots[k + 1], 0) << k;
        }
        EXPECT_EQ(row.A[0], 0) << k;
        EXPECT_GT(row.MaxDeviation, 0) << k;
        EXPECT_EQ(row.MaxDeviationPercent, row.MaxDeviation / 500 * 100) << k;
        // The row's pieces give back the temperature within its own figure.
        SplineTables one;
        // EvaluateSpline reads from a SplineTables, so the row is copied into a fresh one; its
        // count stays unset and k is passed instead.
        one.SplineKnots = row.Knots, one.SplineA = row.A, one.SplineB = row.B, one.SplineC = row.C, one.SplineD = row.D;
        EXPECT_LE(std::fabs(EvaluateSpline(one, k, *SensorValue(1, 250)) - 250), row.MaxDeviation) << k;
    }
    EXPECT_LT(tables.SearchRows[20].MaxDeviation, tables.SearchRows[3].MaxDeviation);
    EXPECT_EQ(dialogs.messages(), reportOf(leastPercent()));

    // Row 20 is the plain fit's result.
    SplineTables plain;
    prepare(1);
    // Fits into tables of its own, so that the search's rows survive for the comparison.
    RunSplineFit(work, plain, dialogs, backup);
    EXPECT_EQ(plain.SplineB, tables.SearchRows[20].B);
    EXPECT_EQ(plain.Fit.SplineMaxDeviation, tables.SearchRows[20].MaxDeviation);
}

TEST_F(SplineSearch, ModeTwoHandsOverTheChosenRowWithItsCount) {
    prepare(2);
    run();
    ASSERT_EQ(work.DataError, 0);
    const int best = leastPercent();
    EXPECT_EQ(tables.SplineIntervalCount, best);
    EXPECT_EQ(tables.SplineKnots, tables.SearchRows[best].Knots);
    EXPECT_EQ(tables.SplineA, tables.SearchRows[best].A);
    EXPECT_EQ(tables.SplineD, tables.SearchRows[best].D);
    EXPECT_EQ(dialogs.messages(), reportOf(best));
}

TEST_F(SplineSearch, ModeThreeComputesThePercentagesSilently) {
    prepare(3);
    // Set beforehand, so that finding 20 again shows that mode 3 leaves the count as it was.
    tables.SplineIntervalCount = 20;
    run();
    ASSERT_EQ(work.DataError, 0);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(tables.SplineIntervalCount, 20);
    for (int k = kMinSearchIntervals; k <= kSplineIntervals; ++k)
        EXPECT_EQ(tables.SearchRows[k].MaxDeviationPercent, tables.SearchRows[k].MaxDeviation / 500 * 100) << k;
}

TEST_F(SplineSearch, FailuresStopTheSearchWithoutAChoice) {
    // The messages appear once and not once per count, because the search ends with the first
    // count that fails.
    prepare(4, 1, 0, 2000);  // past type K's upper limit
    run();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Prekrocena horni mez", kSplineFitFailedMessage}));
    EXPECT_EQ(work.DataError, 1);
    dialogs.clear();
    prepare(2);
    // State 3 keeps the search from starting. Row 5 is still empty afterwards, so neither this run
    // nor the failed one before it got that far.
    work.FitState = 3;
    run();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(tables.SearchRows[5].MaxDeviation, 0);
}

// Choices straight from prepared rows: ties keep the smaller count, and the
// representable choice passes over rows the transducer cannot store.
TEST_F(SplineSearch, ChoicesBreakTiesTowardsFewerIntervals) {
    SplineFitter fitter(work, tables, dialogs, backup);
    tables.Fit.DeviationBaseLow = 0;
    // A base of 0..50 makes the percentage twice the deviation: 0.5 / 50 * 100 = 1 %. The rows are
    // prepared without percentages, so the choice has to compute them.
    tables.Fit.DeviationBaseHigh = 50;
    const struct {
        const char* name;
        std::vector<std::pair<int, long double>> deviations;  // others 1
        int hugeRow;                                          // a coefficient of 1e39 there, 0 for none
        int least;
        int representable;
    } rows[] = {
        {"AllEqual", {}, 0, 3, 3},
        {"EqualMinimaAtFiveAndNine", {{5, 0.5L}, {9, 0.5L}}, 0, 5, 5},
        {"BestRowNotRepresentable", {{5, 0.5L}, {9, 0.6L}}, 5, 5, 9},
    };
    for (const auto& r : rows) {
        for (int k = 0; k <= kSplineIntervals; ++k) {
            tables.SearchRows[k] = SplineSearchRow{};
            tables.SearchRows[k].MaxDeviation = 1;
        }
        for (const auto& [k, v] : r.deviations) tables.SearchRows[k].MaxDeviation = v;
        // Piece 1 lies within row 5's count, so the coefficient rules the row out. The least
        // deviation still picks 5, while the representable choice moves on to row 9 with 0.6.
        if (r.hugeRow != 0) tables.SearchRows[r.hugeRow].C[1] = 1e39L;
        dialogs.clear();
        EXPECT_EQ(fitter.ChooseSplineLeastDeviation(), r.least) << r.name;
        EXPECT_EQ(dialogs.messages(), reportOf(r.least)) << r.name;
        EXPECT_EQ(tables.SearchRows[r.least].MaxDeviationPercent, tables.SearchRows[r.least].MaxDeviation * 2);
        dialogs.clear();
        EXPECT_EQ(fitter.ChooseSplineRepresentableCount(), r.representable) << r.name;
        EXPECT_EQ(dialogs.messages(), reportOf(r.representable)) << r.name;
    }
}

TEST_F(SplineSearch, RowOutOfDeviceRange) {
    SplineFitter fitter(work, tables, dialogs, backup);
    const struct {
        long double value;
        bool out;
    } rows[] = {{0, false},       {1.7014117e38L, false}, {-2.9387359e-39L, false}, {1e39L, true},
                {-1e-40L, true},  {1, false}};
    for (const auto& r : rows) {
        tables.SearchRows[7] = SplineSearchRow{};
        // Row 7 consists of pieces 0 to 6, so index 6 is the last one that has to be examined.
        tables.SearchRows[7].B[6] = r.value;
        EXPECT_EQ(fitter.SplineRowOutOfDeviceRange(7), r.out) << static_cast<double>(r.value);
        // A piece beyond the row's count is not part of it.
        tables.SearchRows[7].B[6] = 0;
        tables.SearchRows[7].B[7] = r.value;
        EXPECT_FALSE(fitter.SplineRowOutOfDeviceRange(7));
    }
}

TEST_F(SplineSearch, InjectivityTestIsOffButItsBodyJudgesTheSpline) {
    prepare(1, kIdentityCurve, 0, 100);
    run();
    ASSERT_EQ(work.DataError, 0);
    SplineFitter fitter(work, tables, dialogs, backup);
    // The test proper replaces FitStep with its own, so an unchanged step shows that the
    // switched-off call did not reach it.
    const long double step = work.FitStep;
    fitter.CheckSplineInjective();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(work.FitStep, step);

    fitter.CheckSplineInjectiveNow();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kInjectiveMessage});
    // The walk covers the range widened by a fifth on either side, -20..120 for 0..100, in 50
    // steps of 2.8.
    EXPECT_EQ(work.FitStep, (120.0L - -20.0L) / 50);

    // Piece 12 spans 60..65, wider than the step of 2.8, so the walk meets it at about 61.2 and
    // 64. There the spline drops from about 56.4 to 48, which is what gives it away.
    tables.SplineB[12] = -3;  // a falling piece
    dialogs.clear();
    fitter.CheckSplineInjectiveNow();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNotInjectiveMessage});
}

}  // namespace
}  // namespace kr3::lin
