#include "configuration_console/configuration_file_format.h"

#include <array>
#include <cmath>
#include <utility>

#include "platform/number_text.h"
#include "platform/text_1250.h"

namespace kr3::console {

namespace {

constexpr const char* kLineEnd = "\r\n";
// What a character read beyond the end of the file gives: it matches no key.
constexpr char kEndOfFileCharacter = 26;

// The linearization texts the reader takes into the combo box.
constexpr std::array<const char*, 5> kLoadableLinearizations{
    "linearizováno", "nelinearizováno", "druhá odmocnina", "mA", "ze souboru"};

// The program's own texts always have a code.
std::string bytes1250(const char* utf8) { return platform::EncodeWindows1250(utf8).value_or(std::string()); }

// --- Writer ---

std::optional<std::string> encodedLine(const std::string& utf8) {
    if (utf8.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return platform::EncodeWindows1250(utf8);
}

// --- Reader ---

// Blanks and control characters end a number, and are skipped before one.
bool endsNumber(int c) { return c <= 0x20 || c == 0x7f; }

class Reader {
public:
    Reader(ByteSource& in, char separator) : in_(in), separator_(separator) {}

    bool failed() const { return in_.error() != 0; }

    // The bytes up to the line end (LF, CR LF or a lone CR, as a file written
    // elsewhere may have them), at most kMaxValueBytes of them kept; the
    // position is left after the line end.
    std::string line() {
        std::string kept;
        for (int c = in_.get(); c >= 0; c = in_.get()) {
            if (c == '\n') break;
            if (c == '\r') {
                if (in_.peek() == '\n') in_.get();
                break;
            }
            if (kept.size() < kMaxValueBytes) kept += static_cast<char>(c);
        }
        return kept;
    }

    // Exactly `count` bytes, line ends included; beyond the end of the file
    // each one is the end-of-file character.
    std::string characters(std::size_t count) {
        std::string bytes;
        for (std::size_t k = 0; k < count; ++k) {
            const int c = in_.get();
            bytes += c >= 0 ? static_cast<char>(c) : kEndOfFileCharacter;
        }
        return bytes;
    }

    // The range value of a line; nothing when it cannot be read.
    std::optional<LoadedRangeValue> rangeValue() {
        while (in_.peek() >= 0 && endsNumber(in_.peek())) in_.get();
        if (failed()) return std::nullopt;
        std::string token;
        while (in_.peek() >= 0 && !endsNumber(in_.peek())) {
            if (token.size() == kMaxNumberLength) return std::nullopt;
            token += static_cast<char>(in_.get());
        }
        if (failed()) return std::nullopt;
        // A number that finds the end of the file counts as 0.
        long double number = 0;
        if (!token.empty()) {
            // Either separator is taken, whatever the locale was when the file was saved.
            for (char& c : token)
                if (c == ',') c = '.';
            try {
                number = platform::StrToFloat(token, '.');
            } catch (const platform::ConversionError&) {
                return std::nullopt;
            }
        }
        const std::optional<long double> rounded = RoundedRangeValue(number);
        if (!rounded) return std::nullopt;
        return LoadedRangeValue{*rounded, LoadedRangeText(*rounded, separator_)};
    }

private:
    ByteSource& in_;
    char separator_;
};

struct Keys {
    std::string header = bytes1250(kConfigurationHeader);
    std::string rangeStart = bytes1250(kRangeStartKey);
    std::string rangeEnd = bytes1250(kRangeEndKey);
    std::string unit = bytes1250(kUnitKey);
    std::string linearization = bytes1250(kLinearizationKey);
    std::string damping = bytes1250(kDampingKey);
    std::string faultCurrent = bytes1250(kFaultCurrentKey);
};

const Keys& keys() {
    static const Keys k;
    return k;
}

bool isLoadableLinearization(const std::string& bytes) {
    for (const char* text : kLoadableLinearizations)
        if (bytes == bytes1250(text)) return true;
    return false;
}

// The rest of a line after its key; nothing when the key is wrong, which sets
// the data-error flag and leaves the rest of the line unread.
std::optional<std::string> valueAfterKey(Reader& in, const std::string& key, bool& dataError) {
    if (in.characters(key.size()) != key) {
        dataError = true;
        return std::nullopt;
    }
    return in.line();
}

// One pass: the eight lines, each read only while the file has been right so
// far. The range value of a line whose key is wrong still counts, and the
// linearization's check runs whether its key is right or not. False when a
// read failed; `pass` then holds what was found before.
bool readPass(Reader& in, bool& dataError, ConfigurationPass& pass) {
    const Keys& key = keys();
    if (in.line() != key.header) dataError = true;
    if (in.failed()) return false;
    if (!dataError && !in.line().empty()) dataError = true;
    if (in.failed()) return false;

    for (auto [name, value] :
         {std::pair{&key.rangeStart, &pass.rangeStart}, std::pair{&key.rangeEnd, &pass.rangeEnd}}) {
        if (dataError) break;
        if (in.characters(name->size()) != *name) dataError = true;
        auto number = in.rangeValue();
        if (!number) return false;
        in.line();
        if (in.failed()) return false;
        *value = std::move(number);
    }
    if (!dataError) {
        valueAfterKey(in, key.unit, dataError);
        if (in.failed()) return false;
    }
    if (!dataError) {
        const std::optional<std::string> text = valueAfterKey(in, key.linearization, dataError);
        if (in.failed()) return false;
        if (text && isLoadableLinearization(*text)) pass.linearization = platform::DecodeWindows1250(*text);
        pass.linearizationReached = true;
    }
    if (!dataError) {
        std::optional<std::string> text = valueAfterKey(in, key.damping, dataError);
        if (in.failed()) return false;
        if (text) {
            // The unit letter, whatever stands there.
            if (!text->empty()) text->pop_back();
            pass.damping = platform::DecodeWindows1250(*text);
        }
    }
    if (!dataError) {
        const std::optional<std::string> text = valueAfterKey(in, key.faultCurrent, dataError);
        if (in.failed()) return false;
        if (text) pass.faultCurrent = platform::DecodeWindows1250(*text);
    }
    pass.complete = true;
    return true;
}

}  // namespace

std::optional<std::string> ConfigurationFileBytes(const ConfigurationTexts& texts) {
    const std::string lines[] = {
        kConfigurationHeader,
        "",
        kRangeStartKey + texts.rangeStart,
        kRangeEndKey + texts.rangeEnd,
        kUnitKey + texts.unit,
        kLinearizationKey + texts.linearization,
        kDampingKey + texts.damping + kDampingUnit,
        kFaultCurrentKey + texts.faultCurrent,
    };
    std::string bytes;
    for (const std::string& line : lines) {
        const std::optional<std::string> encoded = encodedLine(line);
        if (!encoded) return std::nullopt;
        bytes += *encoded + kLineEnd;
    }
    return bytes;
}

std::optional<long double> RoundedRangeValue(long double value) {
    // Far beyond what the rounding can hold, and below the largest single, so
    // that the narrowing is defined for every value that gets to it.
    constexpr long double kLargestTaken = 1e13L;
    // The millionths must fit a signed 64-bit integer.
    constexpr long double kMillionthsLimit = 0x1p63L;
    if (!std::isfinite(value) || std::fabs(value) > kLargestTaken) return std::nullopt;
    const long double single = static_cast<float>(value);
    // Rounds in the current mode, which the program leaves at nearest-even.
    const long double millionths = std::nearbyint(single * 1e6L);
    if (!(millionths >= -kMillionthsLimit && millionths < kMillionthsLimit)) return std::nullopt;
    return millionths / 1e6L;
}

std::string LoadedRangeText(long double value, char separator) {
    constexpr long double kSmallest = 0.0001L;
    if (value != 0 && std::fabs(value) < kSmallest) {
        std::string text = platform::FloatToStrFixed(value, 6, separator);
        while (text.back() == '0') text.pop_back();
        return text;
    }
    return platform::FloatToStrGeneral(value, 10, separator);
}

ConfigurationReading ReadConfiguration(ByteSource& in, char separator) {
    ConfigurationReading reading;
    Reader reader(in, separator);
    for (;;) {
        const bool atEnd = in.peek() < 0;
        if (reader.failed()) {
            reading.end = ConfigurationReadEnd::IoError;
            reading.errorNumber = in.error();
            return reading;
        }
        if (atEnd) return reading;
        if (reading.dataError) {
            // The line stands where a header should; nothing else of it is read.
            reader.line();
            if (reader.failed()) {
                reading.end = ConfigurationReadEnd::ReadError;
                reading.errorNumber = in.error();
                return reading;
            }
            ++reading.furtherPasses;
            continue;
        }
        ConfigurationPass& pass = reading.passes.emplace_back();
        if (!readPass(reader, reading.dataError, pass)) {
            reading.end = ConfigurationReadEnd::ReadError;
            reading.errorNumber = in.error();
            return reading;
        }
    }
}

}  // namespace kr3::console
