#pragma once
// What the window holds of the two limit comparators: for each, the two limits
// in the units of the measuring range and the two delays in seconds. The entry
// checks and the read set them; the save sends them as they stand, without
// looking at the fields' texts again.

#include <array>

namespace kr3::console {

inline constexpr int kComparatorCount = 2;

struct ComparatorValues {
    long double SwitchOnLimit = 0;
    long double SwitchOffLimit = 0;
    long double SwitchOnDelay = 0;
    long double SwitchOffDelay = 0;
};

// Comparator 1 at index 0, comparator 2 at index 1.
struct LimitComparatorState {
    std::array<ComparatorValues, kComparatorCount> comparator{};
};

}  // namespace kr3::console
