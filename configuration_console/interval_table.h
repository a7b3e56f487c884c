#pragma once
// The transducer's linearization as 20 intervals: on interval k the output is
// ValueAtKnot + LinearCoef*t + QuadraticCoef*t^2 + CubicCoef*t^3 with
// t = x - Knot; interval k ends at the Knot of record k + 1, interval 19 at
// LastKnot. Filled either by the spline download or by straight segments
// through the points of a point file, and written to EEPROM 608..1011.
//
// The table types are plain data and need nothing from this library, so the
// link's download code may fill them too.

#include <array>

#include "linearization/point_file.h"
#include "transducer_link/device_float.h"

namespace kr3::platform {
class OperatorDialogs;
}
namespace kr3::link {
class TransducerLink;
}
namespace kr3::lin {
struct LinearizationWorkArea;
}

namespace kr3::console {

struct IntervalRecord {
    float Knot = 0.0f;           // start of the interval, in input units
    float CubicCoef = 0.0f;      // coefficient of t^3
    float QuadraticCoef = 0.0f;  // coefficient of t^2
    float LinearCoef = 0.0f;     // coefficient of t
    float ValueAtKnot = 0.0f;    // output at the start of the interval
    bool operator==(const IntervalRecord&) const = default;
};

inline constexpr int kIntervalRecordCount = 20;

struct IntervalTable {
    std::array<IntervalRecord, kIntervalRecordCount> Records{};
    float LastKnot = 0.0f;  // closes interval 19
    bool operator==(const IntervalTable&) const = default;
};

// One segment per pair of neighbouring points, so 2 to 21 points fit the table.
inline constexpr int kMinSegmentPoints = 2;
inline constexpr int kMaxSegmentPoints = kIntervalRecordCount + 1;

inline constexpr const char* kSegmentFailureMessage =
    "Nelze provést výpočet linearizace proložením lineárních úseků.";
static_assert(kMaxSegmentPoints == lin::kMaxStraightSegmentPoints);
inline constexpr const char* kTooManySegmentPointsMessage = lin::kTooManyStraightSegmentPointsMessage;
inline constexpr const char* kTooFewSegmentPointsMessage =
    "Pro linearizaci proložením lineárních úseků jsou potřeba nejméně 2 body.";
inline constexpr const char* kNotMonotonicMessageStart = "Průběh vstupní křivky není prostý v bodě ";
inline constexpr const char* kNotMonotonicMessageEnd = ".   Vstupní křivka musí mít stále rostoucí charakteristiku !!!";

// Straight segments through the points MeasuredValues/RequiredValues[1..PointCount]
// of the work area. Points given in falling order are reversed in place first. A
// fall further on is warned about (naming the last point before a fall) and kept
// as a segment with a negative slope. Records after the last segment repeat it.
// Sets DataError to 1 (with a message) when the points cannot be used: fewer
// than 2 or more than 21 of them (nothing is touched then), two equal
// neighbouring x values, or a value that does not fit a single.
void ComputeStraightSegments(lin::LinearizationWorkArea& work, IntervalTable& table,
                             platform::OperatorDialogs& dialogs);

// TxData[1..20]: Knot, CubicCoef, QuadraticCoef, LinearCoef, ValueAtKnot.
void FillIntervalRecordFrame(const IntervalRecord& record, link::TxPayload& TxData);

// The 20 records (608/20 … 988/20) and LastKnot (1008/4), one "WriteEEPROM" each,
// ending at the first exchange that leaves LinkError set.
void WriteIntervalTable(link::TransducerLink& link, const IntervalTable& table);

}  // namespace kr3::console
