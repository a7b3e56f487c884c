#pragma once
// Where everything lives in the transducer: every EEPROM and RAM location the
// program reads or writes, with its length, the offsets of the fields inside
// it and the frames it travels in. Transfers take their addresses from here and
// nowhere else, so a location can never be read in one place and written in
// another with a different cut.
//
// EEPROM addresses are byte addresses. A DeviceFloat occupies four bytes with
// its exponent byte at the lowest address; 16-bit integers are high byte first;
// texts are one Windows-1250 byte per character, filled up with blanks.

#include <array>
#include <cstdint>

namespace kr3::link {

// A location: its first address and its size in bytes.
struct Block {
    uint16_t address;
    uint16_t length;
    constexpr uint16_t end() const { return static_cast<uint16_t>(address + length); }
    constexpr uint16_t at(uint16_t offset) const { return static_cast<uint16_t>(address + offset); }
};

// One exchange: start address and the number of bytes it moves (never above 20).
struct Frame {
    uint16_t address;
    uint8_t length;
};

inline constexpr int kMaxFrameBytes = 20;

// Reply data: RxData[1] and RxData[2] are the transducer's status bytes; the byte
// at address A + i of a read of address A stands at RxData[3 + i].
inline constexpr int kReplyPayloadStart = 3;
constexpr int ReplyPosition(uint16_t offset) { return kReplyPayloadStart + offset; }

namespace eeprom {

// --- Default input configuration (sent as it stands, see default_image) ---
inline constexpr Block SetupWords{0, 24};
inline constexpr Block SetupBytes24{24, 4};
inline constexpr Block SetupFloat28{28, 4};
inline constexpr Block SetupFloat32{32, 4};
inline constexpr Block SetupBytes96{96, 4};
inline constexpr Block SetupBytes100{100, 12};
inline constexpr Block SetupBytes112{112, 4};
inline constexpr uint16_t kFailureCurrentModeOffsetIn112 = 1;
inline constexpr Block InputLimits{448, 8};
inline constexpr uint16_t kInputLimitHighOffset = 0;
inline constexpr uint16_t kInputLimitLowOffset = 4;

// The eight frames of the default image, in the order they are written.
inline constexpr std::array<Frame, 8> DefaultImageFrames{{
    {SetupWords.address, 12},
    {SetupWords.at(12), 12},
    {SetupBytes24.address, 4},
    {SetupFloat28.address, 8},  // SetupFloat28 and SetupFloat32 together
    {SetupBytes96.address, 4},
    {SetupBytes100.address, 12},
    {SetupBytes112.address, 4},
    {InputLimits.address, 8},
}};
// The configuration read looks at SetupFloat28 alone; the write sends SetupFloat32 alone.
inline constexpr Frame SetupFloat28Read{SetupFloat28.address, 4};
inline constexpr Frame SetupFloat32Write{SetupFloat32.address, 4};

// --- Current output ---
// Two calibration points of the output: converter values F1, F2 and the currents I1, I2 in mA.
inline constexpr Block OutputCalibration{36, 16};
inline constexpr uint16_t kF1Offset = 0;
inline constexpr uint16_t kF2Offset = 4;
inline constexpr uint16_t kI1Offset = 8;
inline constexpr uint16_t kI2Offset = 12;
inline constexpr Frame OutputCalibrationRead{OutputCalibration.address, 16};

inline constexpr Block OutputScaling{52, 16};
inline constexpr uint16_t kOffset4mAOffset = 0;
inline constexpr uint16_t kGainOffset = 4;
inline constexpr uint16_t kScalingRangeStartOffset = 8;
inline constexpr uint16_t kScalingRangeEndOffset = 12;
inline constexpr Frame OutputScalingWrite{OutputScaling.address, 16};

// Byte: 4 "nadproud", 8 "podproud", 0 "vyřazen".
inline constexpr Block FailureCurrentMode{SetupBytes112.at(kFailureCurrentModeOffsetIn112), 1};
inline constexpr Frame FailureCurrentModeWrite{FailureCurrentMode.address, 1};

// --- Damping ---
inline constexpr Block FilterCoefficient{68, 4};
inline constexpr Frame FilterCoefficientWrite{FilterCoefficient.address, 4};

// --- Polynomial linearization: degree byte, then one real per coefficient, highest power first ---
inline constexpr Block PolynomialDegree{127, 1};
inline constexpr Frame PolynomialDegreeWrite{PolynomialDegree.address, 1};
inline constexpr uint16_t kPolynomialCoefficientsStart = 128;
inline constexpr uint16_t kPolynomialCoefficientSize = 4;
constexpr Frame PolynomialCoefficientWrite(int k) {
    return {static_cast<uint16_t>(kPolynomialCoefficientsStart + kPolynomialCoefficientSize * k),
            static_cast<uint8_t>(kPolynomialCoefficientSize)};
}

// --- Identification ---
inline constexpr Block FirmwareNumber{262, 2};
inline constexpr Frame FirmwareNumberRead{FirmwareNumber.address, 2};
inline constexpr Block TransducerTypeId{268, 2};
inline constexpr Frame TransducerTypeIdRead{TransducerTypeId.address, 2};
inline constexpr std::array<uint8_t, 2> kKr3TypeId{0x0D, 0xFB};

// --- Range as stored by the last write ---
inline constexpr Block StoredRange{339, 13};
inline constexpr uint16_t kRangeInputTypeCodeOffset = 0;
inline constexpr uint16_t kStoredRangeEndOffset = 1;
inline constexpr uint16_t kStoredRangeStartOffset = 5;
inline constexpr uint16_t kStoredSpanFifthOffset = 9;
inline constexpr Frame StoredRangeWrite{StoredRange.address, 13};
// The read takes the two range ends (end first) and, separately, one byte of the fifth.
inline constexpr Frame StoredRangeEndsRead{StoredRange.at(kStoredRangeEndOffset), 8};
inline constexpr Frame StoredSpanFifthRead{StoredRange.at(kStoredSpanFifthOffset), 1};

// --- Range as typed, with the damping time ---
inline constexpr Block TypedRange{354, 13};
inline constexpr uint16_t kTypedRangeEndOffset = 1;
inline constexpr uint16_t kTypedRangeStartOffset = 5;
inline constexpr uint16_t kDampingTimeOffset = 9;
inline constexpr Frame TypedRangeWrite{TypedRange.address, 13};
inline constexpr Block DampingTime{TypedRange.at(kDampingTimeOffset), 4};
inline constexpr Frame DampingTimeTransfer{DampingTime.address, 4};

// --- Configuration and type bytes ---
inline constexpr Block ConfigurationBytes{400, 4};
inline constexpr uint16_t kFailureCurrentChoiceOffset = 1;  // 1 "nadproud", 2 "podproud", 3 "vyřazen"
inline constexpr uint16_t kInputRangeCodeOffset = 2;
inline constexpr uint8_t kConfigurationByte400 = 17;
inline constexpr uint8_t kConfigurationByte403 = 2;
inline constexpr Frame ConfigurationBytesTransfer{ConfigurationBytes.address, 4};

// An older copy of the type bytes: read, then replaced by the read of TypeBytes.
inline constexpr Block TypeBytes408{408, 4};
inline constexpr Frame TypeBytes408Read{TypeBytes408.address, 4};

inline constexpr Block RangeMargins{416, 8};
inline constexpr uint16_t kMarginHighOffset = 0;
inline constexpr uint16_t kMarginLowOffset = 4;
inline constexpr Frame RangeMarginsWrite{RangeMargins.address, 8};

inline constexpr Block TypeBytes{424, 4};
inline constexpr uint16_t kInputTypeCodeOffset = 0;  // 0x3A voltage input "V", 0xFB no unit
inline constexpr uint16_t kSplineCurveTypeOffset = 1;
inline constexpr uint16_t kCharacteristicTypeOffset = 2;
inline constexpr uint16_t kLinearizationSourceOffset = 3;  // 0 none, 1 polynomial, 2 spline, 4 point file
inline constexpr Frame TypeBytesTransfer{TypeBytes.address, 4};

// --- User note: written in 20-byte frames, read in 15-byte frames ---
inline constexpr Block UserNote{512, 60};
inline constexpr uint8_t kUserNoteWriteFrameLength = 20;
inline constexpr uint8_t kUserNoteReadFrameLength = 15;
inline constexpr int kUserNoteWriteFrames = UserNote.length / kUserNoteWriteFrameLength;
inline constexpr int kUserNoteReadFrames = UserNote.length / kUserNoteReadFrameLength;
constexpr Frame UserNoteWrite(int k) {
    return {static_cast<uint16_t>(UserNote.address + kUserNoteWriteFrameLength * k), kUserNoteWriteFrameLength};
}
constexpr Frame UserNoteRead(int k) {
    return {static_cast<uint16_t>(UserNote.address + kUserNoteReadFrameLength * k), kUserNoteReadFrameLength};
}

// --- Linearization mode and interval table ---
// Byte: 0 none, 1 polynomial (from PolynomialDegree), 2 interval table.
inline constexpr Block LinearizationMode{606, 1};
inline constexpr Frame LinearizationModeWrite{LinearizationMode.address, 1};

inline constexpr int kIntervalRecordCount = 20;
inline constexpr uint16_t kIntervalRecordSize = 20;
inline constexpr Block IntervalTable{608, kIntervalRecordCount * kIntervalRecordSize};
inline constexpr uint16_t kKnotOffset = 0;
inline constexpr uint16_t kCubicCoefOffset = 4;
inline constexpr uint16_t kQuadraticCoefOffset = 8;
inline constexpr uint16_t kLinearCoefOffset = 12;
inline constexpr uint16_t kValueAtKnotOffset = 16;
constexpr Frame IntervalRecordWrite(int k) {
    return {static_cast<uint16_t>(IntervalTable.address + kIntervalRecordSize * k),
            static_cast<uint8_t>(kIntervalRecordSize)};
}
inline constexpr Block LastKnot{IntervalTable.end(), 4};
inline constexpr Frame LastKnotWrite{LastKnot.address, 4};

// --- The file line x = C * y + D, kept by the transducer; read with 8 unused bytes ---
inline constexpr Block FileLineInverse{1024, 16};
inline constexpr uint16_t kLineSlopeOffset = 0;
inline constexpr uint16_t kLineInterceptOffset = 4;
inline constexpr Frame FileLineInverseRead{FileLineInverse.address, 16};

// --- Limit comparators ---
struct ComparatorLocations {
    Block limits;   // SwitchOnLimit, SwitchOffLimit (reals)
    Block delays;   // SwitchOnDelay, SwitchOffDelay (whole seconds)
    Block control;  // bit 0 enabled, bit 1 window mode; other bits kept as read
};
inline constexpr uint16_t kSwitchOnLimitOffset = 0;
inline constexpr uint16_t kSwitchOffLimitOffset = 4;
inline constexpr uint16_t kSwitchOnDelayOffset = 0;
inline constexpr uint16_t kSwitchOffDelayOffset = 1;
inline constexpr std::array<ComparatorLocations, 2> Comparators{{
    {{1040, 8}, {1072, 2}, {1080, 1}},
    {{1048, 8}, {1074, 2}, {1081, 1}},
}};
// Byte: 1 when the transducer has switching outputs. The save of comparator 2 reads two bytes here.
inline constexpr Block RelayOutputsPresent{1084, 1};
inline constexpr Frame RelayOutputsPresentRead{RelayOutputsPresent.address, 1};
inline constexpr Frame RelayOutputsPresentWideRead{RelayOutputsPresent.address, 2};

}  // namespace eeprom

namespace ram {

// The measurement: the input value in volts as a real at RAM 13..16.
inline constexpr Block MeasurementBlock{1, 20};
inline constexpr uint16_t kMeasuredValueOffset = 12;
inline constexpr Frame MeasurementRead{MeasurementBlock.address, 20};

}  // namespace ram

// The map is only useful if its rows agree with one another.
static_assert(eeprom::SetupWords.end() == eeprom::SetupBytes24.address);
static_assert(eeprom::SetupBytes24.end() == eeprom::SetupFloat28.address);
static_assert(eeprom::SetupFloat28.end() == eeprom::SetupFloat32.address);
static_assert(eeprom::SetupFloat32.end() == eeprom::OutputCalibration.address);
static_assert(eeprom::OutputCalibration.end() == eeprom::OutputScaling.address);
static_assert(eeprom::SetupBytes96.end() == eeprom::SetupBytes100.address);
static_assert(eeprom::SetupBytes100.end() == eeprom::SetupBytes112.address);
static_assert(eeprom::FailureCurrentMode.address == 113);
static_assert(eeprom::StoredRangeEndsRead.address == 340 && eeprom::StoredSpanFifthRead.address == 348);
static_assert(eeprom::DampingTime.address == 363);
static_assert(eeprom::IntervalRecordWrite(19).address == 988);
static_assert(eeprom::LastKnot.address == 1008);
static_assert(eeprom::UserNoteRead(3).address == 557 && eeprom::UserNoteWrite(2).address == 552);
static_assert(ReplyPosition(ram::kMeasuredValueOffset) == 15);

}  // namespace kr3::link
