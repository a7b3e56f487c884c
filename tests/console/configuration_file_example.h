#pragma once
// The configuration saved after the calibration example (0.414 to -0.434 V, no
// linearization, 1 s, "nadproud"): the field texts in a locale and the file's
// bytes written out by hand. Shared by the format tests and the window tests.

#include <string>

#include "configuration_console/configuration_file_format.h"

namespace kr3::test {

// Bytes as two hex digits each, separated by blanks.
inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// `pattern` with every "~" replaced by the separator.
inline std::string WithSeparator(std::string pattern, char separator) {
    for (char& c : pattern)
        if (c == '~') c = separator;
    return pattern;
}

// The fields as the entry checks leave them in a locale with this separator.
inline console::ConfigurationTexts ExampleTexts(char separator) {
    return {WithSeparator("0~414", separator), WithSeparator("-0~434", separator), "V", "nelinearizováno", "1",
            "nadproud"};
}

// Windows-1250: č e8, í ed, á e1, ý fd; the separator 2e or 2c.
inline std::string ExampleHex(char separator) {
    const std::string sep = separator == '.' ? "2e" : "2c";
    return "4b 6f 6e 66 69 67 75 72 61 e8 6e ed 20 64 61 74 61 20 70 72 6f 20 4b 52 33 3a 0d 0a "
           "0d 0a "
           "64 6f 6c 6e ed 20 6d 65 7a 3a 20 30 " + sep + " 34 31 34 0d 0a "
           "68 6f 72 6e ed 20 6d 65 7a 3a 20 2d 30 " + sep + " 34 33 34 0d 0a "
           "6a 65 64 6e 6f 74 6b 61 3a 20 56 0d 0a "
           "6c 69 6e 65 61 72 69 7a 61 63 65 3a 20 6e 65 6c 69 6e 65 61 72 69 7a 6f 76 e1 6e 6f 0d 0a "
           "74 6c 75 6d 65 6e ed 3a 20 31 73 0d 0a "
           "63 68 79 62 6f 76 fd 20 70 72 6f 75 64 3a 20 6e 61 64 70 72 6f 75 64 0d 0a";
}

// The example file in the "." locale, as the format writes it.
inline std::string ExampleBytes() { return console::ConfigurationFileBytes(ExampleTexts('.')).value_or(""); }

}  // namespace kr3::test
