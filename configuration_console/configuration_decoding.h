#pragma once
// What the configuration read makes of the bytes and reals it takes from the
// transducer: the texts of the fields, and the numbers in the form the fields
// show them. Plain computation, shared by the read and its tests.

#include <cstdint>
#include <optional>
#include <string>

namespace kr3::console {

// Label14: byte 262 in decimal; an unprogrammed identification (0 or 255) is 12.
std::string FirmwareText(uint8_t firmwareByte);

// ChybProud: 1 "nadproud", 2 "podproud", 3 "vyřazen"; nothing for another byte.
std::optional<std::string> FailureCurrentText(uint8_t choice);

// Linearizace and LinearizationSource for byte 427: 0 "nelinearizováno",
// 1 and 2 "linearizováno", 4 "ze souboru"; nothing for a source the program
// does not know (the field stays empty and the source keeps its value).
struct StoredLinearization {
    std::string text;
    uint8_t source;
};
std::optional<StoredLinearization> StoredLinearizationFor(uint8_t sourceByte);

// Label8/Label9 for the input type code: "V" for 0x3A, empty for 0xFB,
// nothing (the labels stay) for any other code.
inline constexpr uint8_t kVoltageInputType = 0x3A;
inline constexpr uint8_t kNoUnitInputType = 0xFB;
std::optional<std::string> UnitLabelFor(uint8_t inputTypeCode);

// The stored range brought to 6 decimals: x * 10^6 rounded to the nearest
// 64-bit integer (ties to even), over 10^6. A value that has no such integer
// (not finite, or 9.2E12 and more in magnitude: what an erased EEPROM holds)
// is kept as it is, so that the field shows what the transducer stores.
long double RoundToSixDecimals(long double x);
bool FitsSixDecimalRounding(long double x);

// Tlumeni before the locale's separator is put in: exactly one decimal, at
// least 2 characters, "." as separator (1 gives "1.0", 100 gives "100.0").
std::string DampingTimeText(float seconds);

}  // namespace kr3::console
