// The linearization download: the polynomial frames against the simulated
// transducer, and the copy of a spline fit into the interval table.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "transducer_link/interval_table.h"
#include "linearization/characteristics.h"
#include "linearization/lin_fixtures.h"
#include "linearization/polynomial_fit.h"
#include "linearization/spline_tables.h"
#include "linearization/work_area.h"
#include "support/scripted_dialogs.h"
#include "support/link_on_simulator.h"
#include "transducer_link/device_float.h"
#include "transducer_link/linearization_download.h"

namespace kr3 {
namespace {

using Bytes = std::vector<uint8_t>;
using FrameList = std::vector<std::pair<uint32_t, uint8_t>>;

const char* const kNoReply = "Nepřišla odpověď od převodníku !";

// ---------------------------------------------------------------- polynomial

class PolynomialDownload : public ::testing::Test {
protected:
    void SetUp() override {
        rig.sim.fillEeprom(0xFF);
        // Every row holds values of its own, so a wrong row or column shows.
        for (size_t d = 0; d < coefficients.size(); ++d)
            for (size_t k = 0; k < coefficients[d].size(); ++k)
                coefficients[d][k] = static_cast<long double>(100 * d + k) + 0.5L;
    }
    void Write(int32_t degree) {
        work.PolynomialDegree = degree;
        link::WritePolynomial(rig.link, work, polynomial);
    }
    Bytes Eeprom(uint16_t address, size_t length) const { return rig.sim.eeprom(address, length); }

    test::LinkOnSimulator rig;
    lin::LinearizationWorkArea work;
    lin::PolynomialTables polynomial;
    lin::PolynomialCoefficientTable& coefficients = polynomial.PolynomialCoefficients;
};

// Degree 2, a0 = 0.1, a1 = -2.5, a2 = 3: the highest power first, each as the
// transducer's real (exponent byte raised by 2), 0.1 as its nearest single.
TEST_F(PolynomialDownload, DegreeTwoSendsTheDegreeThenTheHighestPowerFirst) {
    coefficients[2][0] = 0.1L;
    coefficients[2][1] = -2.5L;
    coefficients[2][2] = 3.0L;
    Write(2);
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.frames("WriteEEPROM"), (FrameList{{127, 1}, {128, 4}, {132, 4}, {136, 4}}));
    const auto writes = rig.requests("WriteEEPROM");
    ASSERT_EQ(writes.size(), 4U);
    const std::vector<Bytes> expected{{0x02}, {0x82, 0x40, 0x00, 0x00}, {0x82, 0xA0, 0x00, 0x00},
                                      {0x7D, 0x4C, 0xCC, 0xCD}};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(writes[i].data, expected[i]) << "frame " << i;
    EXPECT_EQ(Eeprom(127, 13), (Bytes{0x02, 0x82, 0x40, 0x00, 0x00, 0x82, 0xA0, 0x00, 0x00, 0x7D, 0x4C, 0xCC, 0xCD}));
    EXPECT_EQ(Eeprom(140, 4), Bytes(4, 0xFF));
    EXPECT_TRUE(rig.dialogs.messages().empty());
}

struct DegreeCase {
    int32_t degree;
    FrameList frames;
    uint8_t degreeByte;
};

// Degree n gives n + 2 frames; a negative degree its low byte alone.
TEST_F(PolynomialDownload, FramesForEachDegree) {
    FrameList twenty{{127, 1}};
    for (uint32_t k = 0; k <= 20; ++k) twenty.emplace_back(128 + 4 * k, 4);
    for (const DegreeCase& c : {DegreeCase{-1, {{127, 1}}, 0xFF}, DegreeCase{0, {{127, 1}, {128, 4}}, 0x00},
                                DegreeCase{20, twenty, 20}}) {
        SCOPED_TRACE(c.degree);
        rig.sim.clearExchanges();
        Write(c.degree);
        EXPECT_EQ(rig.link.LinkError, 0);
        EXPECT_EQ(rig.frames("WriteEEPROM"), c.frames);
        EXPECT_EQ(Eeprom(127, 1), Bytes{c.degreeByte});
    }
    // Degree 0 is the constant a0 of row 0; degree 20 ends with a0 of row 20 at 208.
    EXPECT_EQ(rig.requests("WriteEEPROM").back().data, (Bytes{0x8B, 0x7A, 0x10, 0x00}));  // 2000.5
}

TEST_F(PolynomialDownload, ADegreeWithoutARowSendsNothing) {
    Write(21);
    EXPECT_EQ(rig.link.LinkError, 1);
    EXPECT_TRUE(rig.sim.exchanges().empty());
}

struct FailureCase {
    uint32_t failingAddress;
    FrameList frames;  // what the transducer received
};

// The first frame without a reply ends the download: nothing behind it is sent.
TEST_F(PolynomialDownload, AFailedFrameStopsTheDownload) {
    for (const FailureCase& c : {FailureCase{127, {{127, 1}, {127, 1}, {127, 1}}},
                                 FailureCase{132, {{127, 1}, {128, 4}, {132, 4}, {132, 4}, {132, 4}}}}) {
        SCOPED_TRACE(c.failingAddress);
        rig.sim.fillEeprom(0xFF);
        rig.sim.clearExchanges();
        rig.sim.clearFaults();
        rig.dialogs.clear();
        rig.dropRepliesWhen([&c](const sim::Exchange& e) { return e.address == c.failingAddress; });
        Write(2);
        EXPECT_EQ(rig.link.LinkError, 1);
        EXPECT_EQ(rig.frames("WriteEEPROM"), c.frames);
        EXPECT_EQ(rig.dialogs.messages(), std::vector<std::string>{kNoReply});
        EXPECT_EQ(Eeprom(136, 4), Bytes(4, 0xFF)) << "the constant term was never sent";
    }
    // The degree and the highest coefficient sent before the failure are in the transducer.
    EXPECT_EQ(Eeprom(127, 1), Bytes{0x02});
    EXPECT_NE(Eeprom(128, 4), Bytes(4, 0xFF));
}

// ---------------------------------------------------------------- spline into the interval table

constexpr float kOldField = -7.0f;

class SplineIntervals : public ::testing::Test {
protected:
    void SetUp() override {
        // A table that some earlier write left: every field says where it came from.
        for (int k = 0; k < link::kIntervalRecordCount; ++k)
            table.Records[static_cast<size_t>(k)] = Old(k);
        table.LastKnot = kOldField;
        for (int i = 0; i <= lin::kSplineIntervals; ++i) spline.SplineKnots[static_cast<size_t>(i)] = Knot(i);
        for (int i = 0; i < lin::kSplineIntervals; ++i) {
            const auto k = static_cast<size_t>(i);
            spline.SplineA[k] = i + 0.1L;
            spline.SplineB[k] = i + 0.2L;
            spline.SplineC[k] = i + 0.3L;
            spline.SplineD[k] = i + 0.4L;
        }
    }
    static link::IntervalRecord Old(int k) {
        const float f = 1000.0f + static_cast<float>(k);
        return {f, f + 0.25f, f + 0.5f, f + 0.75f, f + 0.125f};
    }
    static long double Knot(int i) { return -50.0L + 10.1L * i; }
    // The fit's interval i as the table should hold it: each field the nearest single.
    link::IntervalRecord Fitted(int i) const {
        const auto k = static_cast<size_t>(i);
        return {static_cast<float>(Knot(i)), static_cast<float>(spline.SplineD[k]),
                static_cast<float>(spline.SplineC[k]), static_cast<float>(spline.SplineB[k]),
                static_cast<float>(spline.SplineA[k])};
    }
    bool Prepare() { return link::PrepareSplineIntervals(spline, table, dialogs); }

    lin::SplineTables spline;
    link::IntervalTable table;
    platform::ScriptedDialogs dialogs;
};

class SplineIntervalsAccepted : public SplineIntervals, public ::testing::WithParamInterface<int32_t> {};

TEST_P(SplineIntervalsAccepted, CopiesTheFitAndLeavesTheRest) {
    const int32_t n = GetParam();
    spline.SplineIntervalCount = n;
    EXPECT_TRUE(Prepare());
    EXPECT_TRUE(dialogs.messages().empty());
    for (int k = 0; k < n; ++k) EXPECT_EQ(table.Records[static_cast<size_t>(k)], Fitted(k)) << "record " << k;
    if (n < link::kIntervalRecordCount) {
        // The end knot goes into the record after the last interval, and only its Knot.
        link::IntervalRecord closing = Old(n);
        closing.Knot = static_cast<float>(Knot(n));
        EXPECT_EQ(table.Records[static_cast<size_t>(n)], closing);
        for (int k = n + 1; k < link::kIntervalRecordCount; ++k)
            EXPECT_EQ(table.Records[static_cast<size_t>(k)], Old(k)) << "record " << k;
        EXPECT_EQ(table.LastKnot, kOldField);
    } else {
        EXPECT_EQ(table.LastKnot, static_cast<float>(Knot(20)));
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, SplineIntervalsAccepted, ::testing::Values(1, 7, 20));

class SplineIntervalsRefused : public SplineIntervals, public ::testing::WithParamInterface<int32_t> {};

TEST_P(SplineIntervalsRefused, MessageAndTheTableAsItWas) {
    spline.SplineIntervalCount = GetParam();
    const link::IntervalTable before = table;
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{link::kBadIntervalCountMessage});
    EXPECT_EQ(table, before);
}

INSTANTIATE_TEST_SUITE_P(Counts, SplineIntervalsRefused, ::testing::Values(0, -1, 21));

// Narrowing rounds to nearest: 0.1 becomes 0x3DCCCCCD, where cutting the
// extended mantissa off would give 0x3DCCCCCC.
TEST_F(SplineIntervals, ATenthIsStoredAsTheNearestSingle) {
    spline.SplineIntervalCount = 20;
    spline.SplineA[0] = 0.1L;
    spline.SplineKnots[3] = 0.1L;
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(std::bit_cast<uint32_t>(table.Records[0].ValueAtKnot), 0x3DCCCCCDU);
    EXPECT_EQ(std::bit_cast<uint32_t>(table.Records[3].Knot), 0x3DCCCCCDU);
}

// A knot or coefficient that no single holds becomes NaN, which the write's
// check of the table refuses; the other fields are copied as ever.
TEST_F(SplineIntervals, AValueBeyondTheSingleBecomesNoNumber) {
    spline.SplineIntervalCount = 20;
    spline.SplineKnots[3] = -1e39L;
    spline.SplineKnots[20] = 1e39L;
    spline.SplineB[5] = 1e300L;
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(std::isnan(table.Records[3].Knot));
    EXPECT_TRUE(std::isnan(table.LastKnot));
    EXPECT_TRUE(std::isnan(table.Records[5].LinearCoef));
    link::IntervalRecord stored = table.Records[5], fitted = Fitted(5);
    stored.LinearCoef = fitted.LinearCoef = 0;
    EXPECT_EQ(stored, fitted);
    EXPECT_EQ(table.Records[4], Fitted(4));
}

// ---------------------------------------------------------------- starting the fits

constexpr int kTypeK = 1;

// The inverse type K characteristic over 0 … 500 °C, set up as the
// configuration write does before it starts a fit.
void PrepareTypeK(lin::LinearizationWorkArea& work) {
    work.SwapAxes = false;
    work.FitMode = 1;
    work.FitState = 2;
    work.FitCurveType = kTypeK;
    work.CharacteristicType = kTypeK;
    work.RangeLow = 0;
    work.RangeHigh = 500;
    work.FitStep = (work.RangeHigh - work.RangeLow) / 100;
    work.RequestedDegree = 4;
}

// The spline the start leaves is the one the interval table receives.
TEST(StartSplineFit, RunsTheFitForTheIntervalTable) {
    lin::test::TempFolder folder;
    lin::LinearizationWorkArea work;
    lin::SplineTables spline;
    platform::ScriptedDialogs dialogs;
    PrepareTypeK(work);
    link::StartSplineFit(work, spline, dialogs, folder.file("uschova.spl"));
    ASSERT_EQ(work.DataError, 0);
    ASSERT_EQ(spline.SplineIntervalCount, lin::kSplineIntervals);
    for (long double t : {0.0L, 127.0L, 250.0L, 500.0L}) {
        const long double volts = *lin::SensorValue(kTypeK, t);
        EXPECT_NEAR(static_cast<double>(lin::EvaluateSplineOn(spline.SplineKnots, spline, 20, volts)),
                    static_cast<double>(t), 0.05)
            << static_cast<double>(t);
    }
    link::IntervalTable table;
    ASSERT_TRUE(link::PrepareSplineIntervals(spline, table, dialogs));
    EXPECT_EQ(table.Records[0].Knot, static_cast<float>(*lin::SensorValue(kTypeK, 0)));
    EXPECT_NEAR(table.LastKnot, static_cast<float>(*lin::SensorValue(kTypeK, 500)), 4e-9);
}

// The polynomial the start leaves is the one WritePolynomial sends.
TEST(StartPolynomialFit, RunsTheFitForTheDownload) {
    test::LinkOnSimulator rig;
    lin::test::TempFolder folder;
    lin::LinearizationWorkArea work;
    lin::SplineTables spline;
    lin::PolynomialTables polynomial;
    lin::Characteristics characteristics{work, spline, rig.dialogs, folder.file("uschova.spl")};
    PrepareTypeK(work);
    link::StartPolynomialFit(work, polynomial, characteristics, rig.dialogs, "linearizováno");
    ASSERT_EQ(work.DataError, 0);
    ASSERT_EQ(work.PolynomialDegree, 4);
    // The inverse characteristic: from the volts at 250 °C back to 250 within a degree.
    long double at250 = 0;
    const long double volts = *lin::SensorValue(kTypeK, 250);
    for (int k = 4; k >= 0; --k) at250 = at250 * volts + polynomial.PolynomialCoefficients[4][static_cast<size_t>(k)];
    EXPECT_NEAR(static_cast<double>(at250), 250.0, 1.0);

    link::WritePolynomial(rig.link, work, polynomial);
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.frames("WriteEEPROM"), (FrameList{{127, 1}, {128, 4}, {132, 4}, {136, 4}, {140, 4}, {144, 4}}));
    EXPECT_EQ(rig.sim.eeprom(127, 1), Bytes{4});
    // The highest power first, as the transducer's real of its nearest single.
    const link::DeviceFloat highest =
        link::EncodeDeviceFloat(static_cast<float>(polynomial.PolynomialCoefficients[4][4]));
    EXPECT_EQ(rig.requests("WriteEEPROM")[1].data, Bytes(highest.begin(), highest.end()));
}

}  // namespace
}  // namespace kr3
