#pragma once
// The inverse of a sensor characteristic by bisection: which argument (a
// temperature for the thermocouples and resistance thermometers) gives a
// stored characteristic value (volts, ohms). Plain computation; the read feeds
// it the characteristics library through a callable.

#include <functional>
#include <optional>

namespace kr3::console {

// The search interval of a sensor, in the characteristic's argument units.
struct InverseInterval {
    long double low;
    long double high;
};

// InverseBounds for CurveType 0..12; nothing for the codes without a search
// interval (13 the backup spline, 14 the file line, 15 the square root, 16 the
// identity and every code above).
std::optional<InverseInterval> InverseBounds(int curveType);

struct BisectionResult {
    long double argument;  // the last midpoint
    int steps;             // characteristic evaluations
};

// Bisects [low, high] for the argument at which the rising characteristic
// reaches `target`. The running bounds are singles, as the transducer's own
// numbers are; the search ends when they are closer than (high - low) / 10^7
// in argument units, or when a midpoint no longer moves them (single precision
// has nothing closer to offer). Either way it ends: there are at most a few
// dozen steps.
BisectionResult BisectCharacteristic(const InverseInterval& bounds, long double target,
                                     const std::function<long double(long double)>& characteristic);

// The argument as the field shows it: to the nearest thousandth, so that a
// value that is 100 within single precision shows as 100.
long double RoundToThreeDecimals(long double x);

}  // namespace kr3::console
