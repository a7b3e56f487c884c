#pragma once
// The straight-segment linearization through the points of a point file: one
// interval of the transducer's table per pair of neighbouring points.

#include "linearization/point_file.h"
#include "transducer_link/interval_table.h"

namespace kr3::platform {
class OperatorDialogs;
}
namespace kr3::lin {
struct LinearizationWorkArea;
}

namespace kr3::console {

// One segment per pair of neighbouring points, so 2 to 21 points fit the table.
inline constexpr int kMinSegmentPoints = 2;
inline constexpr int kMaxSegmentPoints = link::kIntervalRecordCount + 1;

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
void ComputeStraightSegments(lin::LinearizationWorkArea& work, link::IntervalTable& table,
                             platform::OperatorDialogs& dialogs);

}  // namespace kr3::console
