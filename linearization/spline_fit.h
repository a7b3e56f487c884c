#pragma once
// The clamped cubic spline through 20 knots of a sensor characteristic: it maps
// the characteristic's value (what the transducer measures) back to the range
// value (what it must output). The knots and the four coefficient tables stay
// in the SplineTables for the linearization download; the fit's working data
// and quality figures stay in SplineTables::Fit.
//
// The fit reads its inputs from the work area (RangeLow, RangeHigh,
// FitCurveType, FitMode, FitState, SwapAxes) and reports a failure by a message
// and DataError = 1.

#include <cstdint>
#include <string>

#include "linearization/characteristics.h"
#include "linearization/spline_backup.h"
#include "linearization/spline_tables.h"
#include "linearization/work_area.h"
#include "platform/operator_dialogs.h"
#include "platform/settings_store.h"

namespace kr3::lin {

inline constexpr const char* kSplineFitFailedMessage = "Chyba cteni v SPLUNIT1 prip.klonu,stiskni ENTER";
inline constexpr const char* kSplineParameterMessage = "Chyba poc.intervalu nebo teploty nebo kroku";
inline constexpr const char* kSplineKnotsNotRisingMessage =
    "Charakteristika nema v uzlech spline rostouci hodnoty, spline nelze spocitat";
inline constexpr const char* kSplineSlopeMessage =
    "Charakteristika dava stejne hodnoty pro krajni smernici spline, spline nelze spocitat";
inline constexpr const char* kSplineSingularMessage = "Soustava rovnic spline nema reseni, spline nelze spocitat";
inline constexpr const char* kSquareRootQuestion =
    "Chcete převést prvni část úseku na linearni (do 0.1% z rozpětí)?";
inline constexpr const char* kOverflowMessage = "Doslo k preteceni";
inline constexpr const char* kUnderflowMessage = "Doslo k podteceni";
inline constexpr const char* kInjectiveMessage = "fce je prosta";
inline constexpr const char* kNotInjectiveMessage = "fce neni prosta";

// The bounds of the transducer's 4-byte real.
inline constexpr long double kDeviceFloatMax = 1.7014117e38L;
inline constexpr long double kDeviceFloatMin = 2.9387359e-39L;

// The injectivity test is kept but not run after a fit.
inline constexpr bool kSplineInjectivityTestOn = false;

// The dispatcher on FitMode: 1 one fit of 20 intervals (SplineIntervalCount 20
// after a success, unchanged after a failure, which also shows
// kSplineFitFailedMessage); 2..4 the interval-count searches; 5 sets FitState
// to 3; anything else does nothing.
void RunSplineFit(LinearizationWorkArea& work, SplineTables& tables, platform::OperatorDialogs& dialogs,
                  const std::string& backupFileName);
inline void RunSplineFit(LinearizationWorkArea& work, SplineTables& tables, platform::OperatorDialogs& dialogs,
                         const platform::SettingsStore& settings) {
    RunSplineFit(work, tables, dialogs, SplineBackupFileName(settings));
}

// One fit and its steps, for RunSplineFit and for the tests that look at a step.
class SplineFitter {
public:
    SplineFitter(LinearizationWorkArea& work, SplineTables& tables, platform::OperatorDialogs& dialogs,
                 std::string backupFileName);

    void RunSplineFit();
    // Returns at once when FitState is 3; else every step below in order, with
    // FitIntervalCount 20. A failing step sets DataError and ends the fit.
    void FitSplineFixedIntervals();

    // Each returns false (with DataError 1 and its message) when the fit must end.
    bool CheckSplineParameters();
    bool BuildSplineSystem();
    bool SolveSplineSystem();
    void ComputeSplineCoefficients(bool createBackup);
    void AskStraightFirstPiece();
    void CheckCoefficientRange();
    bool ComputeSplineResiduals();
    void ComputeSplineRms();
    void ComputeSplineDeviationPercent();
    void CheckSplineInjective();
    // The switched-off body of CheckSplineInjective: "fce neni prosta" at the
    // first slope that is not positive over the widened range, else "fce je prosta".
    void CheckSplineInjectiveNow();

    // The searches of FitMode 2..4 over the interval counts 3..20.
    void SearchSplineIntervals();
    int ChooseSplineRepresentableCount();
    void ComputeSplinePercentPerCount();
    int ChooseSplineLeastDeviation();
    bool SplineRowOutOfDeviceRange(int32_t k) const;

private:
    LinearizationWorkArea& work_;
    SplineTables& tables_;
    SplineFitStore& fit_;
    platform::OperatorDialogs& dialogs_;
    std::string backupFileName_;
    Characteristics characteristics_;
    bool backupWritten_ = false;       // this fit's own file is the one to read back
    bool backupFailureShown_ = false;  // a walk shows a failed read once, not per point
    long double sumOfSquares_ = 0;     // of the last complete walk
    int walkPoints_ = 0;

    struct Point {
        long double x;
        long double y;
    };
    bool evaluate(long double argument, long double& result);
    bool pointAt(long double argument, Point& point);
    bool fail(const char* message);
    void reloadBackup();
    void computeKnotOrdinates(int n);
    void keepSearchRow(int k);
    void showChosenRow(int best);
};

}  // namespace kr3::lin
