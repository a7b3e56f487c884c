/*
 * Checks how measured and required points become the straight-line records of the interval table,
 * and how one record is laid out in a transmit frame. The fixture loads points into the work area,
 * runs ComputeStraightSegments and looks at what it leaves: DataError, the dialog messages, the
 * table and the point arrays. A falling list is reversed in the work area, a fall inside a rising
 * list only brings a warning, and unusable counts or values set DataError to 1 with a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "configuration_console/straight_segments.h"
#include "transducer_link/interval_table.h"
#include "linearization/work_area.h"
#include "platform/number_text.h"
#include "support/scripted_dialogs.h"

namespace kr3::console {
namespace {

using link::FillIntervalRecordFrame;
using link::IntervalRecord;
using link::IntervalTable;
using link::kIntervalRecordCount;

using Points = std::vector<std::pair<long double, long double>>;

std::string NotMonotonic(const std::string& value) {
    return std::string(kNotMonotonicMessageStart) + value + kNotMonotonicMessageEnd;
}

class StraightSegments : public ::testing::Test {
protected:
    // Points are stored from index 1. Entries behind the new count keep what an earlier Load put
    // there, so PointCount alone marks the end of the list.
    void Load(const Points& points) {
        work.PointCount = static_cast<uint8_t>(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            work.MeasuredValues[i + 1] = points[i].first;
            work.RequiredValues[i + 1] = points[i].second;
        }
    }
    void Compute() { ComputeStraightSegments(work, table, dialogs); }
    const IntervalRecord& Record(int k) const { return table.Records[static_cast<size_t>(k)]; }

    lin::LinearizationWorkArea work;
    IntervalTable table;
    platform::ScriptedDialogs dialogs;
};

TEST_F(StraightSegments, RisingPointsGiveSegmentsAndRepeatTheLast) {
    Load({{1, 10}, {2, 20}, {4, 30}});
    Compute();
    EXPECT_EQ(work.DataError, 0);
    EXPECT_TRUE(dialogs.messages().empty());
    // The fields are the knot, two zeros, the slope and the value at the knot. From (1, 10) to (2,
    // 20) the slope is 10 / 1 = 10.
    EXPECT_EQ(Record(0), (IntervalRecord{1, 0, 0, 10, 10}));
    for (int k = 1; k < kIntervalRecordCount; ++k) EXPECT_EQ(Record(k), (IntervalRecord{2, 0, 0, 5, 20})) << k;
    // With records to spare, LastKnot is the knot of the repeated segment, so the end point 4
    // shapes the slope (30 - 20) / (4 - 2) = 5 but is not stored itself.
    EXPECT_EQ(table.LastKnot, 2.0f);
}

// Both columns have to turn round together to keep the pairs matched. The table then equals the
// one from the same points in rising order.
TEST_F(StraightSegments, FallingPointsAreReversedInPlace) {
    Load({{4, 30}, {2, 20}, {1, 10}});
    Compute();
    EXPECT_EQ(work.DataError, 0);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(Record(0), (IntervalRecord{1, 0, 0, 10, 10}));
    EXPECT_EQ(Record(19), (IntervalRecord{2, 0, 0, 5, 20}));
    EXPECT_EQ(table.LastKnot, 2.0f);
    EXPECT_EQ(work.MeasuredValues[1], 1);
    EXPECT_EQ(work.MeasuredValues[3], 4);
    EXPECT_EQ(work.RequiredValues[1], 10);
    EXPECT_EQ(work.RequiredValues[3], 30);
}

struct FallCase {
    const char* name;
    Points points;
    char separator;
    std::string named;  // the point the warning names
};

// One run gives one warning however many falls there are, and it names the point before the last
// fall: in 1, 5, 4, 8, 7 that is 8, not 5. DataError stays 0 and the segments are still built.
TEST_F(StraightSegments, AFallIsWarnedAboutAndKept) {
    const std::vector<FallCase> cases = {
        {"one fall", {{1, 10}, {3, 20}, {2, 30}, {4, 40}}, '.', "3"},
        {"the last fall counts", {{1, 1}, {5, 2}, {4, 3}, {8, 4}, {7, 5}}, '.', "8"},
        {"locale separator", {{1, 1}, {2.5L, 2}, {2, 3}}, ',', "2,5"},
    };
    for (const FallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The separator is set outside the fixture, so it has to be in place before Compute words
        // the message and reset afterwards, or the comma would carry over into later tests.
        platform::SetDecimalSeparator(c.separator);
        dialogs.clear();
        Load(c.points);
        Compute();
        platform::ResetDecimalSeparator();
        EXPECT_EQ(work.DataError, 0);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{NotMonotonic(c.named)});
    }
    // The falling step of the first case becomes a negative slope, not a reversal.
    Load(cases[0].points);
    Compute();
    EXPECT_EQ(work.MeasuredValues[1], 1);
    // From (3, 20) to (2, 30) the slope is (30 - 20) / (2 - 3) = -10.
    EXPECT_EQ(Record(1), (IntervalRecord{3, 0, 0, -10, 20}));
    EXPECT_EQ(Record(2), (IntervalRecord{2, 0, 0, 5, 30}));
}

Points Line(int n) {
    Points points;
    for (int i = 1; i <= n; ++i) points.emplace_back(i, 2 * i);
    return points;
}

// 21 points make 20 segments, one for each record, so nothing is repeated and LastKnot holds the
// real end point, 21.
TEST_F(StraightSegments, TwentyOnePointsFillTheTableAndCloseIt) {
    Load(Line(21));
    Compute();
    EXPECT_EQ(work.DataError, 0);
    for (int k = 0; k < kIntervalRecordCount; ++k)
        EXPECT_EQ(Record(k), (IntervalRecord{float(k + 1), 0, 0, 2, float(2 * (k + 1))})) << k;
    EXPECT_EQ(table.LastKnot, 21.0f);
}

TEST_F(StraightSegments, TwentyPointsRepeatTheLastSegmentOnce) {
    Load(Line(20));
    Compute();
    EXPECT_EQ(work.DataError, 0);
    EXPECT_EQ(Record(18), (IntervalRecord{19, 0, 0, 2, 38}));
    // Nineteen segments leave one record free, which takes a copy of the last. LastKnot is then
    // 19, the knot of that copy, and not 20.
    EXPECT_EQ(Record(19), Record(18));
    EXPECT_EQ(table.LastKnot, 19.0f);
}

TEST_F(StraightSegments, EqualNeighboursFailAndACorrectedFileGoesThrough) {
    Load({{1, 10}, {2, 20}, {2, 30}, {3, 40}});
    Compute();
    // The step between the equal neighbours is 2 - 2 = 0, so there is no slope to store.
    EXPECT_EQ(work.DataError, 1);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kSegmentFailureMessage});

    // Messages pile up until cleared here, but DataError is left at 1 on purpose: the 0 expected
    // below shows that a good run resets it.
    dialogs.clear();
    Load({{1, 10}, {2, 20}, {2.5L, 30}, {3, 40}});
    Compute();
    EXPECT_EQ(work.DataError, 0);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(StraightSegments, ValuesThatDoNotFitASingleFail) {
    // The last measured value is stored only when all 21 points are present, so testing LastKnot
    // takes a full list. 1e38 lies above 2^126, about 8.5e37, while the last slope, about 1e-38,
    // is no obstacle.
    Points farLastKnot = Line(20);
    farLastKnot.emplace_back(1e38L, 41);
    const std::vector<Points> cases = {
        {{0, 0}, {1e-40L, 1}},  // slope 1e40
        {{0, 1e39L}, {1, 0}},   // value at the knot
        {{0, 0}, {1e39L, 1}},   // the step itself
        // Singles, but of 2^126 or more: the transducer's real would read them
        // back as a quarter of themselves.
        {{0, 0}, {1e-37L, 10}},     // slope 1e38
        {{0, 1e38L}, {1, 0}},       // value at the knot
        {{1e38L, 0}, {2e38L, 1}},   // knot
        farLastKnot,                // LastKnot
    };
    // A step of 2^126 or more between knots the transducer can hold is no fault:
    // only the stored fields have to fit its real.
    Load({{-5e37L, 0}, {5e37L, 1e-37L}});
    // The step is 1e38 and the slope 1e-37 / 1e38 = 1e-75, which becomes zero as a single. Such an
    // underflow is accepted.
    Compute();
    EXPECT_EQ(work.DataError, 0);
    for (const Points& points : cases) {
        SCOPED_TRACE(testing::Message() << points.front().first << " " << points.back().first);
        dialogs.clear();
        Load(points);
        Compute();
        EXPECT_EQ(work.DataError, 1);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kSegmentFailureMessage});
    }
}

TEST_F(StraightSegments, TooFewOrTooManyPointsAreRefusedUntouched) {
    const std::vector<std::pair<Points, std::string>> cases = {
        {{}, kTooFewSegmentPointsMessage},
        {{{5, 1}}, kTooFewSegmentPointsMessage},
        {Line(22), kTooManySegmentPointsMessage},
    };
    // Sevens in every field make any write visible. A refused count, below 2 or above 21, must
    // leave the whole table as it was, LastKnot included.
    IntervalTable marked;
    for (auto& record : marked.Records) record = {7, 7, 7, 7, 7};
    marked.LastKnot = 7;
    for (const auto& [points, message] : cases) {
        SCOPED_TRACE(points.size());
        dialogs.clear();
        table = marked;
        Load(points);
        // Falling values would be reversed if the refusal came too late.
        work.MeasuredValues[1] = 9;
        const auto before = work.MeasuredValues;
        Compute();
        EXPECT_EQ(work.DataError, 1);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{message});
        EXPECT_EQ(table, marked);
        EXPECT_EQ(work.MeasuredValues, before);
    }
    // The largest count a point table can hold is refused the same way.
    work.PointCount = 255;
    Compute();
    EXPECT_EQ(work.DataError, 1);
}

TEST(IntervalRecordFrame, FieldsInRecordOrder) {
    link::TxPayload TxData{};
    FillIntervalRecordFrame({1.0f, 0.0f, -1.0f, 4.0f, 20.0f}, TxData);
    // Five reals of four bytes fill positions 1 to 20; position 0 is not compared. The last, 20,
    // is 1.25 * 2^4, so its exponent 131 goes out as 133, or 0x85, and the quarter as 0x20.
    const std::vector<uint8_t> payload(TxData.begin() + 1, TxData.begin() + 21);
    EXPECT_EQ(payload, (std::vector<uint8_t>{0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81, 0x80, 0x00, 0x00,
                                             0x83, 0x00, 0x00, 0x00, 0x85, 0x20, 0x00, 0x00}));
}

}  // namespace
}  // namespace kr3::console
