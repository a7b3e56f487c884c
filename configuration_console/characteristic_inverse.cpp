#include "configuration_console/characteristic_inverse.h"

#include <array>
#include <cmath>

namespace kr3::console {

namespace {

// Search intervals in °C, CurveType 0..12: thermocouples N, K, T, J, E, R, S,
// B, L, then Pt100, Pt1000, Ni100, Ni1000. A search can only find what lies
// inside its interval, so each starts no higher than the lowest range the
// spline fit accepts for that sensor: a range written down to -200 °C must
// read back as -200, not as the interval's end. Every characteristic rises
// over its whole interval, which the bisection relies on.
constexpr std::array<InverseInterval, 13> kInverseBounds{{
    {-270, 1370},
    {-200, 1370},
    {-200, 400},
    {-100, 1200},
    {-200, 1000},
    {0, 1760},
    {0, 1760},
    {100, 1820},
    {-200, 900},
    {-200, 850},
    {-200, 850},
    {-70, 250},
    {-70, 250},
}};

constexpr long double kToleranceDivisor = 1e7L;
// Far more than a search of singles can take (about 25 halvings reach the
// tolerance of every interval above); only a guard.
constexpr int kMaxSteps = 200;

}  // namespace

std::optional<InverseInterval> InverseBounds(int curveType) {
    if (curveType < 0 || curveType >= static_cast<int>(kInverseBounds.size())) return std::nullopt;
    return kInverseBounds[static_cast<size_t>(curveType)];
}

BisectionResult BisectCharacteristic(const InverseInterval& bounds, long double target,
                                     const std::function<long double(long double)>& characteristic) {
    // The tolerance is taken in the argument's own units: comparing it with a
    // difference of characteristic values (volts against °C) would stop a
    // thermocouple search degrees away from the answer.
    const long double tolerance = (bounds.high - bounds.low) / kToleranceDivisor;
    auto lo = static_cast<float>(bounds.low);
    auto hi = static_cast<float>(bounds.high);
    BisectionResult result{0, 0};
    for (;;) {
        const long double mid = (static_cast<long double>(lo) + static_cast<long double>(hi)) / 2;
        result.argument = mid;
        ++result.steps;
        const long double value = characteristic(mid);
        const auto narrowed = static_cast<float>(mid);
        bool moved = false;
        if (value >= target) {
            moved = narrowed != hi;
            hi = narrowed;
        } else {
            moved = narrowed != lo;
            lo = narrowed;
        }
        const bool closeEnough = static_cast<long double>(hi) - static_cast<long double>(lo) < tolerance;
        if (closeEnough || !moved || result.steps >= kMaxSteps) return result;
    }
}

long double RoundToThreeDecimals(long double x) {
    if (!std::isfinite(x)) return x;
    return std::round(x * 1000) / 1000;
}

}  // namespace kr3::console
