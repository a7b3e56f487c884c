/*
 * Decides what the write may send and in which form: it refuses entries and ranges the transducer
 * cannot hold, derives the input range code and the stored range values, and lays the record out
 * frame by frame. The functions keep no state, so a result depends only on the arguments.
 * RefusalOfEntries comes first, because the write then dereferences the optionals it has checked.
 * Later OrderRange feeds PrepareRangeBlocks, whose result has to pass RefusalOfRangeBlocks before
 * FillConfigurationRecordFrame puts it into the payload.
 */
#include "configuration_console/configuration_write_rules.h"

#include <cmath>

namespace kr3::console {

namespace {

namespace ee = link::eeprom;

// The rows must stay in ascending order of atMost, since the search takes the first one that is
// large enough.
struct InputRangeRow {
    long double atMost;  // volts
    uint8_t code;
};
// Compared in this order; the single nearest to a bound would miss a range
// typed exactly at it, so the bounds are extended values.
constexpr std::array<InputRangeRow, 6> kInputRanges{{
    {0.016L, 25},
    {0.032L, 26},
    {0.064L, 27},
    {0.128L, 28},
    {0.5L, 52},
    {1.0L, 53},
}};

void PutReal(link::TxPayload& TxData, int position, float value) {
    link::DeviceFloatCodec codec;
    codec.PutSingle(TxData, position, value);
}

// Positions in TxData of a field at `offset` within its frame.
constexpr int At(uint16_t offset) { return 1 + offset; }

}  // namespace

// A span of 0.1 passes the first three rows and gets code 28; one equal to a bound stays in that
// row. Above 1.0 no row fits, and NaN fails every comparison, so both give nullopt and the write
// is refused.
std::optional<uint8_t> InputRangeCodeFor(long double neededInputSpan) {
    for (const InputRangeRow& row : kInputRanges)
        if (neededInputSpan <= row.atMost) return row.code;
    return std::nullopt;
}

// The sum of the magnitudes is NaN as soon as one of them is, which makes InputRangeCodeFor find
// no range.
long double LargerMagnitude(long double a, long double b) {
    const long double magnitudeA = std::fabs(a);
    const long double magnitudeB = std::fabs(b);
    // A value that is no number must not hide behind the other one.
    if (std::isnan(magnitudeA) || std::isnan(magnitudeB)) return magnitudeA + magnitudeB;
    return magnitudeA > magnitudeB ? magnitudeA : magnitudeB;
}

// For other curve types chooseInputRange leaves the span at 0, which selects code 25.
bool CharacteristicGivesVolts(int curveType) { return (curveType >= 0 && curveType <= 8) || curveType == 16; }

// Ends 100 and 0 become low 0, high 100 and inverted 1. Equal ends also count as inverted.
OrderedRange OrderRange(long double rangeStart, long double rangeEnd) {
    if (rangeStart < rangeEnd) return {rangeStart, rangeEnd, 0};
    return {rangeEnd, rangeStart, 1};
}

// With low 0, high 100 and inverted 1, the stored start is 100 and the end 0, the fifth is 20 and
// the margins are -5 and 105. The margins reach a twentieth of the span beyond the range, so they
// can overflow a single although both ends fit.
RangeBlocks PrepareRangeBlocks(const OrderedRange& range, long double typedStart, long double typedEnd) {
    const long double span = range.RangeHigh - range.RangeLow;
    const long double start = range.RangeInverted == 1 ? range.RangeHigh : range.RangeLow;
    const long double end = range.RangeInverted == 1 ? range.RangeLow : range.RangeHigh;
    RangeBlocks blocks;
    blocks.StoredRangeStart = link::NarrowToSingleOrNaN(start);
    blocks.StoredRangeEnd = link::NarrowToSingleOrNaN(end);
    blocks.StoredSpanFifth = link::NarrowToSingleOrNaN(std::fabs(span) / 5);
    blocks.MarginLow = link::NarrowToSingleOrNaN(range.RangeLow - span / 20);
    blocks.MarginHigh = link::NarrowToSingleOrNaN(range.RangeHigh + span / 20);
    blocks.TypedRangeStart = link::NarrowToSingleOrNaN(typedStart);
    blocks.TypedRangeEnd = link::NarrowToSingleOrNaN(typedEnd);
    return blocks;
}

// zadHodPuvodni and RefusalOfSensorRange both rely on this condition, so a change here alters the
// stored values and the limit check together.
bool ReadInvertsStoredRange(uint8_t splineCurveType, uint8_t characteristicType) {
    return splineCurveType != characteristicType && characteristicType <= 12;
}

// The match is exact, on the UTF-8 bytes of the field's text. Any other text gives nullopt, which
// RefusalOfEntries turns into a refusal before the codes are used.
std::optional<FailureCurrentCodes> FailureCurrentCodesFor(const std::string& text) {
    if (text == "nadproud") return FailureCurrentCodes{1, 4};
    if (text == "podproud") return FailureCurrentCodes{2, 8};
    if (text == "vyřazen") return FailureCurrentCodes{3, 0};
    return std::nullopt;
}

bool IsKr3Transducer(uint8_t first, uint8_t second) {
    return first == ee::kKr3TypeId[0] && second == ee::kKr3TypeId[1];
}

// Both 0 and 255 are shown as "1"; any other byte appears as its decimal number.
std::string WriteFirmwareText(uint8_t firmwareByte) {
    if (firmwareByte == 0 || firmwareByte == 255) return "1";
    return std::to_string(firmwareByte);
}

// frameIndex must follow the order of ConfigurationRecordFrames, because ZapisKonfigurace sends
// the payload with the frame of the same index. Only the positions named in a case are written;
// the rest of TxData keeps its earlier content, and an unknown index changes nothing.
void FillConfigurationRecordFrame(const ConfigurationRecord& record, int frameIndex, link::TxPayload& TxData) {
    const RangeBlocks& b = record.blocks;
    switch (frameIndex) {
        case 0:
            PutReal(TxData, 1, 0.0f);
            break;
        case 1:
            TxData[1] = ee::kConfigurationByte400;
            TxData[At(ee::kFailureCurrentChoiceOffset)] = record.FailureCurrentChoice;
            TxData[At(ee::kInputRangeCodeOffset)] = record.InputRangeCode;
            TxData[4] = ee::kConfigurationByte403;
            break;
        case 2:
            TxData[At(ee::kRangeInputTypeCodeOffset)] = record.RangeInputTypeCode;
            PutReal(TxData, At(ee::kStoredRangeEndOffset), b.StoredRangeEnd);
            PutReal(TxData, At(ee::kStoredRangeStartOffset), b.StoredRangeStart);
            PutReal(TxData, At(ee::kStoredSpanFifthOffset), b.StoredSpanFifth);
            break;
        case 3:
            PutReal(TxData, At(ee::kMarginHighOffset), b.MarginHigh);
            PutReal(TxData, At(ee::kMarginLowOffset), b.MarginLow);
            break;
        case 4:
            TxData[At(ee::kRangeInputTypeCodeOffset)] = record.RangeInputTypeCode;
            PutReal(TxData, At(ee::kTypedRangeEndOffset), b.TypedRangeEnd);
            PutReal(TxData, At(ee::kTypedRangeStartOffset), b.TypedRangeStart);
            PutReal(TxData, At(ee::kDampingTimeOffset), record.TypedDampingTime);
            break;
        case 5:
            TxData[At(ee::kInputTypeCodeOffset)] = record.InputTypeCode;
            TxData[At(ee::kSplineCurveTypeOffset)] = record.SplineCurveType;
            TxData[At(ee::kCharacteristicTypeOffset)] = record.CharacteristicType;
            TxData[At(ee::kLinearizationSourceOffset)] = record.LinearizationSource;
            break;
        default:
            break;
    }
}

// The first failing check supplies the message. The tests for missing numbers must stay ahead of
// the storability checks, which dereferencing an empty optional would make undefined.
std::optional<std::string> RefusalOfEntries(const TypedEntries& entries) {
    if (ClassifyLinearizationChoice(entries.linearization) == LinearizationChoice::Invalid)
        return kLinearizationChoiceRefused;
    if (!FailureCurrentCodesFor(entries.failureCurrent)) return kFailureCurrentRefused;
    if (!entries.damping) return kDampingTextRefused;
    if (!entries.rangeStart) return kRangeStartTextRefused;
    if (!entries.rangeEnd) return kRangeEndTextRefused;
    if (!FitsDeviceSingle(*entries.damping) || !link::FitsDeviceFloat(entries.dampingTime) ||
        !link::FitsDeviceFloat(entries.filterCoefficient))
        return kDampingNotStorable;
    if (!FitsDeviceSingle(*entries.rangeStart) || !FitsDeviceSingle(*entries.rangeEnd)) return kRangeNotStorable;
    // Compared as the singles the output scaling divides by.
    if (link::NarrowToSingleOrNaN(*entries.rangeStart) == link::NarrowToSingleOrNaN(*entries.rangeEnd))
        return kEqualRangeEndsRefused;
    return std::nullopt;
}

// The limits are in degrees Celsius and apply only to a linearized choice whose stored range is
// read back through the inverse. A characteristic without limits passes unchecked.
std::optional<std::string> RefusalOfSensorRange(LinearizationChoice choice, uint8_t splineCurveType,
                                                uint8_t characteristicType, long double rangeStart,
                                                long double rangeEnd) {
    if (choice != LinearizationChoice::Linearized || !ReadInvertsStoredRange(splineCurveType, characteristicType))
        return std::nullopt;
    const std::optional<AllowedInterval> limits = SensorInterval(characteristicType);
    if (!limits) return std::nullopt;
    const auto refusal = [&](const char* begin) { return IntervalMessage(begin, *limits, kCelsiusUnit) + "."; };
    if (OutsideInterval(rangeStart, *limits)) return refusal(kRangeStartBeyondSensor);
    if (OutsideInterval(rangeEnd, *limits)) return refusal(kRangeEndBeyondSensor);
    return std::nullopt;
}

// Catches what the check of the typed ends cannot see: overflowing margins, and characteristic
// values that zadHodPuvodni put in place of the stored ends.
std::optional<std::string> RefusalOfRangeBlocks(const RangeBlocks& blocks) {
    for (const float value : {blocks.StoredRangeStart, blocks.StoredRangeEnd, blocks.StoredSpanFifth, blocks.MarginHigh,
                              blocks.MarginLow, blocks.TypedRangeStart, blocks.TypedRangeEnd})
        if (!link::FitsDeviceFloat(value)) return kRangeNotStorable;
    return std::nullopt;
}

// One unfit coefficient rejects the whole table. LastKnot lies outside the records and needs its
// own check.
LinearizationCheck IntervalTableCheck(const link::IntervalTable& table) {
    for (const link::IntervalRecord& r : table.Records)
        for (const float value : {r.Knot, r.CubicCoef, r.QuadraticCoef, r.LinearCoef, r.ValueAtKnot})
            if (!link::FitsDeviceFloat(value)) return LinearizationCheck::NotStorable;
    return link::FitsDeviceFloat(table.LastKnot) ? LinearizationCheck::Storable : LinearizationCheck::NotStorable;
}

}  // namespace kr3::console
