#pragma once
// The least-squares polynomial y = a0 + a1 x + ... + aN x^N through the points
// of the point file (FitState 1: x measured, y required) or through samples of
// the characteristic over the measuring range (FitState 2: x the
// characteristic's value, y its argument, so the polynomial is the inverse
// characteristic). The normal equations are built in powers of x and solved in
// extended precision; the coefficients are tested against the range of the
// transducer's float, the largest deviation at the points is measured and the
// polynomial's slope is tested across a widened input range.
//
// Inputs and results pass through the work area, as the configuration write and
// the linearization download expect; messages go to the operator dialogs.

#include <array>
#include <cstdint>
#include <string>

#include "linearization/characteristics.h"
#include "linearization/work_area.h"
#include "platform/operator_dialogs.h"

namespace kr3::lin {

inline constexpr int kMaxFitDegree = 20;

// Row d, columns 0..d: a0..ad of the latest fit of degree d (column k is the
// coefficient of x^k). The same shape as the solver's system matrix.
using PolynomialCoefficientTable = std::array<std::array<long double, kMaxFitDegree + 1>, kMaxFitDegree + 1>;
using DegreeTable = std::array<long double, kMaxFitDegree + 1>;

// The fit's results, kept for the whole run next to the work area. A fit of
// degree d rewrites row d and entry d only; the other rows stay from earlier fits.
struct PolynomialTables {
    PolynomialCoefficientTable PolynomialCoefficients{};
    DegreeTable MaxDeviation{};         // per degree: the largest |y - P(x)| at the points
    DegreeTable MaxDeviationPercent{};  // the same in percent of RangeHigh - RangeLow
};

// The text of the linearization choice under which the deviation is reported.
inline constexpr const char* kDeviationReportChoice = "ze souboru";

inline constexpr const char* kFitDataErrorMessage = "Chyba v datech pro linearizaci.";

// Runs the mode that FitMode selects once: 1 one fit of RequestedDegree; 2, 3
// and 4 the degree searches; anything else does nothing. A failure leaves
// DataError 1; PolynomialDegree and the row to send are in the work area and in
// `polynomial`. `linearizationChoice` is the text the linearization combo box
// shows: the deviation is reported only for "ze souboru".
void RunPolynomialFit(LinearizationWorkArea& work, PolynomialTables& polynomial, Characteristics& characteristics,
                      platform::OperatorDialogs& dialogs, const std::string& linearizationChoice);

// The steps of the fit, one method each, so that each can be tested alone.
// The working sums and the point delivery live for one run.
class PolynomialFit {
public:
    PolynomialFit(LinearizationWorkArea& work, PolynomialTables& polynomial, Characteristics& characteristics,
                  platform::OperatorDialogs& dialogs, std::string linearizationChoice);

    void RunPolynomialFit();
    void FitPolynomialOfDegree();
    // False when the search stopped because FitState asked for an abort.
    bool SearchPolynomialDegree();

    void ClearFitSums();
    bool CheckFitParameters();
    void NextFitPoint();
    void AccumulateFitSums();
    void BuildNormalMatrix();
    // Solves the leading (d+1) x (d+1) block into row d. False, with DataError 1
    // and nothing written, when the points summed have fewer than d+1 distinct
    // abscissae or the system has no solution in finite numbers.
    bool SolveForDegree(int32_t d);
    void CheckCoefficientRange();
    void ComputeFitResiduals(int32_t d);
    void CheckPointFileReadable();
    long double EvaluatePolynomial(int32_t d, long double x) const;
    void ReportMaxDeviation();
    void CheckPolynomialMonotony(int32_t d);
    void ChooseRepresentableDegree();
    bool RowOutOfDeviceRange(int32_t d) const;
    void ReportDeviationPerDegree();
    void ChooseLeastDeviation();

    // The working state, for the tests.
    const std::array<long double, 2 * kMaxFitDegree + 1>& PowerSums() const { return PowerSums_; }
    const DegreeTable& RightHandSums() const { return RightHandSums_; }
    const PolynomialCoefficientTable& NormalMatrix() const { return NormalMatrix_; }
    bool EndOfPoints() const { return EndOfPoints_; }

private:
    LinearizationWorkArea& work_;
    PolynomialTables& polynomial_;
    Characteristics& characteristics_;
    platform::OperatorDialogs& dialogs_;
    std::string linearizationChoice_;

    std::array<long double, 2 * kMaxFitDegree + 1> PowerSums_{};
    DegreeTable RightHandSums_{};
    PolynomialCoefficientTable NormalMatrix_{};
    long double FitLow_ = 0;
    long double FitHigh_ = 0;
    int32_t PointIndex_ = 1;
    bool FirstPoint_ = true;
    bool EndOfPoints_ = false;
    // The first distinct abscissae of the summing pass, as many as the degree needs.
    DegreeTable distinctAbscissae_{};
    int32_t distinctAbscissaCount_ = 0;

    void noteAbscissa(long double x, int32_t enough);
    void deliverFilePoint();
    void deliverSample();
    bool rangeOutsideTable(long double end) const;
    long double percentOfSpan(long double deviation) const;
    void percentagesUpTo(int32_t N);
    int32_t leastDeviationDegree(bool representableOnly) const;
};

}  // namespace kr3::lin
