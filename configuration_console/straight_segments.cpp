/*
 * Turns the point list of the work area into a table of straight segments. ComputeStraightSegments
 * checks the point count, puts a falling list into rising order, looks for remaining falls and
 * fills the table last. A fall brings only a warning; the other findings end the calculation
 * through Fail, which shows a message and sets DataError. Points are counted from 1, table records
 * from 0.
 */
#include "configuration_console/straight_segments.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "linearization/work_area.h"
#include "platform/number_text.h"
#include "platform/operator_dialogs.h"
#include "transducer_link/device_float.h"

namespace kr3::console {

namespace {

void ReversePoints(lin::LinearizationWorkArea& work, int n) {
    std::reverse(work.MeasuredValues.begin() + 1, work.MeasuredValues.begin() + 1 + n);
    std::reverse(work.RequiredValues.begin() + 1, work.RequiredValues.begin() + 1 + n);
}

// The text of the last point before a fall, or nothing when x never falls.
// Differences are judged as singles, as the transducer would see them.
struct MonotonicityCheck {
    bool usable = true;
    std::optional<std::string> lastFall;
};

// Each fall overwrites the one before, so the last is named: x values 5, 3, 4 are reversed to 4,
// 3, 5 and the message names 4. Only a negative step counts; equal neighbours are refused by
// Segment.
MonotonicityCheck CheckRising(const lin::LinearizationWorkArea& work, int n) {
    MonotonicityCheck check;
    for (int i = 2; i <= n; ++i) {
        const auto step = link::NarrowToSingle(work.MeasuredValues[i] - work.MeasuredValues[i - 1]);
        if (!step) {
            check.usable = false;
            return check;
        }
        if (*step < 0.0f) check.lastFall = platform::FloatToStrGeneral(work.MeasuredValues[i - 1], 10);
    }
    return check;
}

// The points (10, 4) and (20, 9) give knot 10, slope 0.5 and value 4: the value belongs to the
// segment's own start, not to x = 0.
std::optional<link::IntervalRecord> Segment(const lin::LinearizationWorkArea& work, int first) {
    const long double x1 = work.MeasuredValues[first], x2 = work.MeasuredValues[first + 1];
    const long double y1 = work.RequiredValues[first], y2 = work.RequiredValues[first + 1];
    const long double run = x2 - x1;
    if (run == 0.0L) return std::nullopt;
    const auto knot = link::ToDeviceSingle(x1);
    const auto slope = link::ToDeviceSingle((y2 - y1) / run);
    const auto value = link::ToDeviceSingle(y1);
    if (!knot || !slope || !value) return std::nullopt;
    return link::IntervalRecord{*knot, 0.0f, 0.0f, *slope, *value};
}

bool FillSegments(const lin::LinearizationWorkArea& work, int n, link::IntervalTable& table) {
    for (int k = 0; k <= n - 2; ++k) {
        const auto record = Segment(work, k + 1);
        if (!record) return false;
        table.Records[static_cast<size_t>(k)] = *record;
    }
    // The last segment's line carries on to the end of the table.
    const link::IntervalRecord last = table.Records[static_cast<size_t>(n - 2)];
    // With 3 points, records 0 and 1 are calculated and record 1 is copied from index 2 on; with
    // 21 points nothing is left to fill.
    for (int k = n - 1; k < link::kIntervalRecordCount; ++k) table.Records[static_cast<size_t>(k)] = last;

    // Only a full list has a point left over to close the table; a shorter one ends on the knot of
    // the repeated record.
    if (n == kMaxSegmentPoints) {
        const auto end = link::ToDeviceSingle(work.MeasuredValues[kMaxSegmentPoints]);
        if (!end) return false;
        table.LastKnot = *end;
    } else {
        table.LastKnot = table.Records[link::kIntervalRecordCount - 1].Knot;
    }
    return true;
}

void Fail(lin::LinearizationWorkArea& work, platform::OperatorDialogs& dialogs, const char* message) {
    dialogs.showMessage(message);
    work.DataError = 1;
}

}  // namespace

void ComputeStraightSegments(lin::LinearizationWorkArea& work, link::IntervalTable& table,
                             platform::OperatorDialogs& dialogs) {
    work.DataError = 0;
    const int n = work.PointCount;
    // The points dialog refuses a larger file for this method, but the main
    // window stays usable while it is open; never index outside the table.
    if (n < kMinSegmentPoints) return Fail(work, dialogs, kTooFewSegmentPointsMessage);
    if (n > kMaxSegmentPoints) return Fail(work, dialogs, kTooManySegmentPointsMessage);

    // The first pair alone decides the direction. The reversal must come before CheckRising, which
    // would otherwise report a plainly falling list as not monotonic.
    if (work.MeasuredValues[2] - work.MeasuredValues[1] < 0.0L) ReversePoints(work, n);

    const MonotonicityCheck rising = CheckRising(work, n);
    if (!rising.usable) return Fail(work, dialogs, kSegmentFailureMessage);
    if (rising.lastFall)
        dialogs.showMessage(kNotMonotonicMessageStart + *rising.lastFall + kNotMonotonicMessageEnd);

    if (!FillSegments(work, n, table)) return Fail(work, dialogs, kSegmentFailureMessage);
}

}  // namespace kr3::console
