#include "configuration_console/measurement_rules.h"

#include "transducer_link/device_float.h"

#include <cmath>

#include "configuration_console/entry_rules.h"
#include "platform/number_text.h"

namespace kr3::console {

namespace {

// A share of the tenth that the calibration points may fall short of it. The
// tenth is taken from a span narrowed to single, and pH values typed in
// decimals are not exact in binary (5.4 − 4 comes out a hair under 1.4): a
// pair exactly a tenth of the range apart must pass all the same.
constexpr long double kTenthTolerance = 1e-6L;

// `span` is the wanted range's, narrowed to single.
bool CalibrationPointsTooClose(const CalibrationState& v, float span) {
    const long double tenth = static_cast<long double>(span) / 10;
    const long double apart = std::fabs(v.CalHigh - v.CalLow);
    return apart < tenth * (1 - kTenthTolerance);
}

}  // namespace

std::string ThreeDecimalText(float value) { return platform::FloatToStrFixed(value, 3, '.'); }

CalibrationOutcome ConvertRangeToVolts(const CalibrationState& v) {
    if (v.LimLow == v.LimHigh) return CalibrationRefusal{kEqualRangeLimitsText, CalibrationField::EdLowLim};
    if (v.CalLow == v.CalHigh) return CalibrationRefusal{kEqualCalibrationPointsText, CalibrationField::EdCalLow};
    if (v.MeasLow == v.MeasHigh) return CalibrationRefusal{kEqualMeasuredValuesText, CalibrationField::EdMeasLowVal};
    // A range too wide for a single is an overflow of the conversion, like a
    // limit in volts beyond it, not a calibration whose points are too close.
    const std::optional<float> span = link::NarrowToSingle(std::fabs(v.LimHigh - v.LimLow));
    if (!span) return CalibrationRefusal{kConversionFailedText, CalibrationField::None};
    if (CalibrationPointsTooClose(v, *span))
        return CalibrationRefusal{kCalibrationSpanTooSmallText, CalibrationField::EdCalLow};

    // The line u = k·pH + q through the two calibration points. It usually
    // falls (the electrode's voltage drops as the pH rises); the ends are
    // kept in the order of the pH range all the same.
    const long double k = (v.MeasHigh - v.MeasLow) / (v.CalHigh - v.CalLow);
    const long double q = v.MeasLow - k * v.CalLow;
    const std::optional<float> low = link::NarrowToSingle(k * v.LimLow + q);
    const std::optional<float> high = link::NarrowToSingle(k * v.LimHigh + q);
    if (!low || !high) return CalibrationRefusal{kConversionFailedText, CalibrationField::None};
    return VoltRange{*low, *high};
}

std::optional<CalibrationRefusal> MissingVoltLimit(bool lowEmpty, bool highEmpty) {
    if (lowEmpty) return CalibrationRefusal{kLowVoltLimitMissingText, CalibrationField::EdLowLimV};
    if (highEmpty) return CalibrationRefusal{kHighVoltLimitMissingText, CalibrationField::EdHighLimV};
    return std::nullopt;
}

CalibrationOutcome RangeToWrite(long double lowV, long double highV) {
    if (lowV == highV) return CalibrationRefusal{kEqualRangeLimitsText, CalibrationField::None};
    // A span of exactly 0.1 V passes although 0.4 − 0.3 is a hair under 0.1
    // in binary: the same allowance as the range checks of "Konfigurace".
    if (SpanBelowMinimum(lowV, highV, kMinimumVoltSpan))
        return CalibrationRefusal{kVoltSpanTooSmallText, CalibrationField::None};
    const std::optional<float> low = link::NarrowToSingle(lowV);
    const std::optional<float> high = link::NarrowToSingle(highV);
    if (!low || !high) return CalibrationRefusal{kConversionFailedText, CalibrationField::None};
    return VoltRange{*low, *high};
}

}  // namespace kr3::console
