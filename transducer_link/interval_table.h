#pragma once
// The transducer's linearization as 20 intervals: on interval k the output is
// ValueAtKnot + LinearCoef*t + QuadraticCoef*t^2 + CubicCoef*t^3 with
// t = x - Knot; interval k ends at the Knot of record k + 1, interval 19 at
// LastKnot. Filled either by the spline download or by straight segments
// through the points of a point file, and written to EEPROM 608..1011.

#include <array>

#include "transducer_link/device_float.h"
#include "transducer_link/memory_map.h"

namespace kr3::link {

class LinkChannel;

struct IntervalRecord {
    float Knot = 0.0f;           // start of the interval, in input units
    float CubicCoef = 0.0f;      // coefficient of t^3
    float QuadraticCoef = 0.0f;  // coefficient of t^2
    float LinearCoef = 0.0f;     // coefficient of t
    float ValueAtKnot = 0.0f;    // output at the start of the interval
    bool operator==(const IntervalRecord&) const = default;
};

inline constexpr int kIntervalRecordCount = eeprom::kIntervalRecordCount;

struct IntervalTable {
    std::array<IntervalRecord, kIntervalRecordCount> Records{};
    float LastKnot = 0.0f;  // closes interval 19
    bool operator==(const IntervalTable&) const = default;
};

// TxData[1..20]: Knot, CubicCoef, QuadraticCoef, LinearCoef, ValueAtKnot.
void FillIntervalRecordFrame(const IntervalRecord& record, TxPayload& TxData);

// The 20 records (608/20 … 988/20) and LastKnot (1008/4), one "WriteEEPROM" each,
// ending at the first exchange that leaves LinkError set.
void WriteIntervalTable(LinkChannel& link, const IntervalTable& table);

}  // namespace kr3::link
