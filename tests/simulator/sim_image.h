#pragma once
// Memory images for the simulated transducer: the 4-byte device float, the
// Windows-1250 text of the note, and the small text format of image files.
//
// Image file, one block per line ('#' starts a comment outside quotes):
//   ADDRESS: BYTE BYTE ...           EEPROM bytes in hex ("0D", "0xFB")
//   ram ADDRESS: BYTE ...            the same for RAM
//   ADDRESS: float 1.25 0.5 ...      device floats at ADDRESS, ADDRESS+4, ...
//   ADDRESS: text "..."              Windows-1250 bytes of a UTF-8 text
//   ADDRESS: text 60 "..."           the same, filled up with blanks to 60 bytes
// ADDRESS is decimal or 0x hex. Inside quotes \" and \\ stand for " and \.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kr3::sim {

// The transducer's real: exponent byte first (IEEE exponent + 2), then the sign
// with the 23 mantissa bits, most significant first.
std::array<uint8_t, 4> EncodeDeviceFloat(float value);
float DecodeDeviceFloat(const std::array<uint8_t, 4>& bytes);

// Nothing when the text holds a character without a Windows-1250 code.
std::optional<std::vector<uint8_t>> EncodeText1250(const std::string& utf8);

struct ImageBlock {
    bool ram = false;
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

struct ImageParse {
    std::vector<ImageBlock> blocks;
    std::string error;  // "line N: ..." when the text is not a valid image
    bool ok() const { return error.empty(); }
};

// Checks the blocks against the memory sizes too, so that a file either loads
// completely or not at all.
ImageParse ParseImage(const std::string& text, size_t eepromSize, size_t ramSize);

}  // namespace kr3::sim
