// The write's rules on plain values: the input range code, the range blocks,
// the bytes of the console's record, and what is refused before "Stop".

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "configuration_console/configuration_write_rules.h"
#include "transducer_link/device_float.h"

namespace kr3::console {
namespace {

// One span and the code expected for it; an empty code means that no input range takes the span.
struct RangeCodeCase {
    long double span;
    std::optional<uint8_t> code;
};

TEST(InputRangeCode, FirstBoundNotExceeded) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const RangeCodeCase cases[] = {
        {0, 25},          {0.01L, 25},   {0.016L, 25}, {0.0161L, 26}, {0.032L, 26}, {0.0321L, 27},
        {0.064L, 27},     {0.128L, 28},  {0.1281L, 52}, {0.3L, 52},    {0.5L, 52},   {0.5000001L, 53},
        {1.0L, 53},       {1.0000001L, std::nullopt}, {1.2L, std::nullopt}, {nan, std::nullopt},
    };
    for (const RangeCodeCase& c : cases) EXPECT_EQ(InputRangeCodeFor(c.span), c.code) << double(c.span);
}

// The result is a magnitude, so -0.3 against 0.2 gives 0.3 without its sign. NaN is tried in both
// positions because a plain "a > b ? a : b" drops it in one of them, and the range code would then
// be chosen from the other end alone.
TEST(InputRangeCode, LargerMagnitudeKeepsANaN) {
    EXPECT_EQ(LargerMagnitude(-0.3L, 0.2L), 0.3L);
    EXPECT_EQ(LargerMagnitude(0.0161L, -0.01L), 0.0161L);
    EXPECT_TRUE(std::isnan(LargerMagnitude(std::numeric_limits<long double>::quiet_NaN(), 0.5L)));
    EXPECT_TRUE(std::isnan(LargerMagnitude(0.5L, std::numeric_limits<long double>::quiet_NaN())));
}

// The loop runs past the known codes to 20, so that a characteristic added to the volts group has
// to be entered here on purpose. Codes 9 to 15 must answer false although 16, the identity,
// answers true.
TEST(InputRangeCode, VoltsOnlyFromThermocouplesAndIdentity) {
    for (int code = 0; code <= 20; ++code)
        EXPECT_EQ(CharacteristicGivesVolts(code), code <= 8 || code == 16) << code;
}

// The inputs are long double and the expected blocks single, as the narrowing is part of what is
// compared. The third member of the ordered range is 1 when the start is not below the end, equal
// ends included.
struct RangeBlockCase {
    const char* label;
    long double start, end;
    OrderedRange ordered;
    float storedStart, storedEnd, fifth, marginHigh, marginLow;
};

// The margins lie a twentieth of the span beyond the ordered ends. For -0.5 to 1.0 the span is
// 1.5, so the fifth is 0.3 and the margins are 1.0 + 0.075 = 1.075 and -0.5 - 0.075 = -0.575. The
// comparisons are exact, so a change in the order or precision of the arithmetic can fail a row by
// one last bit.
TEST(RangeBlocks, OrderAndMargins) {
    const RangeBlockCase cases[] = {
        {"Rising", 0, 0.01L, {0, 0.01L, 0}, 0, 0.01f, 0.002f, 0.0105f, -0.0005f},
        {"FullInput", -0.5L, 1.0L, {-0.5L, 1.0L, 0}, -0.5f, 1.0f, 0.3f, 1.075f, -0.575f},
        {"Falling", 1.0L, 0.0L, {0, 1.0L, 1}, 1.0f, 0.0f, 0.2f, 1.05f, -0.05f},
        {"EqualCountsAsInverted", 0.2L, 0.2L, {0.2L, 0.2L, 1}, 0.2f, 0.2f, 0, 0.2f, 0.2f},
    };
    for (const RangeBlockCase& c : cases) {
        SCOPED_TRACE(c.label);
        const OrderedRange ordered = OrderRange(c.start, c.end);
        EXPECT_EQ(ordered, c.ordered);
        const RangeBlocks b = PrepareRangeBlocks(ordered, c.start, c.end);
        EXPECT_EQ(b.StoredRangeStart, c.storedStart);
        EXPECT_EQ(b.StoredRangeEnd, c.storedEnd);
        EXPECT_EQ(b.StoredSpanFifth, c.fifth);
        EXPECT_EQ(b.MarginHigh, c.marginHigh);
        EXPECT_EQ(b.MarginLow, c.marginLow);
        // Typed ends keep the order of the fields: in the falling row 1.0 stays the start,
        // although the ordered range has it as its upper end.
        EXPECT_EQ(b.TypedRangeStart, static_cast<float>(c.start));
        EXPECT_EQ(b.TypedRangeEnd, static_cast<float>(c.end));
    }
}

// The first argument is the spline's curve, the second the characteristic. Both matter: a sensor
// code asks for the inversion only if it differs from the spline's curve, and 13, 14 and 16 do not
// ask for it on the splines tried here.
TEST(RangeBlocks, ReadInvertsOnlyASensorCharacteristicOfAnotherSpline) {
    EXPECT_TRUE(ReadInvertsStoredRange(16, 1));   // K thermocouple, spline over the identity
    EXPECT_TRUE(ReadInvertsStoredRange(16, 9));   // Pt100
    EXPECT_TRUE(ReadInvertsStoredRange(1, 12));
    EXPECT_FALSE(ReadInvertsStoredRange(1, 1));   // stored as shown
    EXPECT_FALSE(ReadInvertsStoredRange(9, 16));  // the identity inverts to itself
    EXPECT_FALSE(ReadInvertsStoredRange(16, 14));  // the file line is stored as shown
    EXPECT_FALSE(ReadInvertsStoredRange(16, 13));
}

// The fault current texts are matched with their case, so "Nadproud" yields no codes. The two type
// bytes are not interchangeable. Firmware bytes 0 and 255 give "1" here, whereas FirmwareText on
// the read side gives "12" for the same bytes; the two functions cannot replace each other.
TEST(RecordBytes, FaultCurrentTypeAndFirmware) {
    EXPECT_EQ(FailureCurrentCodesFor("nadproud")->choice, 1);
    EXPECT_EQ(FailureCurrentCodesFor("nadproud")->mode, 4);
    EXPECT_EQ(FailureCurrentCodesFor("podproud")->choice, 2);
    EXPECT_EQ(FailureCurrentCodesFor("podproud")->mode, 8);
    EXPECT_EQ(FailureCurrentCodesFor("vyřazen")->choice, 3);
    EXPECT_EQ(FailureCurrentCodesFor("vyřazen")->mode, 0);
    EXPECT_FALSE(FailureCurrentCodesFor("Nadproud"));
    EXPECT_FALSE(FailureCurrentCodesFor(""));

    EXPECT_TRUE(IsKr3Transducer(13, 0xFB));
    EXPECT_FALSE(IsKr3Transducer(13, 0xFA));
    EXPECT_FALSE(IsKr3Transducer(0xFB, 13));

    EXPECT_EQ(WriteFirmwareText(0), "1");
    EXPECT_EQ(WriteFirmwareText(255), "1");
    EXPECT_EQ(WriteFirmwareText(7), "7");
    EXPECT_EQ(WriteFirmwareText(254), "254");
}

// Expected values pass through the link's own encoder, so the frame test checks where each real
// lands and not how its bits are encoded.
std::vector<uint8_t> Bytes(float value) {
    const link::DeviceFloat d = link::EncodeDeviceFloat(value);
    return {d.begin(), d.end()};
}

// A braced {0x3A} among the parts becomes a vector holding that one byte, not one of 0x3A zeros,
// because list initialization prefers the element list.
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The range falls from 1.0 to 0.0 so that its two ends can be told apart in the payload: in both
// 13-byte frames the 0.0 of the end precedes the 1.0 of the start. The third real is the fifth of
// the span in one frame and the damping time in the other.
TEST(RecordBytes, SixFramesByteForByte) {
    ConfigurationRecord record;
    record.FailureCurrentChoice = 2;
    record.InputRangeCode = 53;
    record.RangeInputTypeCode = 0x3A;
    record.blocks = PrepareRangeBlocks(OrderRange(1.0L, 0.0L), 1.0L, 0.0L);
    record.TypedDampingTime = 2.5f;
    record.InputTypeCode = 0xFB;
    record.SplineCurveType = 16;
    record.CharacteristicType = 1;
    record.LinearizationSource = 2;

    const std::vector<uint8_t> expected[] = {
        {0, 0, 0, 0},
        {17, 2, 53, 2},
        Cat({{0x3A}, Bytes(0.0f), Bytes(1.0f), Bytes(0.2f)}),
        Cat({Bytes(1.05f), Bytes(-0.05f)}),
        Cat({{0x3A}, Bytes(0.0f), Bytes(1.0f), Bytes(2.5f)}),
        {0xFB, 16, 1, 2},
    };
    // Address and length in sending order, which is not the order of addresses. A length of 13 is
    // one type byte and three 4-byte reals. Each frame needs a row here and in the expected
    // payloads, since the loop below indexes both by the frame number.
    const link::Frame frames[] = {{32, 4}, {400, 4}, {339, 13}, {416, 8}, {354, 13}, {424, 4}};
    for (int k = 0; k < kConfigurationRecordFrameCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ConfigurationRecordFrames[k].address, frames[k].address);
        EXPECT_EQ(ConfigurationRecordFrames[k].length, frames[k].length);
        link::TxPayload tx{};
        // The marker value shows which bytes the fill left alone. The payload starts at index 1,
        // so a 13-byte frame covers 1 to 13, and indexes 0 and 14 must still hold 0xEE.
        tx.fill(0xEE);
        FillConfigurationRecordFrame(record, k, tx);
        const std::vector<uint8_t> payload(tx.begin() + 1, tx.begin() + 1 + frames[k].length);
        EXPECT_EQ(payload, expected[k]);
        EXPECT_EQ(tx[0], 0xEE);
        EXPECT_EQ(tx[1 + frames[k].length], 0xEE) << "nothing beyond the frame";
    }
}

// --- Refusals before "Stop" ---

TypedEntries GoodEntries() {
    // An accepted set of entries from which each refusal row departs, so a refusal can be traced
    // to that row's change. The damping appears both as the typed number and as the single read
    // from it, and the rows below spoil them separately.
    TypedEntries e;
    e.damping = 1.0L;
    e.rangeStart = 0.0L;
    e.rangeEnd = 0.5L;
    e.dampingTime = 1.0f;
    e.filterCoefficient = 0.09658665f;
    e.failureCurrent = "nadproud";
    e.linearization = "nelinearizováno";
    return e;
}

// The change is a plain function pointer, so the lambdas in the table must not capture anything.
struct RefusalCase {
    const char* label;
    void (*change)(TypedEntries&);
    const char* refusal;  // nullptr: accepted
};

TEST(RefusalBeforeStop, EveryEntryTheWriteNeedsAfterStop) {
    // Being constexpr, it can be read inside the lambdas without a capture.
    constexpr float nanf = std::numeric_limits<float>::quiet_NaN();
    // The limit lies below the host's largest single: 2^126, about 8.5e37, is already refused
    // although a float holds it. Range ends are compared after narrowing: singles near 0.5 are
    // about 6e-8 apart, so 0.5 + 1e-12 becomes 0.5 and counts as equal to the other end.
    const RefusalCase cases[] = {
        {"Accepted", [](TypedEntries&) {}, nullptr},
        {"FallingRange", [](TypedEntries& e) { e.rangeStart = 0.5L, e.rangeEnd = 0.0L; }, nullptr},
        {"LinearizationUnknown", [](TypedEntries& e) { e.linearization = "xyz"; }, kLinearizationChoiceRefused},
        {"FaultCurrentUnknown", [](TypedEntries& e) { e.failureCurrent = "Nadproud"; }, kFailureCurrentRefused},
        {"DampingText", [](TypedEntries& e) { e.damping.reset(); }, kDampingTextRefused},
        {"StartText", [](TypedEntries& e) { e.rangeStart.reset(); }, kRangeStartTextRefused},
        {"EndText", [](TypedEntries& e) { e.rangeEnd.reset(); }, kRangeEndTextRefused},
        {"DampingReadAsNaN", [](TypedEntries& e) { e.dampingTime = nanf; }, kDampingNotStorable},
        {"FilterCoefficientNaN", [](TypedEntries& e) { e.filterCoefficient = nanf; }, kDampingNotStorable},
        {"DampingTooLarge", [](TypedEntries& e) { e.damping = 1e39L; }, kDampingNotStorable},
        {"DampingAt2To126", [](TypedEntries& e) { e.dampingTime = 0x1p126f; }, kDampingNotStorable},
        {"StartBeyondSingle", [](TypedEntries& e) { e.rangeStart = -1e300L; }, kRangeNotStorable},
        {"EndAt2To126", [](TypedEntries& e) { e.rangeEnd = 0x1p126L; }, kRangeNotStorable},
        {"EqualEnds", [](TypedEntries& e) { e.rangeEnd = 0.0L; }, kEqualRangeEndsRefused},
        {"EqualAsSingles", [](TypedEntries& e) { e.rangeStart = 0.5L + 1e-12L; }, kEqualRangeEndsRefused},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        TypedEntries entries = GoodEntries();
        c.change(entries);
        const std::optional<std::string> refusal = RefusalOfEntries(entries);
        // A null refusal is handled apart because a std::string cannot be built from a null
        // pointer. The text in the other branch is dereferenced only when the expectation fails,
        // and then it exists.
        if (c.refusal)
            EXPECT_EQ(refusal, std::string(c.refusal));
        else
            EXPECT_FALSE(refusal) << *refusal;
    }
}

// Only a sensor's range on a spline over another curve; its limits belong to
// the range, and each end is named by its field.
TEST(RefusalBeforeStop, SensorRangeBeyondTheLimitsTheReadSearches) {
    using C = LinearizationChoice;
    const std::string startOut = "Konfiguraci nelze zapsat: dolní mez rozsahu je mimo meze čidla ";
    const std::string endOut = "Konfiguraci nelze zapsat: horní mez rozsahu je mimo meze čidla ";
    const std::string k = "-200.000 až 1370.000 °C.";
    struct Row {
        const char* label;
        C choice;
        uint8_t spline, characteristic;
        long double start, end;
        std::optional<std::string> refusal;
    };
    // Limits are inclusive and match the search intervals in the read's InverseBounds table, such
    // as -70 to 250 for code 11. They follow the characteristic, not the spline: with spline 1 and
    // characteristic 10, an end of 900 is measured against 850. The last two rows show that the
    // check depends on the linearization choice, even when sensor codes are still set.
    const Row rows[] = {
        {"KBelowItsLimit", C::Linearized, 16, 1, -250, 100, startOut + k},
        {"KAboveItsLimit", C::Linearized, 16, 1, 0, 1500, endOut + k},
        {"FallingRangeNamesTheStartField", C::Linearized, 16, 1, 1500, 0, startOut + k},
        {"BothOutsideTheStartFirst", C::Linearized, 16, 1, -250, 1500, startOut + k},
        {"KAtItsLimits", C::Linearized, 16, 1, -200, 1370, std::nullopt},
        {"Ni100", C::Linearized, 16, 11, -100, 100, startOut + "-70.000 až 250.000 °C."},
        {"Pt1000OnAnotherSensorsSpline", C::Linearized, 1, 10, 0, 900, endOut + "-200.000 až 850.000 °C."},
        {"SplineOverTheSensorItself", C::Linearized, 1, 1, -250, 100, std::nullopt},  // the fit refuses it
        {"NoSensorCharacteristic", C::Linearized, 1, 16, -250, 100, std::nullopt},
        {"FileLine", C::Linearized, 16, 14, -250, 100, std::nullopt},
        {"UnlinearizedAfterReadingASensor", C::Unlinearized, 16, 1, -0.5L, 1, std::nullopt},
        {"FromFileAfterReadingASensor", C::FromFile, 16, 1, -250, 100, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(RefusalOfSensorRange(row.choice, row.spline, row.characteristic, row.start, row.end), row.refusal);
    }
}

// With ends at ±8e37 the span is 1.6e38 and a twentieth of it 8e36. The upper margin is thus
// 8.8e37, past 2^126 (about 8.5e37), while the ends themselves stay below it.
TEST(RefusalBeforeStop, AMarginBeyondTheTransducersReal) {
    EXPECT_FALSE(RefusalOfRangeBlocks(PrepareRangeBlocks(OrderRange(0, 1e37L), 0, 1e37L)));
    // The ends fit, the margin a twentieth of the span beyond them does not.
    EXPECT_EQ(RefusalOfRangeBlocks(PrepareRangeBlocks(OrderRange(-8e37L, 8e37L), -8e37L, 8e37L)),
              std::string(kRangeNotStorable));
    // A typed end that no single holds at all.
    EXPECT_EQ(RefusalOfRangeBlocks(PrepareRangeBlocks(OrderRange(0, 1), 0, 1e39L)), std::string(kRangeNotStorable));
}

TEST(RefusalBeforeStop, IntervalTableWithANaNOrAHugeField) {
    link::IntervalTable table;
    // A default-constructed table has to pass, or the refusals below would prove nothing.
    EXPECT_EQ(IntervalTableCheck(table), LinearizationCheck::Storable);
    table.Records[19].CubicCoef = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(IntervalTableCheck(table), LinearizationCheck::NotStorable);
    // The first bad field is cleared so that the second refusal can come only from the last knot,
    // which lies outside the records.
    table.Records[19].CubicCoef = 0;
    table.LastKnot = std::numeric_limits<float>::infinity();
    EXPECT_EQ(IntervalTableCheck(table), LinearizationCheck::NotStorable);
}

}  // namespace
}  // namespace kr3::console
