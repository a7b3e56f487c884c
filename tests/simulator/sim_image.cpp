/*
 * Turns the text of an image file into blocks of bytes that are ready to be copied into memory.
 * ParseImage takes the text line by line, cuts off comment and address, and hands what follows the
 * colon to ParseBody, which picks the float, text or hex-byte parser by its first word. Those
 * parsers report trouble through a string in their result, and ParseImage turns the first such
 * string into a message with the line number and drops all blocks. The float and text encoders
 * keep no state and can be called on their own.
 */
#include "simulator/sim_image.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <sstream>

namespace kr3::sim {

// Casting the shifted bits to one byte drops the sign, which then goes into the second byte above
// the mantissa. Example: -1.5 is 0xBFC00000, exponent 127, so the bytes are 81 C0 00 00.
std::array<uint8_t, 4> EncodeDeviceFloat(float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    const auto exponent = static_cast<uint8_t>(bits >> 23);
    // The upper bound keeps the sum within a byte: 252 + 2 = 254. Exponent 0 is left alone, so
    // that 0.0 stays four zero bytes.
    const bool normalRange = exponent > 0 && exponent < 253;
    const auto exponentByte = static_cast<uint8_t>(normalRange ? exponent + 2 : exponent);
    const auto signAndHigh = static_cast<uint8_t>(((bits >> 24) & 0x80u) | ((bits >> 16) & 0x7Fu));
    return {exponentByte, signAndHigh, static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
}

float DecodeDeviceFloat(const std::array<uint8_t, 4>& bytes) {
    const uint32_t x = bytes[0];
    // Exponent bytes 0 to 2 are taken as they are, since subtracting 2 would wrap or give 0. For
    // 81 C0 00 00 the result is 0x81 - 2 = 127, and with the sign and mantissa 0x400000 that is
    // -1.5 again.
    const uint32_t exponent = x > 2 ? x - 2 : x;
    const uint32_t bits = (static_cast<uint32_t>(bytes[1] & 0x80u) << 24) | (exponent << 23) |
                          (static_cast<uint32_t>(bytes[1] & 0x7Fu) << 16) |
                          (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    return std::bit_cast<float>(bits);
}

namespace {

// Windows-1250 bytes 0x80..0xFF; 0 where the code page has no character.
constexpr std::array<char32_t, 128> kUpper1250 = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

std::optional<uint8_t> To1250(char32_t c) {
    if (c < 0x80) return static_cast<uint8_t>(c);
    // The position in the table is the code: U+0160 stands at index 10 and becomes 0x8A.
    for (size_t i = 0; i < kUpper1250.size(); ++i)
        if (kUpper1250[i] != 0 && kUpper1250[i] == c) return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

// Next code point of a UTF-8 text; nothing for a malformed sequence.
std::optional<char32_t> NextCodePoint(const std::string& s, size_t& i) {
    // Needs i < s.size(). The index is moved past every byte read, so the caller can simply call
    // again for the next character.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t c = 0;
    // The lead byte tells how many bytes follow and holds the top bits. Example: C4 8C gives extra
    // = 1 and c = 4, then (4 << 6) | 0x0C = U+010C. A continuation byte in the lead position falls
    // through to the refusal.
    if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; }
    else return std::nullopt;
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(s[i++]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

}  // namespace

// One bad character refuses the whole text; an empty text gives an empty vector, which is a
// success.
std::optional<std::vector<uint8_t>> EncodeText1250(const std::string& utf8) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = NextCodePoint(utf8, i);
        if (!c) return std::nullopt;
        const auto b = To1250(*c);
        if (!b) return std::nullopt;
        out.push_back(*b);
    }
    return out;
}

namespace {

// Also removes the carriage return that std::getline leaves on lines ending in CR LF. The casts
// are needed because std::isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The line without its comment; a '#' inside quotes belongs to the text.
std::string StripComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Steps over the escaped character, so that \" does not end the quoted part: in "a\"#b"
        // the '#' still counts as text.
        if (quoted && line[i] == '\\') { ++i; continue; }
        if (line[i] == '"') quoted = !quoted;
        if (!quoted && line[i] == '#') return line.substr(0, i);
    }
    return line;
}

// A 0x prefix overrides the default base, so "10" is 10 as an address and 16 as a data byte. The
// whole word must be a number that fits 32 bits; signs, trailing characters and a bare "0x" give
// nothing.
std::optional<uint32_t> ParseNumber(const std::string& word, int defaultBase) {
    std::string digits = word;
    int base = defaultBase;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        base = 16;
    }
    uint32_t value = 0;
    const auto* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
    if (digits.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A non-empty error means failure; bytes may then hold what was parsed before it, so look at error
// first.
struct BodyResult {
    std::vector<uint8_t> bytes;
    std::string error;
};

BodyResult ParseFloats(const std::string& rest) {
    BodyResult r;
    const auto words = Words(rest);
    if (words.empty()) r.error = "float without a value";
    for (const auto& w : words) {
        float v = 0;
        // std::from_chars ignores the locale, so the decimal point is always '.'; in "1,5" it
        // stops at the comma and the word is refused.
        const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || ptr != w.data() + w.size()) {
            r.error = "not a number: " + w;
            return r;
        }
        const auto packed = EncodeDeviceFloat(v);
        r.bytes.insert(r.bytes.end(), packed.begin(), packed.end());
    }
    return r;
}

BodyResult ParseText(const std::string& rest) {
    BodyResult r;
    const size_t open = rest.find('"');
    if (open == std::string::npos) {
        r.error = "text needs a quoted string";
        return r;
    }
    std::optional<uint32_t> width;
    const std::string before = Trim(rest.substr(0, open));
    if (!before.empty()) {
        width = ParseNumber(before, 10);
        if (!width) {
            r.error = "bad text width: " + before;
            return r;
        }
    }
    std::string text;
    size_t i = open + 1;
    bool closed = false;
    for (; i < rest.size(); ++i) {
        // A backslash takes the next character literally, whichever it is.
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            text += rest[++i];
        } else if (rest[i] == '"') {
            closed = true;
            ++i;
            break;
        } else {
            text += rest[i];
        }
    }
    if (!closed || !Trim(rest.substr(i)).empty()) {
        r.error = "text must be one quoted string";
        return r;
    }
    const auto encoded = EncodeText1250(text);
    if (!encoded) {
        r.error = "text has a character without a Windows-1250 code";
        return r;
    }
    r.bytes = *encoded;
    // The width counts encoded bytes, not UTF-8 bytes: U+010C with width 4 becomes C8 20 20 20.
    if (width) {
        if (r.bytes.size() > *width) {
            r.error = "text is longer than its width";
            return r;
        }
        r.bytes.resize(*width, 0x20);
    }
    return r;
}

BodyResult ParseBytes(const std::string& rest) {
    BodyResult r;
    const auto words = Words(rest);
    if (words.empty()) r.error = "no bytes";
    for (const auto& w : words) {
        const auto v = ParseNumber(w, 16);
        if (!v || *v > 0xFF) {
            r.error = "not a hex byte: " + w;
            return r;
        }
        r.bytes.push_back(static_cast<uint8_t>(*v));
    }
    return r;
}

BodyResult ParseBody(const std::string& body) {
    const auto words = Words(body);
    // The keyword must be a word of its own, followed by a blank. Since it is the first word,
    // find() hits it and no later occurrence inside the text.
    if (!words.empty() && words[0] == "float") return ParseFloats(body.substr(body.find("float") + 5));
    if (!words.empty() && words[0] == "text") return ParseText(body.substr(body.find("text") + 4));
    return ParseBytes(body);
}

}  // namespace

ImageParse ParseImage(const std::string& text, size_t eepromSize, size_t ramSize) {
    ImageParse result;
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string raw; std::getline(in, raw);) {
        // Blank and comment lines count too, so that the number in a message matches an editor's.
        ++lineNumber;
        const auto fail = [&](const std::string& why) {
            result.blocks.clear();
            result.error = "line " + std::to_string(lineNumber) + ": " + why;
        };
        const std::string line = Trim(StripComment(raw));
        if (line.empty()) continue;
        // The first colon ends the address; later ones, as in a quoted text, belong to the body.
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            fail("no ':' after the address");
            return result;
        }
        ImageBlock block;
        auto head = Words(line.substr(0, colon));
        if (!head.empty() && head[0] == "ram") {
            block.ram = true;
            head.erase(head.begin());
        }
        const auto address = head.size() == 1 ? ParseNumber(head[0], 10) : std::nullopt;
        if (!address) {
            fail("bad address");
            return result;
        }
        block.address = *address;
        BodyResult body = ParseBody(line.substr(colon + 1));
        if (!body.error.empty()) {
            fail(body.error);
            return result;
        }
        block.bytes = std::move(body.bytes);
        const size_t size = block.ram ? ramSize : eepromSize;
        // The address is tested first so that the subtraction cannot wrap. With a size of 256,
        // address 250 takes 6 bytes but not 7; an empty block may stand right at the end.
        if (block.address > size || block.bytes.size() > size - block.address) {
            fail("block does not fit the memory");
            return result;
        }
        result.blocks.push_back(std::move(block));
    }
    return result;
}

}  // namespace kr3::sim
