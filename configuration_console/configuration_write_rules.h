#pragma once
// The rules behind "Uložit vše do převodníku", apart from the widgets and the
// link: which input range the transducer needs, the range blocks and margins
// the write stores, the bytes of the console's record of the configuration,
// and what the write checks before it stops the transducer. The write applies
// them to the window's state; the tests run them on plain values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "configuration_console/entry_rules.h"
#include "transducer_link/interval_table.h"
#include "transducer_link/device_float.h"
#include "transducer_link/memory_map.h"

namespace kr3::console {

// --- Input range ---

inline constexpr const char* kOverdrivenInputMessage = "Přebuzen vstup";

// The input-range code for the largest input magnitude in volts the range
// needs: the first bound it does not exceed (a value equal to a bound takes
// that bound's code). Nothing above 1 V, and nothing for a value that is no
// number: no input range can carry it.
std::optional<uint8_t> InputRangeCodeFor(long double neededInputSpan);

// The larger of the two magnitudes.
long double LargerMagnitude(long double a, long double b);

// Whether a characteristic's values are volts at the input: the thermocouples
// (0..8) and the identity. The resistance thermometers give ohms, and the
// other curves values of no fixed unit.
bool CharacteristicGivesVolts(int curveType);

// --- Range ends and range blocks ---

struct OrderedRange {
    long double RangeLow = 0;
    long double RangeHigh = 0;
    uint8_t RangeInverted = 0;  // 1 when the start is not below the end (equal ends included)
    bool operator==(const OrderedRange&) const = default;
};
OrderedRange OrderRange(long double rangeStart, long double rangeEnd);

// The seven singles of the stored and the typed range.
struct RangeBlocks {
    float StoredRangeStart = 0;
    float StoredRangeEnd = 0;
    float StoredSpanFifth = 0;
    float MarginHigh = 0;
    float MarginLow = 0;
    float TypedRangeStart = 0;
    float TypedRangeEnd = 0;
    bool operator==(const RangeBlocks&) const = default;
};

// The range as the transducer stores it (start and end in the operator's
// order), a fifth of its span, the ends widened by a twentieth of the span,
// and the range as typed; each computed in extended precision and narrowed
// (NaN for one that no single holds, which RefusalOfRangeBlocks refuses).
RangeBlocks PrepareRangeBlocks(const OrderedRange& range, long double typedStart, long double typedEnd);

// Whether the configuration read will show the stored range through the
// inverse of the characteristic: the spline was fitted over another curve than
// the characteristic, and the characteristic is a sensor's (0..12). Such a
// range has to be stored as the characteristic's values, or the read would
// invert the operator's numbers as if they were the sensor's.
bool ReadInvertsStoredRange(uint8_t splineCurveType, uint8_t characteristicType);

// --- Choices of the write ---

inline constexpr uint8_t kVoltageRangeInputType = 58;  // 0x3A
inline constexpr uint8_t kFileLinearizationSource = 4;
inline constexpr uint8_t kSplineLinearizationSource = 2;
inline constexpr uint8_t kNoLinearizationSource = 0;

// The two codes of the fault current: the choice the console keeps at 401
// (1 "nadproud", 2 "podproud", 3 "vyřazen") and the mode the transducer uses
// at 113 (4, 8, 0). Nothing for any other text.
struct FailureCurrentCodes {
    uint8_t choice;
    uint8_t mode;
};
std::optional<FailureCurrentCodes> FailureCurrentCodesFor(const std::string& text);

// Whether bytes 268 and 269 identify a KR3 transducer.
bool IsKr3Transducer(uint8_t first, uint8_t second);
inline constexpr const char* kNotKr3Message = "Typ převodníku není KR3.";

// Label14 after a write: byte 263 in decimal; an unprogrammed byte (0 or 255) is 1.
std::string WriteFirmwareText(uint8_t firmwareByte);

inline constexpr const char* kConfirmWriteQuestion = "Opravdu se má zapsat konfigurace ?";

// --- The console's record of the configuration ---

struct ConfigurationRecord {
    uint8_t FailureCurrentChoice = 0;
    uint8_t InputRangeCode = 0;
    uint8_t RangeInputTypeCode = 0;
    RangeBlocks blocks;
    float TypedDampingTime = 0;
    uint8_t InputTypeCode = 0;
    uint8_t SplineCurveType = 0;
    uint8_t CharacteristicType = 0;
    uint8_t LinearizationSource = 0;
};

inline constexpr int kConfigurationRecordFrameCount = 6;
// 32/4, 400/4, 339/13, 416/8, 354/13, 424/4, in the order they are written.
inline constexpr std::array<link::Frame, kConfigurationRecordFrameCount> ConfigurationRecordFrames{{
    link::eeprom::SetupFloat32Write,
    link::eeprom::ConfigurationBytesTransfer,
    link::eeprom::StoredRangeWrite,
    link::eeprom::RangeMarginsWrite,
    link::eeprom::TypedRangeWrite,
    link::eeprom::TypeBytesTransfer,
}};

// TxData[1..length] of frame `frameIndex` (0..5) of the record; positions
// outside the frame are left alone.
void FillConfigurationRecordFrame(const ConfigurationRecord& record, int frameIndex, link::TxPayload& TxData);

// --- Checks before "Stop" ---
//
// Once the transducer is stopped only its own answers may end the write, so
// everything the operator typed is checked before: a refusal names the field,
// and nothing is sent.

inline constexpr const char* kDampingTextRefused = "Konfiguraci nelze zapsat: časová konstanta tlumení není číslo.";
inline constexpr const char* kRangeStartTextRefused = "Konfiguraci nelze zapsat: dolní mez rozsahu není číslo.";
inline constexpr const char* kRangeEndTextRefused = "Konfiguraci nelze zapsat: horní mez rozsahu není číslo.";
inline constexpr const char* kEqualRangeEndsRefused =
    "Konfiguraci nelze zapsat: dolní a horní mez rozsahu jsou stejné.";
inline constexpr const char* kDampingNotStorable =
    "Konfiguraci nelze zapsat: převodník nemůže uložit časovou konstantu tlumení.";
inline constexpr const char* kRangeNotStorable = "Konfiguraci nelze zapsat: převodník nemůže uložit mez rozsahu.";
inline constexpr const char* kLinearizationNotStorable =
    "Konfiguraci nelze zapsat: převodník nemůže uložit linearizaci.";
inline constexpr const char* kFailureCurrentRefused = "Špatně zadaná volba chybového proudu";
inline constexpr const char* kLinearizationChoiceRefused = "špatně zadaný způsob linearizace";

// What the fields hold when the write begins, converted where they convert.
struct TypedEntries {
    std::optional<long double> damping;     // Tlumeni
    std::optional<long double> rangeStart;  // Pocatek
    std::optional<long double> rangeEnd;    // Konec
    float dampingTime = 0;                  // what 363/4 carries
    float filterCoefficient = 0;            // what 68/4 carries
    std::string failureCurrent;             // ChybProud
    std::string linearization;              // Linearizace
};

// The first refusal among the entries, or nothing when the write may go on.
std::optional<std::string> RefusalOfEntries(const TypedEntries& entries);

// A sensor's range on a spline over another curve is stored as the sensor's
// values, which the read turns back into °C by a search over a bounded
// interval (ReadInvertsStoredRange): an end beyond the sensor's limits would
// read back as another value, and the next write would store that. Such an end
// is refused for "linearizováno", as the spline over the sensor itself refuses
// it; the start is tested first, and the message gives the limits in °C.
inline constexpr const char* kRangeStartBeyondSensor =
    "Konfiguraci nelze zapsat: dolní mez rozsahu je mimo meze čidla ";
inline constexpr const char* kRangeEndBeyondSensor = "Konfiguraci nelze zapsat: horní mez rozsahu je mimo meze čidla ";
std::optional<std::string> RefusalOfSensorRange(LinearizationChoice choice, uint8_t splineCurveType,
                                                uint8_t characteristicType, long double rangeStart,
                                                long double rangeEnd);

// Refusal of the prepared range blocks (a margin can outgrow the transducer's
// real where the ends themselves still fit).
std::optional<std::string> RefusalOfRangeBlocks(const RangeBlocks& blocks);

// What the check of a computed linearization found.
enum class LinearizationCheck {
    Storable,
    NotStorable,   // a knot or coefficient the transducer's real cannot carry
    CountRefused,  // an interval count the table has no room for; reported where it was found
};

// Every field of the table, LastKnot included: the whole table is sent.
LinearizationCheck IntervalTableCheck(const link::IntervalTable& table);

// Whether an extended value narrowed to single reaches the transducer as it is.
inline bool FitsDeviceSingle(long double value) { return link::ToDeviceSingle(value).has_value(); }

}  // namespace kr3::console
