#pragma once
// The rules behind the checks of the "Konfigurace" entries, apart from the
// widgets: the decimal separator of typed numbers, the linearization choice,
// the allowed interval and span of the range, the fault-current choice and the
// damping filter coefficient. The handlers of the main window apply them to
// the fields; the tests run them on plain values.

#include <cstdint>
#include <optional>
#include <string>

#include "linearization/work_area.h"

namespace kr3::console {

// --- Decimal separator of typed numbers ---

// 1 when the locale converts "1.0", 0 when it converts "1,0". A locale that
// converts neither (its separator is some third character) could never take a
// number typed in this program; it is switched to "." for the rest of the run,
// so that every field converts and shows numbers the same way, and 1 is
// returned.
uint8_t ProbeDotDecimalLocale();

// Every "," becomes "." (dotLocale 1) or every "." becomes "," (dotLocale 0);
// nothing else is touched.
std::string RewriteSeparators(std::string text, uint8_t dotLocale);

// --- Linearization choice ---

inline constexpr const char* kLinearized = "linearizováno";
inline constexpr const char* kUnlinearized = "nelinearizováno";
inline constexpr const char* kFromFile = "ze souboru";

// The choice a text stands for once its first letter has decided it: "l"/"L",
// "n"/"N" and "z"/"Z" give the full choice, whatever follows; any other text is
// returned as it is.
std::string CompleteLinearizationChoice(const std::string& text);

enum class LinearizationChoice { Linearized, Unlinearized, FromFile, Invalid };
LinearizationChoice ClassifyLinearizationChoice(const std::string& text);

// --- Range ---

struct AllowedInterval {
    long double low = 0;
    long double high = 0;
    bool operator==(const AllowedInterval&) const = default;
};

// The input's own span, −0.5 V to +1 V: the interval of every choice that is
// not a linearization from a file.
inline constexpr AllowedInterval kInputInterval{-0.5L, 1.0L};
inline constexpr const char* kInputUnit = "V";

// The required values of the first and the last point of the loaded point
// file, in file order (they may fall). Nothing when no point is loaded: then
// there is no interval to test against.
std::optional<AllowedInterval> PointFileInterval(const lin::LinearizationWorkArea& work);

inline constexpr const char* kCelsiusUnit = "°C";

// The limits in °C of a sensor characteristic (0..12), the range a spline over
// it is fitted for; nothing for the other curves.
std::optional<AllowedInterval> SensorInterval(int characteristicType);

// What the range ends are held to, and the unit the range messages give.
struct RangeAllowance {
    // Nothing: "ze souboru" with no point loaded, where nothing holds the range.
    std::optional<AllowedInterval> interval;
    std::string unit;
    bool operator==(const RangeAllowance&) const = default;
};

// "ze souboru": the point file's first and last required values, in the
// required values' unknown unit. "linearizováno" over a sensor characteristic
// (CharacteristicType 0..12): the range is in °C, held to the sensor's limits.
// Every other choice: the input's −0.5 … 1 V.
RangeAllowance AllowedRangeFor(const std::string& linearization, const lin::LinearizationWorkArea& work);

// 1 when the interval runs downwards (high below low).
uint8_t IntervalReversed(const AllowedInterval& interval);
// Both ends of the interval are allowed values, whichever way it runs.
bool OutsideInterval(long double value, const AllowedInterval& interval);

// True when the span between the range ends is below the minimum; a span of
// exactly the minimum passes in spite of rounding.
bool SpanBelowMinimum(long double start, long double end, long double minimumSpan);

// A limit as the range messages show it: three decimals, always with ".".
std::string FormatRangeLimit(long double value);
// `begin` + "<low> až <high>" + " <unit>" (no blank when there is no unit).
std::string IntervalMessage(const std::string& begin, const AllowedInterval& interval, const std::string& unit);
// "Povolené minimální rozpětí je <span>" + " <unit>".
std::string SpanMessage(long double minimumSpan, const std::string& unit);

// --- Fault current ---

// Exactly one of "nadproud", "podproud", "vyřazen", case included.
bool IsFaultCurrentChoice(const std::string& text);

// --- Damping ---

inline constexpr long double kMinDampingTime = 0.1L;
inline constexpr long double kMaxDampingTime = 100.0L;
inline constexpr float kMinFilterCoefficient = 0.002f;
inline constexpr float kMaxFilterCoefficient = 1.0f;

// Outside 0.1 s to 100 s (a value that is no number counts as outside).
bool DampingTimeOutOfLimits(long double dampingTime);

// The transducer's filter coefficient k for the time constant T in seconds:
// 1 below 0.5 s, 0.5 from 0.5 s to 0.8 s, above that the reciprocal of the
// fitted quadratic, always within 0.002 to 1.
float DampingFilterCoefficient(long double dampingTime);

}  // namespace kr3::console
