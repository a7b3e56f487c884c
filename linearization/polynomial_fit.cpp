/*
 * Fits polynomials by least squares that give the required value from the measured one: x is
 * CharacteristicResult and y is CharacteristicArgument. Points come one at a time from the file
 * tables or from sampling the characteristic, as FitState selects, and pass through twice: once to
 * build the sums of the normal equations, and once to measure the largest deviation of the solved
 * polynomial. FitMode decides between one fit of the requested degree and a search over all
 * degrees up to it, followed by a report or a choice. The steps communicate through the work area,
 * where DataError 1 ends a pass and must be tested after each step that can set it.
 */
#include "linearization/polynomial_fit.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "linearization/gauss_jordan.h"
#include "platform/number_text.h"

namespace kr3::lin {

static_assert(std::is_same_v<PolynomialCoefficientTable, SystemMatrix>,
              "the normal matrix and the coefficient table go to the solver as they are");
static_assert(std::is_same_v<DegreeTable, SystemVector>, "the right-hand sums go to the solver as they are");

namespace {

// Values of FitState. The first two select where NextFitPoint takes its points, kAborted stops a
// run before any fitting, and kFinished is written when a run ends.
constexpr int32_t kFilePoints = 1;
constexpr int32_t kSampledCharacteristic = 2;
constexpr int32_t kAborted = 3;
constexpr int32_t kFinished = 5;

// Values of FitMode. The last three share the search over degrees and differ in what is done with
// its deviations; a mode outside these four returns without changing anything.
constexpr int32_t kOneFit = 1;
constexpr int32_t kRepresentableDegree = 2;
constexpr int32_t kDeviationPerDegree = 3;
constexpr int32_t kLeastDeviation = 4;

// Just below 2^127 and just above 2^-128: what the transducer's float holds.
constexpr long double kOverflowBound = 1.7014117E38L;
constexpr long double kUnderflowBound = 2.9387359E-39L;

// The monotony test looks at the characteristic's image of the range widened
// by this fraction of its width on each side, in this many intervals.
constexpr long double kMonotonyWidening = 0.6L;
constexpr int kMonotonyIntervals = 5;

constexpr int kMessageDigits = 15;

const char* const kStepMessage = "Chyba teploty";
const char* const kDegreeMessage = "Chyba stupne polynomu";
const char* const kStartOutsideMessage = "Počátek měřicího rozsahu je mimo tabulku hodnot.";
const char* const kEndOutsideMessage = "Konec měřicího rozsahu je mimo tabulku hodnot.";
const char* const kOverflowMessage = "Doslo k preteceni";
const char* const kUnderflowMessage = "Doslo k podteceni";
const char* const kNotMonotonicMessage = "fce neni v tomto bode prosta -\"vstup\",\"vystup\",\"smernice\"";
const char* const kDeviationMessage = "Max.odchylka v % =";
const char* const kChosenDeviationMessage = "Max.odchylka v %      = ";
const char* const kDegreeDeviationMessage = "Max.odchylka v %         = ";
const char* const kLeastDeviationMessage = "Max.odchylka v % = ";

bool ValidDegree(int32_t d) { return d >= 0 && d <= kMaxFitDegree; }

// A polynomial of degree d has d + 1 coefficients, so the entry at d itself is included.
bool FiniteUpTo(const SystemVector& row, int32_t d) {
    for (int32_t k = 0; k <= d; ++k)
        if (!std::isfinite(row[k])) return false;
    return true;
}

std::string General(long double value) { return platform::FloatToStrGeneral(value, kMessageDigits); }

}  // namespace

void RunPolynomialFit(LinearizationWorkArea& work, PolynomialTables& polynomial, Characteristics& characteristics,
                      platform::OperatorDialogs& dialogs, const std::string& linearizationChoice) {
    // The fit object lives for this one call. What outlasts it is in the work area and the
    // polynomial tables.
    PolynomialFit(work, polynomial, characteristics, dialogs, linearizationChoice).RunPolynomialFit();
}

PolynomialFit::PolynomialFit(LinearizationWorkArea& work, PolynomialTables& polynomial,
                             Characteristics& characteristics, platform::OperatorDialogs& dialogs,
                             std::string linearizationChoice)
    : work_(work),
      polynomial_(polynomial),
      characteristics_(characteristics),
      dialogs_(dialogs),
      linearizationChoice_(std::move(linearizationChoice)) {}

void PolynomialFit::RunPolynomialFit() {
    const int32_t mode = work_.FitMode;
    if (mode == kOneFit) {
        FitPolynomialOfDegree();
        if (work_.DataError != 0) dialogs_.showMessage(kFitDataErrorMessage);
        work_.FitState = kFinished;
        return;
    }
    if (mode != kRepresentableDegree && mode != kDeviationPerDegree && mode != kLeastDeviation) return;

    // False means only that the run was aborted, in which case the least-deviation mode leaves
    // FitState at kAborted and the other two overwrite it with kFinished. A failed fit returns
    // true and is recognised by DataError below.
    if (!SearchPolynomialDegree()) {
        if (mode != kLeastDeviation) work_.FitState = kFinished;
        return;
    }
    if (work_.DataError != 0) {
        dialogs_.showMessage(kFitDataErrorMessage);
    } else if (mode == kRepresentableDegree) {
        ChooseRepresentableDegree();
    } else if (mode == kDeviationPerDegree) {
        ReportDeviationPerDegree();
    } else {
        ChooseLeastDeviation();
    }
    work_.FitState = kFinished;
}

// The order matters at the end. The coefficient check may set tiny coefficients to 0, so the
// residuals are measured afterwards on the row as it then stands. The monotony test comes last
// because it overwrites FitStep, which a sampled residual pass still needs.
void PolynomialFit::FitPolynomialOfDegree() {
    ClearFitSums();
    if (work_.FitState == kAborted) return;
    if (!CheckFitParameters()) return;
    const int32_t N = work_.RequestedDegree;
    work_.PolynomialDegree = N;
    AccumulateFitSums();
    if (work_.DataError == 1) return;
    BuildNormalMatrix();
    if (!SolveForDegree(N)) return;
    CheckCoefficientRange();
    ComputeFitResiduals(N);
    if (work_.DataError == 1) return;
    ReportMaxDeviation();
    CheckPolynomialMonotony(N);
}

// The points are summed once, for the largest degree N. The system for a lower degree d is the
// upper left (d + 1) x (d + 1) corner of the same matrix, so each degree needs only its own
// solution and residual pass. This relies on the solver leaving the matrix and the sums unchanged.
bool PolynomialFit::SearchPolynomialDegree() {
    ClearFitSums();
    if (work_.FitState == kAborted) return false;
    if (!CheckFitParameters()) return true;
    const int32_t N = work_.RequestedDegree;
    work_.PolynomialDegree = N;
    AccumulateFitSums();
    if (work_.DataError == 1) return true;
    BuildNormalMatrix();
    // RequestedDegree counts the degrees, so a search that stops early leaves
    // the degree it stopped at there.
    for (work_.RequestedDegree = 0; work_.RequestedDegree <= N; ++work_.RequestedDegree) {
        const int32_t d = work_.RequestedDegree;
        if (!SolveForDegree(d)) return true;
        ComputeFitResiduals(d);
        if (work_.DataError == 1) return true;
    }
    return true;
}

void PolynomialFit::ClearFitSums() {
    FirstPoint_ = true;
    EndOfPoints_ = false;
    work_.DataError = 0;
    RightHandSums_.fill(0);
    PowerSums_.fill(0);
    // Resetting the count is enough, as entries at or above it are not read.
    distinctAbscissaCount_ = 0;
}

// Both conditions are tested before returning, so the operator can get both messages at once. A
// step above 0 and no larger than the span also proves the span positive, which percentOfSpan
// needs for its division.
bool PolynomialFit::CheckFitParameters() {
    bool failed = false;
    const long double span = work_.RangeHigh - work_.RangeLow;
    // Written so that a step or a range that is no number fails as well: it
    // would pass both comparisons and the sampling would never reach the end.
    if (!(work_.FitStep > 0 && work_.FitStep <= span) || !std::isfinite(span)) {
        dialogs_.showMessage(kStepMessage);
        failed = true;
    }
    // The tables hold degrees 0..20; a larger one would write past them.
    if (!ValidDegree(work_.RequestedDegree)) {
        dialogs_.showMessage(kDegreeMessage);
        failed = true;
    }
    if (failed) {
        work_.DataError = 1;
        return false;
    }
    FitLow_ = work_.RangeLow;
    FitHigh_ = work_.RangeHigh;
    return true;
}

// Puts the next point into CharacteristicResult and CharacteristicArgument. EndOfPoints_ may be
// set together with a valid last point, so callers test DataError first, use the point, and only
// then look at EndOfPoints_.
void PolynomialFit::NextFitPoint() {
    if (work_.FitState == kFilePoints) {
        deliverFilePoint();
    } else if (work_.FitState == kSampledCharacteristic) {
        deliverSample();
    } else {
        // No other state has points: the pass ends before it sums anything.
        work_.DataError = 1;
        EndOfPoints_ = true;
    }
}

// The ends of the table belong to it: with required values from 0 to 100, a range end of 100 is
// inside and 100.5 is outside. For a falling table the two comparisons change places.
bool PolynomialFit::rangeOutsideTable(long double end) const {
    const long double first = work_.RequiredValues[1];
    const long double last = work_.RequiredValues[work_.PointCount];
    // A table counts as rising only when it rises by more than 1.
    if (last - first > 1) return end < first || end > last;
    return end > first || end < last;
}

void PolynomialFit::deliverFilePoint() {
    const int32_t n = work_.PointCount;
    const int32_t i = PointIndex_;
    // An empty table (or an index that ran past it) has no point to give.
    if (n < 1 || i < 1 || i > n) {
        work_.DataError = 1;
        EndOfPoints_ = true;
        return;
    }
    work_.CharacteristicResult = work_.MeasuredValues[i];
    work_.CharacteristicArgument = work_.RequiredValues[i];
    // The last point is delivered as valid and still gets summed. The range test below is skipped
    // for it, so a table with a single point is not tested against the range.
    if (i == n) {
        EndOfPoints_ = true;
        return;
    }
    // The test is repeated at each point before the last, but an error ends the pass, so the
    // messages do not repeat. If both ends of the range lie outside, both are reported.
    if (rangeOutsideTable(work_.RangeLow)) {
        dialogs_.showMessage(kStartOutsideMessage);
        work_.DataError = 1;
    }
    if (rangeOutsideTable(work_.RangeHigh)) {
        dialogs_.showMessage(kEndOutsideMessage);
        work_.DataError = 1;
    }
    PointIndex_ = i + 1;
}

// Walks from FitLow_ in steps of FitStep, taking the previous argument from the work area, so
// EvaluateCharacteristic must leave it there unchanged.
void PolynomialFit::deliverSample() {
    if (FirstPoint_) {
        work_.CharacteristicArgument = FitLow_;
        FirstPoint_ = false;
    } else {
        const long double previous = work_.CharacteristicArgument;
        work_.CharacteristicArgument = previous + work_.FitStep;
        // A step below the resolution of the arguments leaves them where they
        // are, and the pass would never get past the end of the range.
        if (!(work_.CharacteristicArgument > previous)) {
            dialogs_.showMessage(kStepMessage);
            work_.DataError = 1;
            EndOfPoints_ = true;
            return;
        }
    }
    characteristics_.EvaluateCharacteristic();
    // The sample that passes the end is still used. A range of 0 to 100 with step 30 gives 0, 30,
    // 60, 90 and 120; with step 50 it gives 0, 50, 100 and 150, because reaching the end exactly
    // does not stop the pass.
    if (work_.CharacteristicArgument > FitHigh_) EndOfPoints_ = true;
}

// Collects the sums of y * x^k up to N and of x^k up to 2N, the highest power the matrix needs.
// For N = 1 and the points (1, 2) and (2, 3), the power sums are 2, 3, 5 and the right-hand sums
// 5, 8.
void PolynomialFit::AccumulateFitSums() {
    const int32_t N = work_.RequestedDegree;
    if (!ValidDegree(N)) {
        work_.DataError = 1;
        return;
    }
    PointIndex_ = 1;
    do {
        NextFitPoint();
        const long double x = work_.CharacteristicResult;
        const long double y = work_.CharacteristicArgument;
        // Tested before anything is added, since after an error x and y may still belong to an
        // earlier point.
        if (work_.DataError == 1) return;
        long double p = 1;
        for (int32_t k = 0; k <= N; ++k) {
            RightHandSums_[k] += y * p;
            p *= x;
        }
        p = 1;
        for (int32_t k = 0; k <= 2 * N; ++k) {
            PowerSums_[k] += p;
            p *= x;
        }
        // N + 1 different abscissae are enough for the largest degree, so counting stops there.
        noteAbscissa(x, N + 1);
    } while (!EndOfPoints_);
}

// Counts exactly different values of x; repeated points add nothing. With N = 2 and x = 1, 1, 2, 3
// the count reaches 3. The limit also keeps the list from growing with the number of samples.
void PolynomialFit::noteAbscissa(long double x, int32_t enough) {
    if (distinctAbscissaCount_ >= enough) return;
    for (int32_t i = 0; i < distinctAbscissaCount_; ++i)
        if (distinctAbscissae_[i] == x) return;
    distinctAbscissae_[distinctAbscissaCount_++] = x;
}

// An entry depends only on i + j, so the matrix is symmetric. The power sums 2, 3, 5 give the rows
// 2 3 and 3 5; with right-hand sums 5 and 8 the solution is 1 and 1, that is y = 1 + x.
void PolynomialFit::BuildNormalMatrix() {
    const int32_t N = work_.RequestedDegree;
    if (!ValidDegree(N)) return;
    for (int32_t i = 0; i <= N; ++i)
        for (int32_t j = 0; j <= N; ++j)
            NormalMatrix_[i][j] = PowerSums_[i + j];
}

bool PolynomialFit::SolveForDegree(int32_t d) {
    // Fewer distinct abscissae than coefficients make the normal equations
    // singular; rounding hides that from the elimination (the last pivots come
    // out tiny instead of zero), so it is counted here. The solution goes into
    // a scratch table first: a singular system, or one whose solution overflowed
    // on the way, must not leave half a row behind for the download to send.
    SystemMatrix solution{};
    // The order of the tests counts: the degree is validated before it is used as an index, and
    // the solution is examined only after the solver succeeded. Degree 2 needs at least 3 distinct
    // abscissae.
    const bool solved = ValidDegree(d) && d < distinctAbscissaCount_ &&
                        SolveGaussJordan(NormalMatrix_, RightHandSums_, d, solution) && FiniteUpTo(solution[d], d);
    if (!solved) {
        work_.DataError = 1;
        return false;
    }
    // Only row d is replaced, so the rows solved for other degrees survive the search.
    for (int32_t k = 0; k <= d; ++k) polynomial_.PolynomialCoefficients[d][k] = solution[d][k];
    return true;
}

// Treats the two ends differently: a coefficient that is too large is reported but kept, while one
// that is too small becomes 0. An exact 0 is no underflow. Each message appears once however many
// coefficients are affected.
void PolynomialFit::CheckCoefficientRange() {
    const int32_t n = work_.PolynomialDegree;
    if (!ValidDegree(n)) return;
    bool overflow = false;
    bool underflow = false;
    auto& row = polynomial_.PolynomialCoefficients[n];
    for (int32_t k = 0; k <= n; ++k) {
        long double& c = row[k];
        const long double magnitude = std::fabs(c);
        if (magnitude >= kOverflowBound) {
            overflow = true;
        } else if (magnitude > 0 && magnitude <= kUnderflowBound) {
            c = 0;
            underflow = true;
        }
    }
    if (overflow) dialogs_.showMessage(kOverflowMessage);
    if (underflow) dialogs_.showMessage(kUnderflowMessage);
}

void PolynomialFit::ComputeFitResiduals(int32_t d) {
    if (!ValidDegree(d)) {
        work_.DataError = 1;
        return;
    }
    // The points are walked again from the start, so the pass flags and the index must be reset as
    // they were before the summing.
    FirstPoint_ = true;
    EndOfPoints_ = false;
    work_.DataError = 0;
    long double& maxDeviation = polynomial_.MaxDeviation[d];
    maxDeviation = 0;
    if (work_.FitState == kFilePoints) CheckPointFileReadable();
    PointIndex_ = 1;
    do {
        NextFitPoint();
        const long double x = work_.CharacteristicResult;
        const long double y = work_.CharacteristicArgument;
        if (work_.DataError == 1) return;
        // The deviation is measured in y, the required value, which is why it can later be
        // expressed as a percentage of the range.
        const long double deviation = std::fabs(y - EvaluatePolynomial(d, x));
        if (deviation > maxDeviation) maxDeviation = deviation;
    } while (!EndOfPoints_);
}

void PolynomialFit::CheckPointFileReadable() { characteristics_.CheckLinearizationFile(); }

// Coefficient k belongs to x^k, the same order in which the sums were built. The row 1, 1 at x = 2
// gives 1 + 2 = 3.
long double PolynomialFit::EvaluatePolynomial(int32_t d, long double x) const {
    if (!ValidDegree(d)) return 0;
    const auto& row = polynomial_.PolynomialCoefficients[d];
    long double s = 0;
    long double p = 1;
    for (int32_t k = 0; k <= d; ++k) {
        s += row[k] * p;
        p *= x;
    }
    return s;
}

// A deviation of 0.5 in a range from 0 to 200 is 0.25 %. The span is not 0 here, because
// CheckFitParameters has refused such a range.
long double PolynomialFit::percentOfSpan(long double deviation) const {
    return deviation / (work_.RangeHigh - work_.RangeLow) * 100;
}

void PolynomialFit::ReportMaxDeviation() {
    const int32_t n = work_.PolynomialDegree;
    if (!ValidDegree(n)) return;
    const long double percent = percentOfSpan(polynomial_.MaxDeviation[n]);
    // The table gets the unrounded percentage whether or not the message is wanted; rounding
    // affects only the text.
    polynomial_.MaxDeviationPercent[n] = percent;
    if (linearizationChoice_ != kDeviationReportChoice) return;
    // Three decimals, a half going to the even neighbour (the default rounding).
    const long double rounded = std::nearbyint(percent * 1000) / 1000;
    dialogs_.showMessage(kDeviationMessage + General(rounded));
}

// Tests whether the polynomial rises over the x values that belong to the range, so that one input
// gives one output. The characteristic supplies those values for both range ends. With 0 and 10
// the tested stretch is -6 to 16, in steps of 22 / 5 = 4.4. FitStep and the characteristic's
// argument and result are overwritten on the way.
void PolynomialFit::CheckPolynomialMonotony(int32_t d) {
    work_.CharacteristicArgument = work_.RangeLow;
    characteristics_.EvaluateCharacteristic();
    const long double cL = work_.CharacteristicResult;
    work_.CharacteristicArgument = work_.RangeHigh;
    characteristics_.EvaluateCharacteristic();
    const long double cH = work_.CharacteristicResult;

    const long double lo = cL - kMonotonyWidening * (cH - cL);
    const long double hi = cH + kMonotonyWidening * (cH - cL);
    work_.FitStep = (hi - lo) / kMonotonyIntervals;
    long double u = lo;
    long double P = EvaluatePolynomial(d, u);
    while (u < hi) {
        const long double next = u + work_.FitStep;
        // A range so narrow that the step is lost in rounding would never end.
        if (!(next > u)) break;
        const long double nextP = EvaluatePolynomial(d, next);
        const long double slope = (nextP - P) / (next - u);
        // Written as a negation so that a flat stretch and a slope that is no number are reported
        // as well. Each failing interval gives its own pair of messages, and DataError stays as it
        // was.
        if (!(slope > 0)) {
            dialogs_.showMessage(kNotMonotonicMessage);
            dialogs_.showMessage(General(u) + "  " + General(P) + "  " + General(slope));
        }
        // The end of one interval becomes the start of the next, which saves evaluating the
        // polynomial twice at each boundary.
        u = next;
        P = nextP;
    }
}

// The search does not run CheckCoefficientRange, so its rows can still hold coefficients that are
// too small. Here such a row disqualifies the degree instead of being altered. Zero is allowed.
bool PolynomialFit::RowOutOfDeviceRange(int32_t d) const {
    if (!ValidDegree(d)) return true;
    const auto& row = polynomial_.PolynomialCoefficients[d];
    for (int32_t k = 0; k <= d; ++k) {
        const long double magnitude = std::fabs(row[k]);
        if (magnitude != 0 && (magnitude > kOverflowBound || magnitude < kUnderflowBound)) return true;
    }
    return false;
}

void PolynomialFit::percentagesUpTo(int32_t N) {
    for (int32_t d = 0; d <= N; ++d)
        polynomial_.MaxDeviationPercent[d] =
            percentOfSpan(polynomial_.MaxDeviation[d]);
}

// Strict comparison keeps the lower degree when two are equal, and degree 0 remains if no higher
// one qualifies. With 5, 2, 2 and 1 % for degrees 0 to 3, the choice is 3; if degree 3 is not
// representable and only representable ones count, it is 1.
int32_t PolynomialFit::leastDeviationDegree(bool representableOnly) const {
    const int32_t N = work_.PolynomialDegree;
    const auto& percent = polynomial_.MaxDeviationPercent;
    int32_t chosen = 0;
    for (int32_t d = 1; d <= N; ++d) {
        if (!(percent[d] < percent[chosen])) continue;
        if (representableOnly && RowOutOfDeviceRange(d)) continue;
        chosen = d;
    }
    return chosen;
}

void PolynomialFit::ChooseRepresentableDegree() {
    const int32_t N = work_.PolynomialDegree;
    if (!ValidDegree(N)) return;
    // leastDeviationDegree compares the percentages, so they must be filled in before it is
    // called.
    percentagesUpTo(N);
    const int32_t chosen = leastDeviationDegree(true);
    dialogs_.showMessage(kChosenDeviationMessage +
                         General(polynomial_.MaxDeviationPercent[chosen]));
    CheckPolynomialMonotony(chosen);
    // The chosen degree replaces the largest one searched, so later readers of PolynomialDegree
    // find the row that was selected.
    work_.PolynomialDegree = chosen;
}

// Shows one message for each degree from 0 to N and leaves the choice to the operator:
// PolynomialDegree stays at N and no monotony test is run.
void PolynomialFit::ReportDeviationPerDegree() {
    const int32_t N = work_.PolynomialDegree;
    if (!ValidDegree(N)) return;
    for (int32_t d = 0; d <= N; ++d) {
        long double& percent = polynomial_.MaxDeviationPercent[d];
        percent = percentOfSpan(polynomial_.MaxDeviation[d]);
        dialogs_.showMessage(kDegreeDeviationMessage + General(percent));
    }
}

// Compares the degrees by deviation alone, without regard to the size of the coefficients. The
// chosen degree goes into the message and the monotony test, while PolynomialDegree stays at N.
void PolynomialFit::ChooseLeastDeviation() {
    const int32_t N = work_.PolynomialDegree;
    if (!ValidDegree(N)) return;
    percentagesUpTo(N);
    const int32_t chosen = leastDeviationDegree(false);
    dialogs_.showMessage(kLeastDeviationMessage +
                         General(polynomial_.MaxDeviationPercent[chosen]));
    CheckPolynomialMonotony(chosen);
}

}  // namespace kr3::lin
