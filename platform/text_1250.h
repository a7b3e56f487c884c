#pragma once
// Windows-1250 text: the transducer's user note and the configuration file keep
// one Windows-1250 byte per character. Program texts are UTF-8.

#include <optional>
#include <string>

namespace kr3::platform {

// Nothing when a character has no Windows-1250 code (nothing is replaced silently).
std::optional<std::string> EncodeWindows1250(const std::string& utf8);
// Bytes without a character (0x81, 0x83, 0x88, 0x90, 0x98) become U+FFFD.
std::string DecodeWindows1250(const std::string& bytes);

}  // namespace kr3::platform
