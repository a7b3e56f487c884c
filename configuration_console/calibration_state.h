#pragma once
// The eight numbers of the two-point calibration on "Kalibrace". Each is taken
// from its field's text only when the field's parse handler accepts it; the
// measure buttons and the range conversion write texts, never these values.
// All start at 0, whatever the fields show at start.

namespace kr3::console {

struct CalibrationState {
    long double CalLow = 0;    // pH of the lower buffer
    long double CalHigh = 0;   // pH of the upper buffer
    long double MeasLow = 0;   // voltage measured in the lower buffer
    long double MeasHigh = 0;  // voltage measured in the upper buffer
    long double LimLow = 0;    // wanted range, pH
    long double LimHigh = 0;
    long double LimLowV = 0;  // the range in volts, as the operator last confirmed it
    long double LimHighV = 0;
};

}  // namespace kr3::console
