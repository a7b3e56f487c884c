// The user note between the field's text and the transducer's 60 bytes.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "configuration_console/user_note_text.h"
#include "platform/text_1250.h"

namespace kr3::console {
namespace {

// Checks the conversion between the note as typed, in UTF-8, and the 60 Windows-1250 bytes stored
// for it. Writing goes through NoteCharactersToWrite, whose characters are joined here and
// encoded, while reading goes through NoteTextFromBytes. The round-trip table runs both directions
// on one row, and the single tests pin the edges: trimming, the length limit, characters without a
// code and broken UTF-8.
std::string Joined(const std::vector<std::string>& characters) {
    std::string text;
    for (const std::string& c : characters) text += c;
    return text;
}

// What the note write puts on the wire for a field text.
std::optional<std::string> WrittenBytes(const std::string& field) {
    const auto characters = NoteCharactersToWrite(field);
    if (!characters) return std::nullopt;
    return platform::EncodeWindows1250(Joined(*characters));
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

struct NoteRow {
    const char* label;
    std::string field;
    std::string bytes;     // the 60 bytes written
    std::string readBack;  // the field after reading them
};
void PrintTo(const NoteRow& row, std::ostream* os) { *os << row.label; }

class NoteRoundTrip : public ::testing::TestWithParam<NoteRow> {};

TEST_P(NoteRoundTrip, WrittenAsBlankFilledBytesAndReadBack) {
    const NoteRow& row = GetParam();
    // A miscounted row stops here, so a wrong blank count in the table is not mistaken for a
    // conversion error.
    ASSERT_EQ(row.bytes.size(), kNoteLength);
    EXPECT_EQ(WrittenBytes(row.field), row.bytes);
    EXPECT_EQ(NoteTextFromBytes(row.bytes), row.readBack);
}

// In the Czech row the plain letter e is written \x65, because an e directly after \xF8 would be
// taken as a further hex digit. Its text has 11 characters, so 49 blanks fill it to 60.
INSTANTIATE_TEST_SUITE_P(
    Notes, NoteRoundTrip,
    ::testing::Values(
        NoteRow{"Empty", "", Blanks(60), ""},
        NoteRow{"Czech", "Měření č. 3", "M\xEC\xF8\x65n\xED \xE8. 3" + Blanks(49), "Měření č. 3"},
        NoteRow{"LeadingBlanksStayTrailingGo", "  vlevo  ", "  vlevo" + Blanks(53), "  vlevo"},
        NoteRow{"Full", std::string(60, 'x'), std::string(60, 'x'), std::string(60, 'x')},
        NoteRow{"SignsOfTheCodePage", "€ ° ˙ Ř", "\x80 \xB0 \xFF \xD8" + Blanks(53), "€ ° ˙ Ř"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NoteText, TrailingCodesUpTo32AreDroppedTheRestStays) {
    EXPECT_EQ(NoteTextFromBytes(std::string(60, '\0')), "");
    // 0xFF is the highest code, yet as a signed char it is -1 and would count as 32 or less; the
    // trimming has to compare unsigned values.
    EXPECT_EQ(NoteTextFromBytes(std::string(60, '\xFF')), [] {
        std::string dots;
        for (int i = 0; i < 60; ++i) dots += "˙";
        return dots;
    }());
    // The explicit lengths keep the NUL bytes, where a plain literal would end at the first one.
    // The last six bytes go, and the NUL between b and c stays.
    EXPECT_EQ(NoteTextFromBytes(std::string("ab\0cd", 5) + std::string("\r\n\t \x1F\0", 6)),
              std::string("ab\0cd", 5));
    EXPECT_EQ(NoteTextFromBytes("\x21"), "!");  // 33 is no longer trimmed
    EXPECT_EQ(NoteTextFromBytes(""), "");
}

TEST(NoteText, MoreThanSixtyCharactersAreNotCut) {
    EXPECT_TRUE(NoteCharactersToWrite(std::string(60, 'a')));
    EXPECT_FALSE(NoteCharactersToWrite(std::string(61, 'a')));
    // Sixty Czech letters are 120 UTF-8 bytes and still sixty characters.
    std::string czech;
    for (int i = 0; i < 60; ++i) czech += "ž";
    // The next line dereferences the optional, so an empty one must end the test here.
    ASSERT_TRUE(NoteCharactersToWrite(czech));
    EXPECT_EQ(NoteCharactersToWrite(czech)->size(), 60U);
}

TEST(NoteText, CharactersWithoutAWindows1250Code) {
    EXPECT_EQ(FirstCharacterWithoutCode("Měření č. 3 € Ř"), std::nullopt);
    EXPECT_EQ(FirstCharacterWithoutCode("Sonda Ø 6 mm → A"), "Ø");
    EXPECT_EQ(FirstCharacterWithoutCode("ok 😀"), "😀");
    EXPECT_EQ(FirstCharacterWithoutCode("\x1A"), std::nullopt);  // a control code is a code
    EXPECT_EQ(FirstCharacterWithoutCode("a\xC3"), "\xC3");      // a cut UTF-8 sequence
    EXPECT_EQ(NoteCharacterRefusedText("Ø"),
              "Poznámku nelze uložit: znak „Ø“ nemá kód ve Windows-1250, převodník ho neumí uchovat. "
              "Nahraďte ho prosím jiným znakem.");
}

TEST(NoteText, Utf8CharactersSplitsByCodePoint) {
    EXPECT_EQ(Utf8Characters("aŘ€😀"), (std::vector<std::string>{"a", "Ř", "€", "😀"}));
    // These are the first two bytes of the three-byte euro sign; each comes back as an element of
    // its own, so no input byte is lost.
    EXPECT_EQ(Utf8Characters("\xE2\x82"), (std::vector<std::string>{"\xE2", "\x82"}));
    EXPECT_TRUE(Utf8Characters("").empty());
}

}  // namespace
}  // namespace kr3::console
