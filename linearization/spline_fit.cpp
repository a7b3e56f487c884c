/*
 * Fits a cubic spline with prescribed end slopes to the characteristic and measures how far it
 * strays. Each fit checks the range, samples the knots, solves for the second derivatives there,
 * turns them into piece coefficients and then walks the range comparing spline and characteristic.
 * FitMode selects one fit of 20 intervals or a search that repeats the fit for rising interval
 * counts, keeps a row per count and compares the rows. The steps pass their data through the
 * tables and the work area, so their order is fixed; a failed step sets DataError to 1 and ends
 * the run.
 */
#include "linearization/spline_fit.h"

#include <cmath>

#include "linearization/gauss_jordan.h"
#include "linearization/spline_backup.h"
#include "platform/number_text.h"

namespace kr3::lin {

namespace {

constexpr int kWalkDivisions = 900;
// 900 or 901 points are expected; the bound only keeps a walk whose step the
// rounding of its arguments swallows from running forever.
constexpr int kMaxWalkPoints = 2 * kWalkDivisions + 2;

// The square-root curve's knots, in percent of the span above the start: dense
// where the root is steep.
constexpr long double kSquareRootGrid[kSplineIntervals] = {0.1L, 0.14L, 0.25L, 0.5L, 1,  2,  4,  7,  10, 12,
                                                            16,   20,    25,    30,   40, 50, 60, 70, 80, 100};

// A step that adding it to the range ends changes by a visibly different amount
// would make the walk's count of points drift or never reach the end.
bool stepResolvable(long double low, long double high, long double step) {
    // Adding the step and taking it away again must give it back to within a thousandth. With a
    // 64-bit significand, low = 2^64 and step = 0.5 give low + step == low, a difference of 0
    // instead of 0.5, and the step is refused.
    const long double tolerance = step * 1e-3L;
    return std::fabs(((low + step) - low) - step) <= tolerance && std::fabs((high - (high - step)) - step) <= tolerance;
}

// Which end-slope offsets a curve type uses: 13 and 14 are steep near their
// ends, the square root is steep at its start.
struct SlopeArguments {
    long double B;
    long double C;
};
SlopeArguments slopeArguments(int32_t curveType, long double low, long double high) {
    // The offsets scale with the span here: for 0 to 100 the slopes are taken between 0 and 0.01
    // and between 99.9 and 100. The other curve types use a fixed offset in units of the argument.
    if (curveType == kSquareRootCurve) return {low + (high - low) / 10000, high - (high - low) / 1000};
    const long double e = IsBackupCurveType(curveType) ? 0.00001L : 1.0L;
    return {low + e, high - e};
}

}  // namespace

void RunSplineFit(LinearizationWorkArea& work, SplineTables& tables, platform::OperatorDialogs& dialogs,
                  const std::string& backupFileName) {
    SplineFitter(work, tables, dialogs, backupFileName).RunSplineFit();
}

// Members are initialised in the order of their declaration, so backupFileName_ has to be declared
// before characteristics_, which receives the member and not the moved-from parameter.
SplineFitter::SplineFitter(LinearizationWorkArea& work, SplineTables& tables, platform::OperatorDialogs& dialogs,
                           std::string backupFileName)
    : work_(work),
      tables_(tables),
      fit_(tables.Fit),
      dialogs_(dialogs),
      backupFileName_(std::move(backupFileName)),
      characteristics_(work, tables, dialogs, backupFileName_) {}

void SplineFitter::RunSplineFit() {
    // Reloading the backup sets SplineIntervalCount to 20 in the middle of a fit, so the earlier
    // count is kept for the paths that accept no new spline.
    const int32_t countBefore = tables_.SplineIntervalCount;
    switch (work_.FitMode) {
    case 1:
        FitSplineFixedIntervals();
        if (work_.FitState == 3) return;
        if (work_.DataError == 0) {
            tables_.SplineIntervalCount = fit_.MaxSplineIntervals;
        } else {
            // The backup reloads of a failed walk must not make its spline look accepted.
            tables_.SplineIntervalCount = countBefore;
            dialogs_.showMessage(kSplineFitFailedMessage);
        }
        return;
    case 2:
    case 3:
    case 4:
        SearchSplineIntervals();
        if (work_.FitState == 3) return;
        if (work_.DataError == 1) {
            tables_.SplineIntervalCount = countBefore;
            dialogs_.showMessage(kSplineFitFailedMessage);
            return;
        }
        if (work_.FitMode == 2) {
            const int best = ChooseSplineRepresentableCount();
            // The tables hand over the chosen row with its count, so that the
            // download gets knots and pieces that belong together.
            const SplineSearchRow& row = tables_.SearchRows[static_cast<std::size_t>(best)];
            tables_.SplineKnots = row.Knots;
            tables_.SplineA = row.A;
            tables_.SplineB = row.B;
            tables_.SplineC = row.C;
            tables_.SplineD = row.D;
            tables_.SplineIntervalCount = best;
        } else if (work_.FitMode == 3) {
            ComputeSplinePercentPerCount();
            // Modes 3 and 4 only compare the counts and accept none, so the earlier count goes
            // back.
            tables_.SplineIntervalCount = countBefore;
        } else {
            ChooseSplineLeastDeviation();
            tables_.SplineIntervalCount = countBefore;
        }
        return;
    case 5:
        // With FitState 3 a later fit or search returns at once, and RunSplineFit then shows no
        // failure message.
        work_.FitState = 3;
        return;
    default:
        return;
    }
}

void SplineFitter::FitSplineFixedIntervals() {
    if (work_.FitState == 3) return;
    fit_.FitIntervalCount = kSplineIntervals;
    backupWritten_ = false;
    backupFailureShown_ = false;
    if (!CheckSplineParameters() || !BuildSplineSystem() || !SolveSplineSystem()) return;
    ComputeSplineCoefficients(true);
    // The straight piece and the zeroing in CheckCoefficientRange both change coefficients, so
    // they precede the residual walk. For curve types without a backup file the deviation then
    // belongs to the coefficients that are handed over.
    if (work_.FitCurveType == kSquareRootCurve) AskStraightFirstPiece();
    CheckCoefficientRange();
    if (!ComputeSplineResiduals()) return;
    ComputeSplineRms();
    ComputeSplineDeviationPercent();
    CheckSplineInjective();
}

bool SplineFitter::fail(const char* message) {
    // A null message means that the caller has nothing more to show. The result is false in each
    // case, so that a step can end with "return fail(...)".
    if (message != nullptr) dialogs_.showMessage(message);
    work_.DataError = 1;
    return false;
}

// One evaluation of the characteristic. It tells its own failure apart from a
// DataError left by an earlier operation, and keeps the fit's tables: the
// backup-file characteristic (code 13) would otherwise load the file's
// coefficients and count over the ones this fit is building.
bool SplineFitter::evaluate(long double argument, long double& result) {
    const int32_t errorBefore = work_.DataError;
    const bool fromBackup = work_.CharacteristicType == kBackupSplineCurve;
    const int32_t count = tables_.SplineIntervalCount;
    SplineCoefficientTable a, b, c, d;
    if (fromBackup) a = tables_.SplineA, b = tables_.SplineB, c = tables_.SplineC, d = tables_.SplineD;
    work_.DataError = 0;
    work_.CharacteristicArgument = argument;
    characteristics_.EvaluateCharacteristic();
    const bool failed = work_.DataError == 1;
    if (fromBackup) {
        tables_.SplineIntervalCount = count;
        tables_.SplineA = a, tables_.SplineB = b, tables_.SplineC = c, tables_.SplineD = d;
    }
    // An error from before the call survives in DataError, while the return value speaks of this
    // evaluation alone.
    work_.DataError = (failed || errorBefore == 1) ? 1 : 0;
    result = work_.CharacteristicResult;
    return !failed;
}

bool SplineFitter::pointAt(long double argument, Point& point) {
    long double value = 0;
    if (!evaluate(argument, value)) return false;
    // Without SwapAxes the spline is the inverse characteristic: an argument of 100 with the value
    // 4 becomes the point (4, 100). With SwapAxes it becomes (100, 4).
    point = work_.SwapAxes ? Point{argument, value} : Point{value, argument};
    return true;
}

bool SplineFitter::CheckSplineParameters() {
    fit_.SplineParameterError = 0;
    fit_.RangeLimitError = 0;
    fit_.MaxSplineIntervals = kSplineIntervals;
    const long double low = work_.RangeLow;
    const long double high = work_.RangeHigh;
    // In FitState 2 the step follows from the range; otherwise FitStep must already hold a usable
    // step.
    if (work_.FitState == 2) work_.FitStep = (high - low) / kWalkDivisions;
    const long double span = high - low;
    const long double step = work_.FitStep;
    // A range without finite ends or with a step the walk cannot take would
    // never end the walk: it is refused as an empty range is.
    if (!(span > 0) || !(step > 0) || !std::isfinite(span) || !std::isfinite(step) ||
        !stepResolvable(low, high, step)) {
        dialogs_.showMessage(kSplineParameterMessage);
        fit_.SplineParameterError = 1;
    }
    if (const auto limits = SensorRangeLimits(work_.FitCurveType))
        characteristics_.CheckRangeLimits(limits->Low, limits->High, fit_.RangeLimitError);
    if (fit_.SplineParameterError != 0 || fit_.RangeLimitError != 0) return fail(nullptr);

    fit_.SplineLow = low;
    fit_.SplineHigh = high;
    long double cL = 0, cH = 0;
    // The values at the ends are needed for the x range without SwapAxes and for the deviation
    // base in FitState 2. In the remaining case cL and cH stay 0 and are not used.
    if (!work_.SwapAxes || work_.FitState == 2) {
        if (!evaluate(low, cL) || !evaluate(high, cH)) return false;
    }
    if (!work_.SwapAxes) {
        // The backup range is the spline's input range widened by a fifth at each end: values of 0
        // and 50 at the ends give -10 and 60.
        work_.BackupRangeLow = cL - 0.2L * (cH - cL);
        work_.BackupRangeHigh = cH + 0.2L * (cH - cL);
    } else {
        work_.BackupRangeLow = low - 0.2L * span;
        work_.BackupRangeHigh = high + 0.2L * span;
    }
    if (work_.FitState == 2) {
        // Deviations are measured along y, so their base is the y span: the argument range without
        // SwapAxes, the characteristic's values with it. Outside FitState 2 both ends keep what
        // they held.
        fit_.DeviationBaseLow = work_.SwapAxes ? cL : low;
        fit_.DeviationBaseHigh = work_.SwapAxes ? cH : high;
    }
    return true;
}

void SplineFitter::computeKnotOrdinates(int n) {
    const long double low = fit_.SplineLow, high = fit_.SplineHigh;
    // The square-root grid has exactly 20 intervals; a search over other counts
    // divides the range equally.
    if (work_.FitCurveType == kSquareRootCurve && n == kSplineIntervals) {
        // The grid leaves out the start, so knot 0 is set apart and knot k takes entry k - 1. For
        // a range of 0 to 200 knots 1 and 2 lie at 0.2 and 0.28.
        fit_.KnotValues[0] = low;
        for (int k = 1; k <= n; ++k) fit_.KnotValues[k] = low + (high - low) * kSquareRootGrid[k - 1] / 100;
        return;
    }
    for (int i = 0; i <= n; ++i) fit_.KnotValues[i] = low + i * (high - low) / n;
}

bool SplineFitter::BuildSplineSystem() {
    const int n = fit_.FitIntervalCount;
    auto& T = fit_.KnotValues;
    auto& x = fit_.KnotAbscissae;
    auto& h = fit_.IntervalWidths;
    auto& r = fit_.SplineRightSide;
    computeKnotOrdinates(n);
    for (int i = 0; i <= n; ++i) {
        Point p{};
        if (!pointAt(T[i], p)) return false;
        // KnotValues enters the loop holding the arguments and leaves it holding the y values, so
        // each argument must be used before its place is overwritten.
        x[i] = p.x;
        T[i] = p.y;
    }
    // Every width below is a divisor, and the piece search needs rising knots.
    for (int i = 0; i <= n; ++i) {
        // The negated comparison also refuses equal abscissae. Without SwapAxes a falling
        // characteristic ends here, because its values are the abscissae.
        if (!std::isfinite(x[i]) || !std::isfinite(T[i]) || (i > 0 && !(x[i] > x[i - 1])))
            return fail(kSplineKnotsNotRisingMessage);
    }
    for (int i = 0; i < n; ++i) h[i] = x[i + 1] - x[i];

    r.fill(0);
    SystemVector mu{}, lambda{};
    for (int i = 1; i < n; ++i) {
        // Row i reads mu M[i-1] + 2 M[i] + lambda M[i+1] = r[i], with M the second derivatives at
        // the knots; it makes the slopes of neighbouring pieces agree. Widths 1 and 3 give mu =
        // 0.25 and lambda = 0.75, and with y values 0, 1, 7 the secant slopes are 1 and 2, so r =
        // 6 / 4 * (2 - 1) = 1.5.
        mu[i] = h[i - 1] / (h[i - 1] + h[i]);
        lambda[i] = 1 - mu[i];
        r[i] = 6 / (h[i - 1] + h[i]) * ((T[i + 1] - T[i]) / h[i] - (T[i] - T[i - 1]) / h[i - 1]);
    }

    const SlopeArguments args = slopeArguments(work_.FitCurveType, fit_.SplineLow, fit_.SplineHigh);
    Point A{}, B{}, C{}, D{};
    if (!pointAt(fit_.SplineLow, A) || !pointAt(args.B, B) || !pointAt(args.C, C) || !pointAt(fit_.SplineHigh, D))
        return false;
    // Equal abscissae would make the slope quotients below divide by zero, as happens where the
    // characteristic is flat over the offset.
    const bool slopesDefined = B.x != A.x && D.x != C.x && std::isfinite(A.x) && std::isfinite(B.x) &&
                               std::isfinite(C.x) && std::isfinite(D.x);
    if (!slopesDefined) return fail(kSplineSlopeMessage);
    fit_.StartSlope = (B.y - A.y) / (B.x - A.x);
    fit_.EndSlope = (D.y - C.y) / (D.x - C.x);
    // The end rows compare the first and last secant with the prescribed slope; when they agree
    // the right side is 0 and the end adds no bending of its own.
    r[0] = 6 / h[0] * ((T[1] - T[0]) / h[0] - fit_.StartSlope);
    r[n] = 6 / h[n - 1] * (fit_.EndSlope - (T[n] - T[n - 1]) / h[n - 1]);

    auto& m = fit_.SplineMatrix;
    for (auto& row : m) row.fill(0);
    // With mu + lambda = 1 beside a diagonal of 2, each row is strictly diagonally dominant, so
    // rising knots give a system with exactly one solution.
    for (int i = 0; i <= n; ++i) m[i][i] = 2;
    m[0][1] = 1;
    m[n][n - 1] = 1;
    for (int i = 1; i < n; ++i) {
        m[i][i - 1] = mu[i];
        m[i][i + 1] = lambda[i];
    }
    return true;
}

bool SplineFitter::SolveSplineSystem() {
    // The count passed is n, while the unknowns are the n + 1 moments M[0] to M[n].
    if (!SolveGaussJordan(fit_.SplineMatrix, fit_.SplineRightSide, fit_.FitIntervalCount, fit_.SplineMoments,
                          dialogs_))
        return fail(kSplineSingularMessage);
    return true;
}

void SplineFitter::ComputeSplineCoefficients(bool createBackup) {
    const int n = fit_.FitIntervalCount;
    const auto& T = fit_.KnotValues;
    const auto& h = fit_.IntervalWidths;
    const auto& M = fit_.SplineMoments;
    for (int i = 0; i <= n; ++i) tables_.SplineKnots[i] = fit_.KnotAbscissae[i];
    // Piece i is a polynomial in the distance u from its left knot: A + B u + C u^2 + D u^3. With
    // width 1, y from 0 to 1 and moments 0 and 6, B = 1 - 6 / 6 = 0, C = 0 and D = 1, so the piece
    // is u^3, which meets both ends and has the second derivative 6 at u = 1.
    for (int i = 0; i < n; ++i) {
        tables_.SplineA[i] = T[i];
        tables_.SplineB[i] = (T[i + 1] - T[i]) / h[i] - (2 * M[i] + M[i + 1]) * h[i] / 6;
        tables_.SplineC[i] = M[i] / 2;
        tables_.SplineD[i] = (M[i + 1] - M[i]) / (6 * h[i]);
    }
    // The file holds the row of 20 intervals only.
    backupWritten_ = createBackup && n == kSplineIntervals && IsBackupCurveType(work_.FitCurveType) &&
                     CreateSplineBackup(work_, tables_, dialogs_, backupFileName_);
}

void SplineFitter::AskStraightFirstPiece() {
    // Only the value is kept continuous at the second knot; the slope may jump there.
    if (!dialogs_.confirm(kSquareRootQuestion)) return;
    // The straight piece joins the first two knots, so the output stays
    // continuous where the second piece begins.
    const auto& T = fit_.KnotValues;
    const auto& x = tables_.SplineKnots;
    tables_.SplineD[0] = 0;
    tables_.SplineC[0] = 0;
    tables_.SplineB[0] = (T[1] - T[0]) / (x[1] - x[0]);
    tables_.SplineA[0] = T[0];
}

// Coefficients too small for the device float become 0, while those too large are reported and
// left as they are. Each kind gives at most one message, however many coefficients it affects.
void SplineFitter::CheckCoefficientRange() {
    bool overflow = false, underflow = false;
    for (auto* table : {&tables_.SplineA, &tables_.SplineB, &tables_.SplineC, &tables_.SplineD}) {
        for (int i = 0; i < fit_.FitIntervalCount; ++i) {
            long double& v = (*table)[i];
            const long double magnitude = std::fabs(v);
            if (magnitude >= kDeviceFloatMax) {
                overflow = true;
            } else if (magnitude > 0 && magnitude <= kDeviceFloatMin) {
                underflow = true;
                v = 0;
            }
        }
    }
    if (overflow) dialogs_.showMessage(kOverflowMessage);
    if (underflow) dialogs_.showMessage(kUnderflowMessage);
}

void SplineFitter::reloadBackup() {
    // Only this fit's own file: after a failed creation the file on disk is an
    // older spline that must not replace the one just computed.
    if (!backupWritten_ || !IsBackupCurveType(work_.FitCurveType)) return;
    // The walk reloads at each point, so a lasting failure is shown once and then passed over
    // silently.
    if (!LoadSplineBackup(work_, tables_, dialogs_, backupFileName_, !backupFailureShown_)) backupFailureShown_ = true;
}

bool SplineFitter::ComputeSplineResiduals() {
    // Clearing the flag drops errors from before the fit, so the result at the end speaks for this
    // walk only.
    work_.DataError = 0;
    long double sumOfSquares = 0;
    int points = 0;
    fit_.SplineMaxDeviation = 0;
    long double argument = fit_.SplineLow;
    for (int walked = 0; !(argument > fit_.SplineHigh) && walked < kMaxWalkPoints; ++walked) {
        Point p{};
        if (!pointAt(argument, p)) return false;
        reloadBackup();
        const long double v = EvaluateSpline(tables_, fit_.FitIntervalCount, p.x);
        const long double deviation = p.y - v;
        sumOfSquares += deviation * deviation;
        ++points;
        if (std::fabs(deviation) > fit_.SplineMaxDeviation) fit_.SplineMaxDeviation = std::fabs(deviation);
        argument += work_.FitStep;
    }
    reloadBackup();
    // The sum and the point count are handed to ComputeSplineRms only after a complete walk; a
    // failed evaluation returns earlier and leaves both as they were.
    sumOfSquares_ = sumOfSquares;
    walkPoints_ = points;
    return work_.DataError == 0;
}

void SplineFitter::ComputeSplineRms() {
    fit_.SplineRmsDeviation = walkPoints_ > 0 ? std::sqrt(sumOfSquares_ / walkPoints_) : 0;
}

void SplineFitter::ComputeSplineDeviationPercent() {
    // A deviation of 0.5 on a base from 0 to 200 gives 0.25 percent.
    fit_.SplineMaxDeviationPercent = fit_.SplineMaxDeviation / (fit_.DeviationBaseHigh - fit_.DeviationBaseLow) * 100;
}

void SplineFitter::CheckSplineInjective() {
    if constexpr (kSplineInjectivityTestOn) CheckSplineInjectiveNow();
}

void SplineFitter::CheckSplineInjectiveNow() {
    long double lower = 0, upper = 0;
    if (!work_.SwapAxes) {
        long double cL = 0, cH = 0;
        if (!evaluate(work_.RangeLow, cL) || !evaluate(work_.RangeHigh, cH)) return;
        lower = cL - 0.2L * (cH - cL);
        upper = cH + 0.2L * (cH - cL);
    } else {
        const long double span = work_.RangeHigh - work_.RangeLow;
        lower = work_.RangeLow - 0.2L * span;
        upper = work_.RangeHigh + 0.2L * span;
    }
    if (IsBackupCurveType(work_.FitCurveType)) LoadSplineBackup(work_, tables_, dialogs_, backupFileName_);
    // FitStep is overwritten with a step along the spline's input, for example 1.4 for -10 to 60,
    // so this test has to come after the residual walk that needs the old step.
    work_.FitStep = (upper - lower) / 50;
    const int n = fit_.FitIntervalCount;
    // A range that does not rise has no rising spline over it, and its walk would not end.
    if (!(work_.FitStep > 0) || !std::isfinite(work_.FitStep)) {
        dialogs_.showMessage(kNotInjectiveMessage);
        return;
    }
    long double u = lower;
    long double v = EvaluateSpline(tables_, n, u);
    for (int steps = 0; u < upper && steps < 2 * 50 + 2; ++steps) {
        const long double uPrevious = u, vPrevious = v;
        u = uPrevious + work_.FitStep;
        v = EvaluateSpline(tables_, n, u);
        // A flat stretch fails as a falling one does, since the slope has to be above 0 in each
        // step.
        if (!((v - vPrevious) / (u - uPrevious) > 0)) {
            dialogs_.showMessage(kNotInjectiveMessage);
            return;
        }
    }
    dialogs_.showMessage(kInjectiveMessage);
}

void SplineFitter::keepSearchRow(int k) {
    SplineSearchRow& row = tables_.SearchRows[static_cast<std::size_t>(k)];
    // The row is emptied first, so that entries behind piece k do not remain from an earlier
    // search.
    row = SplineSearchRow{};
    for (int i = 0; i <= k; ++i) row.Knots[i] = tables_.SplineKnots[i];
    for (int i = 0; i < k; ++i) {
        row.A[i] = tables_.SplineA[i];
        row.B[i] = tables_.SplineB[i];
        row.C[i] = tables_.SplineC[i];
        row.D[i] = tables_.SplineD[i];
    }
    row.MaxDeviation = fit_.SplineMaxDeviation;
    row.RmsDeviation = fit_.SplineRmsDeviation;
}

void SplineFitter::SearchSplineIntervals() {
    if (work_.FitState == 3) return;
    backupWritten_ = false;
    backupFailureShown_ = false;
    if (!CheckSplineParameters()) return;
    // The first count that fails ends the search, and rows of higher counts keep their earlier
    // contents. The backup is written only at 20 intervals; below that backupWritten_ is false, so
    // no reload can put 20 pieces over a smaller fit.
    for (int k = kMinSearchIntervals; k <= fit_.MaxSplineIntervals; ++k) {
        fit_.FitIntervalCount = k;
        if (!BuildSplineSystem() || !SolveSplineSystem()) return;
        ComputeSplineCoefficients(true);
        if (!ComputeSplineResiduals()) return;
        ComputeSplineRms();
        keepSearchRow(k);
    }
}

void SplineFitter::ComputeSplinePercentPerCount() {
    const long double base = fit_.DeviationBaseHigh - fit_.DeviationBaseLow;
    for (int k = kMinSearchIntervals; k <= kSplineIntervals; ++k) {
        SplineSearchRow& row = tables_.SearchRows[static_cast<std::size_t>(k)];
        row.MaxDeviationPercent = row.MaxDeviation / base * 100;
    }
}

void SplineFitter::showChosenRow(int best) {
    const SplineSearchRow& row = tables_.SearchRows[static_cast<std::size_t>(best)];
    dialogs_.showMessage("Max.odchylka             = " + platform::FloatToStrGeneral(row.MaxDeviation, 15));
    dialogs_.showMessage("Max.odchylka v %         = " + platform::FloatToStrGeneral(row.MaxDeviationPercent, 15));
    dialogs_.showMessage("Stupen abs.kompatibility = " + platform::FloatToStrGeneral(row.RmsDeviation, 15));
}

int SplineFitter::ChooseSplineRepresentableCount() {
    ComputeSplinePercentPerCount();
    int best = kMinSearchIntervals;
    for (int k = kMinSearchIntervals; k <= kSplineIntervals; ++k) {
        const auto& rows = tables_.SearchRows;
        // The strict comparison keeps the lower count when two are equal: with 0.5, 0.2 and 0.2
        // percent the second row stays chosen.
        if (rows[k].MaxDeviationPercent < rows[best].MaxDeviationPercent && !SplineRowOutOfDeviceRange(k)) best = k;
    }
    showChosenRow(best);
    return best;
}

// Rows are compared by deviation alone here, without regard to the device's float range.
int SplineFitter::ChooseSplineLeastDeviation() {
    ComputeSplinePercentPerCount();
    int best = kMinSearchIntervals;
    for (int k = kMinSearchIntervals; k <= kSplineIntervals; ++k) {
        const auto& rows = tables_.SearchRows;
        if (rows[k].MaxDeviationPercent < rows[best].MaxDeviationPercent) best = k;
    }
    showChosenRow(best);
    return best;
}

// A count without a row is treated as out of range. Zero is representable and passes, but a tiny
// non-zero coefficient rules the row out, because the search does not run CheckCoefficientRange,
// which would have set it to 0.
bool SplineFitter::SplineRowOutOfDeviceRange(int32_t k) const {
    if (k < 1 || k > kSplineIntervals) return true;
    const SplineSearchRow& row = tables_.SearchRows[static_cast<std::size_t>(k)];
    for (const auto* table : {&row.A, &row.B, &row.C, &row.D}) {
        for (int i = 0; i < k; ++i) {
            const long double magnitude = std::fabs((*table)[i]);
            if (magnitude != 0 && (magnitude > kDeviceFloatMax || magnitude < kDeviceFloatMin)) return true;
        }
    }
    return false;
}

}  // namespace kr3::lin
