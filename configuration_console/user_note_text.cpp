/*
 * Converts the user note between UTF-8 text and the transducer's single-byte codes. Utf8Characters
 * splits the text, and both the search for a character without a code and the padding work on its
 * pieces, so the length is counted in characters, not bytes. The way back trims the bytes first
 * and decodes afterwards.
 */
#include "configuration_console/user_note_text.h"

#include "platform/text_1250.h"

namespace kr3::console {

namespace {

constexpr unsigned char kLastTrimmedCode = 32;

// Length of the UTF-8 sequence that starts with `lead`, or 1 for a byte that
// starts none (it is then taken alone).
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::vector<std::string> Utf8Characters(const std::string& utf8) {
    std::vector<std::string> characters;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(utf8[i]));
        // A sequence cut off by the end of the text shrinks to one byte, so the loop below reads
        // nothing beyond it.
        if (i + length > utf8.size()) length = 1;
        for (std::size_t k = 1; k < length; ++k) {
            if (!IsContinuation(static_cast<unsigned char>(utf8[i + k]))) {
                // Only the lead byte is taken and the next byte is examined anew: C3 41 gives C3
                // alone and then the letter A.
                length = 1;
                break;
            }
        }
        characters.push_back(utf8.substr(i, length));
        i += length;
    }
    return characters;
}

std::optional<std::string> FirstCharacterWithoutCode(const std::string& utf8) {
    for (const std::string& character : Utf8Characters(utf8)) {
        const std::optional<std::string> code = platform::EncodeWindows1250(character);
        if (!code || code->size() != 1) return character;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> NoteCharactersToWrite(const std::string& utf8) {
    std::vector<std::string> characters = Utf8Characters(utf8);
    if (characters.size() > kNoteLength) return std::nullopt;
    // A note of 3 characters gains 57 blanks, so the rest of an older, longer note is overwritten
    // too.
    characters.resize(kNoteLength, std::string(1, kNoteFill));
    return characters;
}

std::string NoteTextFromBytes(const std::string& bytes) {
    // The bytes are compared as unsigned, otherwise accented letters with codes above 127 could
    // count as negative and be trimmed.
    std::size_t end = bytes.size();
    while (end > 0 && static_cast<unsigned char>(bytes[end - 1]) <= kLastTrimmedCode) --end;
    return platform::DecodeWindows1250(bytes.substr(0, end));
}

std::string NoteCharacterRefusedText(const std::string& character) {
    return "Poznámku nelze uložit: znak „" + character +
           "“ nemá kód ve Windows-1250, převodník ho neumí uchovat. Nahraďte ho prosím jiným znakem.";
}

}  // namespace kr3::console
