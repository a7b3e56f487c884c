#pragma once
// The numbers the console, the characteristics, the fits and the link's
// download routines hand to one another. One instance lives for the whole run,
// owned by the main window and passed by reference to whoever needs it.

#include <array>
#include <cstdint>
#include <string>

namespace kr3::lin {

// Capacity of the point tables (1-based; the point-file reader fills at most 101).
inline constexpr int kPointTableSize = 1000;
inline constexpr int kMaxFilePoints = 100;

struct LineInverse {
    long double C = 0;  // slope: x = C * y + D
    long double D = 0;  // intercept
};

struct LinearizationWorkArea {
    // Point tables of the last point file; index 0 is unused.
    std::array<long double, kPointTableSize + 1> MeasuredValues{};
    std::array<long double, kPointTableSize + 1> RequiredValues{};
    uint8_t PointCount = 0;
    int32_t LoadedPointCount = 0;
    int32_t SelectedDegree = 0;
    LineInverse FileLineInverse;

    // Type bytes of the transducer's linearization (EEPROM 425..427).
    uint8_t CharacteristicType = 0;
    uint8_t SplineCurveType = 0;
    uint8_t LinearizationSource = 0;

    // Characteristic evaluation and fit control.
    long double CharacteristicArgument = 0;
    long double CharacteristicResult = 0;
    long double RangeLow = 0;
    long double RangeHigh = 0;
    long double FitStep = 0;
    int32_t FitCurveType = 0;
    int32_t FitMode = 0;
    int32_t FitState = 0;
    bool SwapAxes = false;
    int32_t RequestedDegree = 0;
    int32_t PolynomialDegree = 0;
    int32_t DataError = 0;
    int32_t FileOk = 0;
    std::string LinearizationFile;  // the name last assigned to the point file

    // Spline backup file.
    int32_t BackupFileOpen = 0;
    long double BackupIntervalCount = 0;  // the count record as read or written
    long double BackupRangeLow = 0;
    long double BackupRangeHigh = 0;
};

}  // namespace kr3::lin
