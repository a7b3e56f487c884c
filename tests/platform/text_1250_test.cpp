// Windows-1250: the one byte per character of the user note and the
// configuration file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_1250.h"

namespace kr3::platform {
namespace {

TEST(Windows1250, CzechTextIsOneBytePerCharacter) {
    const std::string text = "Měření č. 3";
    const auto bytes = EncodeWindows1250(text);
    ASSERT_TRUE(bytes.has_value());
    const std::string expected{'\x4D', '\xEC', '\xF8', '\x65', '\x6E', '\xED', '\x20', '\xE8', '\x2E', '\x20', '\x33'};
    EXPECT_EQ(*bytes, expected);
    EXPECT_EQ(bytes->size(), 11u);
    EXPECT_EQ(DecodeWindows1250(*bytes), text);
}

// The five codes without a character in the code page.
bool unassigned(int code) { return code == 0x81 || code == 0x83 || code == 0x88 || code == 0x90 || code == 0x98; }

TEST(Windows1250, EveryUpperByteWithACharacterRoundTrips) {
    int characters = 0;
    for (int code = 0x80; code <= 0xFF; ++code) {
        const std::string byte(1, static_cast<char>(code));
        const std::string text = DecodeWindows1250(byte);
        if (unassigned(code)) {
            EXPECT_EQ(text, "\xEF\xBF\xBD") << std::hex << code << " decodes to the replacement character";
            continue;
        }
        ++characters;
        EXPECT_NE(text, "\xEF\xBF\xBD") << std::hex << code;
        const auto back = EncodeWindows1250(text);
        ASSERT_TRUE(back.has_value()) << std::hex << code;
        EXPECT_EQ(*back, byte) << std::hex << code;
    }
    EXPECT_EQ(characters, 128 - 5);
}

TEST(Windows1250, KnownCharactersOfTheUpperHalf) {
    const std::vector<std::pair<std::string, unsigned char>> rows{
        {"€", 0x80}, {"Š", 0x8A}, {"š", 0x9A}, {"Ž", 0x8E}, {"ž", 0x9E}, {"\xC2\xA0", 0xA0},
        {"Ř", 0xD8}, {"ů", 0xF9}, {"Ů", 0xD9}, {"ť", 0x9D}, {"ď", 0xEF}, {"˙", 0xFF},
    };
    for (const auto& [text, code] : rows) {
        const auto bytes = EncodeWindows1250(text);
        ASSERT_TRUE(bytes.has_value()) << text;
        EXPECT_EQ(*bytes, std::string(1, static_cast<char>(code))) << text;
    }
}

// A character the code page lacks, or a text that is no UTF-8, is refused as a
// whole, never replaced.
TEST(Windows1250, CharacterWithoutACodeIsRefused) {
    for (const std::string text : {"→", "šipka → vpravo", "中", "Ω", "ñ", "😀", "\xC2\x81", "\xFF"})
        EXPECT_FALSE(EncodeWindows1250(text).has_value()) << text;
    // The substitute control character itself is a character of the page.
    const auto sub = EncodeWindows1250("a\x1a" "b");
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(*sub, "a\x1a" "b");
}

TEST(Windows1250, AsciiAndEmptyPassUnchanged) {
    EXPECT_EQ(EncodeWindows1250(""), std::string());
    std::string ascii;
    for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
    EXPECT_EQ(EncodeWindows1250(ascii), ascii);
    EXPECT_EQ(DecodeWindows1250(ascii), ascii);
}

}  // namespace
}  // namespace kr3::platform
