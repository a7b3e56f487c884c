#pragma once
// The rules of the measurement and the two-point calibration apart from the
// widgets: the text of a measured or computed voltage, the checks of the range
// conversion and of the calibration write in their order, and the conversion
// from pH to volts through the line of the two calibration points.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "configuration_console/calibration_state.h"

namespace kr3::console {

inline constexpr const char* kBadCalibrationValueText = "Špatně zadaná hodnota.";
inline constexpr const char* kEqualRangeLimitsText = "Dolní a horní mez rozsahu jsou stejné !";
inline constexpr const char* kEqualCalibrationPointsText = "Dolní a horní bod kalibrace nemůže být stejný !";
inline constexpr const char* kEqualMeasuredValuesText =
    "Dolní a horní změřená hodnota při kalibraci nemůže být stejná !";
inline constexpr const char* kCalibrationSpanTooSmallText = "Příliž malé rozpětí kalibračních hodnot !";
inline constexpr const char* kVoltSpanTooSmallText = "Příliž malé rozpětí mezi dolní a horní mezí rozsahu !";
inline constexpr const char* kConversionFailedText = "Při přepočtu došlo k chybě !";
inline constexpr const char* kLowVoltLimitMissingText = "Dolní mez měřicího rozsahu není vyplněna !";
inline constexpr const char* kHighVoltLimitMissingText = "Horní mez měřicího rozsahu není vyplněna !";

// The narrowest span in volts the calibration write accepts.
inline constexpr long double kMinimumVoltSpan = 0.1L;

// Three decimals and "." whatever the locale: these texts are read back by
// the parse handlers, which adapt the separator themselves.
std::string ThreeDecimalText(float value);

// The field a refusal puts the focus into.
enum class CalibrationField { None, EdCalLow, EdMeasLowVal, EdLowLim, EdLowLimV, EdHighLimV };

struct CalibrationRefusal {
    const char* message;
    CalibrationField focus;
    // By text: the same message may sit at different addresses in different units.
    bool operator==(const CalibrationRefusal& other) const {
        return std::string_view(message) == other.message && focus == other.focus;
    }
};

// A range in volts, narrowed to single: the texts the calibration writes.
struct VoltRange {
    float low;
    float high;
    bool operator==(const VoltRange&) const = default;
};

using CalibrationOutcome = std::variant<CalibrationRefusal, VoltRange>;

// The range conversion after its fields are parsed: the checks in their order,
// then the limits in volts on the line through the two calibration points.
CalibrationOutcome ConvertRangeToVolts(const CalibrationState& values);

// The calibration write before anything is parsed: both limit fields in volts
// must hold some text.
std::optional<CalibrationRefusal> MissingVoltLimit(bool lowEmpty, bool highEmpty);

// The calibration write after its two fields are parsed: the range that goes
// into the range fields of "Konfigurace", or why it does not.
CalibrationOutcome RangeToWrite(long double lowV, long double highV);

}  // namespace kr3::console
