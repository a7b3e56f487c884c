#include "configuration_console/entry_rules.h"

#include <cmath>

#include "linearization/characteristics.h"
#include "platform/number_text.h"

namespace kr3::console {

namespace {

bool Converts(const char* text) {
    try {
        platform::StrToFloat(text);
        return true;
    } catch (const platform::ConversionError&) {
        return false;
    }
}

}  // namespace

// --- Decimal separator ---

uint8_t ProbeDotDecimalLocale() {
    // Probed on every call: the separator may change while the program runs.
    if (Converts("1.0")) return 1;
    if (Converts("1,0")) return 0;
    platform::SetDecimalSeparator('.');
    return 1;
}

std::string RewriteSeparators(std::string text, uint8_t dotLocale) {
    const char from = dotLocale ? ',' : '.';
    const char to = dotLocale ? '.' : ',';
    // Both are ASCII, so no byte of a UTF-8 sequence is ever mistaken for one.
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

// --- Linearization choice ---

std::string CompleteLinearizationChoice(const std::string& text) {
    if (text.empty()) return text;
    switch (text.front()) {
        case 'L':
        case 'l':
            return kLinearized;
        case 'N':
        case 'n':
            return kUnlinearized;
        case 'Z':
        case 'z':
            return kFromFile;
        default:
            return text;
    }
}

LinearizationChoice ClassifyLinearizationChoice(const std::string& text) {
    if (text == kLinearized) return LinearizationChoice::Linearized;
    if (text == kUnlinearized) return LinearizationChoice::Unlinearized;
    if (text == kFromFile) return LinearizationChoice::FromFile;
    return LinearizationChoice::Invalid;
}

// --- Range ---

std::optional<AllowedInterval> PointFileInterval(const lin::LinearizationWorkArea& work) {
    const int last = work.PointCount;
    if (last < 1) return std::nullopt;
    return AllowedInterval{work.RequiredValues[1], work.RequiredValues[static_cast<std::size_t>(last)]};
}

std::optional<AllowedInterval> SensorInterval(int characteristicType) {
    const std::optional<lin::RangeLimits> limits = lin::SensorRangeLimits(characteristicType);
    if (!limits) return std::nullopt;
    return AllowedInterval{limits->Low, limits->High};
}

RangeAllowance AllowedRangeFor(const std::string& linearization, const lin::LinearizationWorkArea& work) {
    switch (ClassifyLinearizationChoice(linearization)) {
    case LinearizationChoice::FromFile: return {PointFileInterval(work), ""};
    case LinearizationChoice::Linearized:
        if (const std::optional<AllowedInterval> sensor = SensorInterval(work.CharacteristicType))
            return {sensor, kCelsiusUnit};
        break;
    case LinearizationChoice::Unlinearized:
    case LinearizationChoice::Invalid: break;
    }
    return {kInputInterval, kInputUnit};
}

uint8_t IntervalReversed(const AllowedInterval& interval) { return interval.high - interval.low < 0 ? 1 : 0; }

bool OutsideInterval(long double value, const AllowedInterval& interval) {
    const bool reversed = IntervalReversed(interval) == 1;
    const long double lower = reversed ? interval.high : interval.low;
    const long double upper = reversed ? interval.low : interval.high;
    return value < lower || value > upper;
}

bool SpanBelowMinimum(long double start, long double end, long double minimumSpan) {
    return std::fabs(end - start) < minimumSpan - 0.0000001L;
}

std::string FormatRangeLimit(long double value) { return platform::FloatToStrFixed(value, 3, '.', 3); }

namespace {
std::string WithUnit(std::string text, const std::string& unit) {
    if (!unit.empty()) text += " " + unit;
    return text;
}
}  // namespace

std::string IntervalMessage(const std::string& begin, const AllowedInterval& interval, const std::string& unit) {
    return WithUnit(begin + FormatRangeLimit(interval.low) + " až " + FormatRangeLimit(interval.high), unit);
}

std::string SpanMessage(long double minimumSpan, const std::string& unit) {
    return WithUnit("Povolené minimální rozpětí je " + FormatRangeLimit(minimumSpan), unit);
}

// --- Fault current ---

bool IsFaultCurrentChoice(const std::string& text) {
    return text == "nadproud" || text == "podproud" || text == "vyřazen";
}

// --- Damping ---

bool DampingTimeOutOfLimits(long double dampingTime) {
    return !(dampingTime >= kMinDampingTime && dampingTime <= kMaxDampingTime);
}

float DampingFilterCoefficient(long double dampingTime) {
    const long double T = dampingTime;
    // A time constant that is no number has no filter of its own: the input
    // passes undamped rather than a coefficient outside the transducer's range.
    if (std::isnan(T)) return kMaxFilterCoefficient;
    float k = kMaxFilterCoefficient;
    if (T > kMaxDampingTime) {
        // The fitted quadratic peaks at about 614 s and falls back to zero at
        // about 1228 s, so past the allowed maximum its reciprocal would grow
        // again up to an undamped filter. Longer times than the maximum get the
        // slowest filter, which is what the floor below gives from 37.7 s on.
        k = kMinFilterCoefficient;
    } else if (T >= 0.8L) {
        k = static_cast<float>(1.0L / (-0.011217625L * T * T + 13.7776336L * T - 3.41301846L));
    }
    if (T >= 0.5L && T <= 0.8L) k = 0.5f;
    if (T < 0.5L) k = 1.0f;
    if (k < 0.002L) k = kMinFilterCoefficient;
    if (k > 1.0L) k = kMaxFilterCoefficient;
    return k;
}

}  // namespace kr3::console
