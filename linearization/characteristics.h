#pragma once
// The transfer functions of the sensors a transducer can be linearized for,
// selected by a CurveType code:
//   0..8   thermocouples N, K, T, J, E, R, S, B, L: °C -> V
//   9, 10  Pt100, Pt1000: °C -> Ohm          11, 12  Ni100, Ni1000: °C -> Ohm
//   13     the spline kept in the backup file
//   14     the line through the point file's first and last points
//   15     square root over the measuring range      16  identity
// Inputs and outputs pass through the work area, as the fits and the console
// expect; messages go to the operator dialogs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "linearization/spline_tables.h"
#include "linearization/work_area.h"
#include "platform/operator_dialogs.h"

namespace kr3::lin {

inline constexpr int kBackupSplineCurve = 13;
inline constexpr int kFileLineCurve = 14;
inline constexpr int kSquareRootCurve = 15;
inline constexpr int kIdentityCurve = 16;

// c0..c20 in µV, index = power; entries above the degree are 0.
using CoefficientTable = std::array<long double, 21>;

// 1e-6 * sum of c[i] * u^i for i = 0..Degree, u = (x - Offset) / Scale, by
// Horner's rule. A negative Degree gives 0.
long double EvaluateCoefficientTable(const CoefficientTable& Coefficients, int32_t Degree, long double Offset,
                                     long double Scale, long double x);

// The thermocouple and resistance-thermometer functions (codes 0..12); nothing
// for the other codes.
std::optional<long double> SensorValue(int curveType, long double x);

struct RangeLimits {
    long double Low;
    long double High;
};
// The limits of a sensor type (codes 0..12) as the spline's parameter check
// passes them to CheckRangeLimits; nothing for codes without limits.
std::optional<RangeLimits> SensorRangeLimits(int curveType);

class Characteristics {
public:
    Characteristics(LinearizationWorkArea& work, SplineTables& spline, platform::OperatorDialogs& dialogs,
                    std::string splineBackupFileName);

    // Sets CharacteristicResult to the characteristic CharacteristicType at
    // CharacteristicArgument. An unknown code and a failed read of the backup
    // file leave the result as it was and set DataError.
    void EvaluateCharacteristic();

    // "Prekrocena dolni mez" when Low > RangeLow, "Prekrocena horni mez" when
    // High < RangeHigh; each sets RangeLimitError. Nothing clears it here.
    void CheckRangeLimits(long double Low, long double High, int32_t& RangeLimitError);

    // Whether the point file last assigned can still be opened: FileOk 1 or 0,
    // with "Soubor nenalezen" for 0.
    void CheckLinearizationFile();

    // Code 13: reads the backup file into BackupKnots and SplineA..SplineD and
    // evaluates that spline.
    void EvaluateSplineFromBackup();

    const std::string& splineBackupFileName() const { return backupFileName_; }
    void setSplineBackupFileName(std::string name) { backupFileName_ = std::move(name); }

private:
    LinearizationWorkArea& work_;
    SplineTables& spline_;
    platform::OperatorDialogs& dialogs_;
    std::string backupFileName_;

    void backupReadFailed(const std::string& message);
};

}  // namespace kr3::lin
