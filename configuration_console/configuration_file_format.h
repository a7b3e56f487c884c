#pragma once
// The configuration text file, apart from the widgets: eight lines of
// Windows-1250 bytes ended by CR LF, holding the texts of the "Konfigurace"
// fields. The writer turns the field texts into the file's bytes; the reader
// turns the bytes into what the load puts into the fields, pass by pass, in
// the order the load applies it. Texts on both sides are UTF-8; the decimal
// separator of the loaded range values comes in as a value.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kr3::console {

// The header line and the keys of lines 3 to 8, blank included. In the file
// they are Windows-1250 bytes, so "dolní mez: " takes 11 bytes.
inline constexpr const char* kConfigurationHeader = "Konfigurační data pro KR3:";
inline constexpr const char* kRangeStartKey = "dolní mez: ";
inline constexpr const char* kRangeEndKey = "horní mez: ";
inline constexpr const char* kUnitKey = "jednotka: ";
inline constexpr const char* kLinearizationKey = "linearizace: ";
inline constexpr const char* kDampingKey = "tlumení: ";
inline constexpr const char* kFaultCurrentKey = "chybový proud: ";
// Written after the damping time; the reader drops the last character of that
// line whatever it is.
inline constexpr const char* kDampingUnit = "s";

// The texts of the fields as they stand, without reformatting.
struct ConfigurationTexts {
    std::string rangeStart;     // Pocatek
    std::string rangeEnd;       // Konec
    std::string unit;           // Label8: "V", or empty for a linearization from a file
    std::string linearization;  // Linearizace
    std::string damping;        // Tlumeni, without its unit
    std::string faultCurrent;   // ChybProud
};

// The whole file. Nothing when a text holds a character the file cannot keep:
// one without a Windows-1250 code, or a line end, which would split its line
// and make the file unreadable. Nothing is written then, rather than a file
// that does not say what the fields said.
std::optional<std::string> ConfigurationFileBytes(const ConfigurationTexts& texts);

// --- Range values ---

// A range value as the file gives it: narrowed to single and rounded to six
// decimals (the millionths rounded to the nearest integer, halves to even, in
// extended precision). Nothing when the value does not narrow to a single or
// its millionths do not fit a signed 64-bit integer (above about 9.2E12).
std::optional<long double> RoundedRangeValue(long double value);

// The text a loaded range value gets in its field: at most 10 significant
// digits with `separator`, in fixed notation up to 1E10; above that in
// scientific notation ("1.5E11"). A rounded value below 0.0001 keeps the fixed
// notation too ("0.000005"): it has at most six decimals, so that is short,
// and it reads like the other values of the file.
std::string LoadedRangeText(long double value, char separator);

// --- Reader ---

// Where the reader takes its bytes from: a file, or memory for the tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next byte (0..255) without taking it; -1 at the end or after an error.
    virtual int peek() = 0;
    // The next byte, taken; -1 at the end or after an error.
    virtual int get() = 0;
    // The system's error number of the first failed read; 0 while none failed.
    virtual int error() const = 0;
};

class MemoryBytes : public ByteSource {
public:
    explicit MemoryBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    int peek() override { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_]) : -1; }
    int get() override { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : -1; }
    int error() const override { return 0; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// A value line keeps at most this many bytes of its value; the rest of such a
// line is skipped. No field value of the program comes near it, and a file
// that is no configuration file at all must not fill a field with megabytes.
inline constexpr std::size_t kMaxValueBytes = 1000;
// A range value is a token of at most this many characters.
inline constexpr std::size_t kMaxNumberLength = 64;

struct LoadedRangeValue {
    long double value = 0;
    std::string text;
};

// What one pass over the file found, in the order the load applies it.
struct ConfigurationPass {
    std::optional<LoadedRangeValue> rangeStart;  // into RangeStart and Pocatek
    std::optional<LoadedRangeValue> rangeEnd;    // into RangeEnd and Konec
    // The linearization line was reached: its check runs, with `linearization`
    // as the new text when the line held one of the accepted choices.
    bool linearizationReached = false;
    std::optional<std::string> linearization;
    std::optional<std::string> damping;       // into Tlumeni, then its check
    std::optional<std::string> faultCurrent;  // into ChybProud, then its check
    // The pass came to its end: the load checks the range, unless the pass
    // read no range value and the pass before has checked the same one. False
    // only for a pass cut short by a read error.
    bool complete = false;
};

enum class ConfigurationReadEnd {
    EndOfFile,   // every pass ran; the file was read to its end or to its first data error
    CannotOpen,  // nothing was read: errorNumber
    ReadError,   // a line could not be read (a range value that is no number, too long or too large
                 // included): the last pass is cut short there
    IoError,     // the end-of-file test or the closing failed: errorNumber
};

struct ConfigurationReading {
    std::vector<ConfigurationPass> passes;
    // The file is not what it should be (a wrong header, key or line, a missing
    // or an extra line). The load says so once, at its end.
    bool dataError = false;
    // Once a pass has found the file damaged, each line left is one more pass
    // that reads it in place of the header and finds the same again; nothing of
    // it reaches the fields, so only their number is kept.
    std::size_t furtherPasses = 0;
    ConfigurationReadEnd end = ConfigurationReadEnd::EndOfFile;
    int errorNumber = 0;
};

// Reads passes while bytes are left: `passes` up to the first one that finds
// the file damaged, then `furtherPasses`. `separator` is the locale's, for the
// texts of the range values.
ConfigurationReading ReadConfiguration(ByteSource& in, char separator);

}  // namespace kr3::console
