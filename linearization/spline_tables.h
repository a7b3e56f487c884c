#pragma once
// The spline's hand-off tables: the knots and the four coefficient tables that
// the spline fit leaves for the linearization download, and the second knot
// table that the backup file fills for curve type 13. One instance lives for
// the whole run next to the work area.
//
// The tables hold one row only, the row of 20 intervals: 21 knots and 20
// pieces. Piece i is S(x) = a[i] + b[i] dx + c[i] dx^2 + d[i] dx^3 with
// dx = x - knot[i].

#include <array>
#include <cstdint>

#include "linearization/gauss_jordan.h"

namespace kr3::lin {

inline constexpr int kSplineIntervals = 20;

using SplineKnotTable = std::array<long double, kSplineIntervals + 1>;
using SplineCoefficientTable = std::array<long double, kSplineIntervals>;

// What one fit builds on its way to the tables, kept after it for the next step
// and for anyone who wants to look at the figures.
struct SplineFitStore {
    int32_t MaxSplineIntervals = kSplineIntervals;
    int32_t FitIntervalCount = kSplineIntervals;  // the interval count being built
    SplineKnotTable KnotValues{};                 // T[i], the ordinates
    SplineKnotTable KnotAbscissae{};              // x[i]; copied to SplineKnots with the coefficients
    SplineCoefficientTable IntervalWidths{};
    SystemMatrix SplineMatrix{};
    SystemVector SplineRightSide{};
    SystemVector SplineMoments{};
    long double StartSlope = 0;
    long double EndSlope = 0;
    long double SplineLow = 0;
    long double SplineHigh = 0;
    long double DeviationBaseLow = 0;
    long double DeviationBaseHigh = 0;
    long double SplineMaxDeviation = 0;
    long double SplineMaxDeviationPercent = 0;
    long double SplineRmsDeviation = 0;
    int32_t SplineParameterError = 0;
    int32_t RangeLimitError = 0;
};

// The interval-count search keeps one row per count 3..20 (index = count).
inline constexpr int kMinSearchIntervals = 3;
struct SplineSearchRow {
    SplineKnotTable Knots{};
    SplineCoefficientTable A{}, B{}, C{}, D{};
    long double MaxDeviation = 0;
    long double MaxDeviationPercent = 0;
    long double RmsDeviation = 0;
};
using SplineSearchRows = std::array<SplineSearchRow, kSplineIntervals + 1>;

struct SplineTables {
    int32_t SplineIntervalCount = 0;  // 0 until a fit or a backup read succeeded
    SplineKnotTable SplineKnots{};
    SplineKnotTable BackupKnots{};
    SplineCoefficientTable SplineA{};
    SplineCoefficientTable SplineB{};
    SplineCoefficientTable SplineC{};
    SplineCoefficientTable SplineD{};
    SplineFitStore Fit;
    SplineSearchRows SearchRows{};
};

// The piece that serves x among n intervals: the first one below knots[0], the
// last one at or above knots[n], else the one with knots[k] <= x < knots[k+1].
// The knots are expected to rise. n is clamped to 1..20 so that a bad count
// can never index outside the tables.
int FindSplineInterval(const SplineKnotTable& knots, int n, long double x);

// The spline of n intervals on `knots` with the coefficient tables of `tables`.
long double EvaluateSplineOn(const SplineKnotTable& knots, const SplineTables& tables, int n, long double x);

// The fit's own spline: SplineKnots with SplineA..SplineD.
inline long double EvaluateSpline(const SplineTables& tables, int n, long double x) {
    return EvaluateSplineOn(tables.SplineKnots, tables, n, x);
}

// The spline read back from the backup file: BackupKnots with SplineA..SplineD.
inline long double EvaluateBackupSpline(const SplineTables& tables, int n, long double x) {
    return EvaluateSplineOn(tables.BackupKnots, tables, n, x);
}

}  // namespace kr3::lin
