#pragma once
// The user note between the field and the transducer: 60 Windows-1250 bytes,
// filled up with blanks. Plain computation, shared by the note transfers and
// their tests.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kr3::console {

inline constexpr std::size_t kNoteLength = 60;
inline constexpr char kNoteFill = ' ';

// The characters (code points) of a UTF-8 text, each as its own UTF-8 text.
// A byte that starts no valid sequence stands alone as one "character", which
// then has no Windows-1250 code.
std::vector<std::string> Utf8Characters(const std::string& utf8);

// The first character of the text that has no Windows-1250 code, or nothing
// when every character has one.
std::optional<std::string> FirstCharacterWithoutCode(const std::string& utf8);

// The field's text as the 60 characters that are written: filled up with
// blanks. Nothing when the text has more than 60 characters.
std::optional<std::vector<std::string>> NoteCharactersToWrite(const std::string& utf8);

// The field's text for the bytes read back: trailing codes 32 and below
// (blanks, control characters, zero bytes) dropped, the rest decoded from
// Windows-1250; leading blanks stay.
std::string NoteTextFromBytes(const std::string& bytes);

// The operator's message for a character that cannot be stored.
std::string NoteCharacterRefusedText(const std::string& character);

}  // namespace kr3::console
