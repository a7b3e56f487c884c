// Arbitrary bytes as a configuration file: the reader must neither crash nor
// hand the load anything it could not put into a field, and reading the file
// from disk must find what reading the same bytes from memory finds.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "configuration_console/configuration_file_format.h"
#include "configuration_console/configuration_file_io.h"
#include "fuzz_input_file.h"
#include "platform/number_text.h"

namespace {

using namespace kr3::console;
using kr3::fuzz::Check;

const kr3::fuzz::InputFile& File() {
    static const kr3::fuzz::InputFile file;
    return file;
}

// Decoded from at most kMaxValueBytes bytes of one line: at most three UTF-8
// bytes for each, and never a line end.
void CheckText(const std::string& text) {
    Check(text.size() <= 3 * kMaxValueBytes);
    Check(text.find_first_of("\r\n") == std::string::npos);
}

// A range value fits the rounding, and its text is one the field's check converts.
void CheckRange(const LoadedRangeValue& range, char separator) {
    Check(std::isfinite(range.value) && std::fabs(range.value) < 9.3e12L);
    Check(!range.text.empty() && range.text.size() <= 20);
    try {
        kr3::platform::StrToFloat(range.text, separator);
    } catch (const kr3::platform::ConversionError&) {
        Check(false);
    }
}

void CheckReading(const ConfigurationReading& r, std::size_t size, char separator) {
    Check(r.end == ConfigurationReadEnd::EndOfFile || r.end == ConfigurationReadEnd::ReadError);
    Check(size > 0 || r.passes.empty());
    Check(r.furtherPasses == 0 || r.dataError);
    for (std::size_t k = 0; k < r.passes.size(); ++k) {
        const ConfigurationPass& p = r.passes[k];
        const bool last = k + 1 == r.passes.size();
        // Only the last pass may be cut short, and only by a read error.
        Check(p.complete == !(last && r.end == ConfigurationReadEnd::ReadError));
        // Every pass but the last read all eight lines right.
        if (!last) Check(p.rangeStart && p.rangeEnd && p.linearizationReached && p.damping && p.faultCurrent);
        if (p.rangeStart) CheckRange(*p.rangeStart, separator);
        if (p.rangeEnd) CheckRange(*p.rangeEnd, separator);
        if (p.linearization) Check(p.linearizationReached);
        for (const auto* text : {&p.linearization, &p.damping, &p.faultCurrent})
            if (*text) CheckText(**text);
        if (p.faultCurrent) Check(p.damping && p.rangeEnd);
    }
    if (r.end == ConfigurationReadEnd::EndOfFile && !r.passes.empty() && !r.dataError)
        Check(r.passes.back().faultCurrent.has_value());
}

// What a good pass gave, saved again, reads back the same.
void CheckSavedAgain(const ConfigurationPass& p, char separator) {
    ConfigurationTexts texts{p.rangeStart->text, p.rangeEnd->text, "V", p.linearization.value_or("mA"), *p.damping,
                             *p.faultCurrent};
    const auto bytes = ConfigurationFileBytes(texts);
    if (!bytes) return;  // a character without a code, which the save refuses
    MemoryBytes in(*bytes);
    const ConfigurationReading again = ReadConfiguration(in, separator);
    Check(again.end == ConfigurationReadEnd::EndOfFile && !again.dataError && again.passes.size() == 1);
    const ConfigurationPass& q = again.passes[0];
    Check(q.linearization == texts.linearization && q.damping == p.damping && q.faultCurrent == p.faultCurrent);
}

// The first byte picks the separator and how many lines of a good file come
// before the rest of the input, so that every line of the file meets garbage
// without the fuzzer having to find the keys first.
std::string Composed(const uint8_t* data, std::size_t size, char& separator) {
    separator = '.';
    if (size == 0) return {};
    separator = (data[0] & 1) != 0 ? ',' : '.';
    const std::size_t goodLines = (data[0] >> 1) & 7;
    const std::string good = *ConfigurationFileBytes({"0.414", "-0.434", "V", "nelinearizováno", "1", "nadproud"});
    std::size_t end = 0;
    for (std::size_t k = 0; k < goodLines; ++k) end = good.find('\n', end) + 1;
    return good.substr(0, end) + std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    char separator = '.';
    const std::string bytes = Composed(data, size, separator);
    MemoryBytes memory(bytes);
    const ConfigurationReading r = ReadConfiguration(memory, separator);
    CheckReading(r, bytes.size(), separator);
    if (r.end == ConfigurationReadEnd::EndOfFile && r.passes.size() == 1 && !r.dataError)
        CheckSavedAgain(r.passes[0], separator);

    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
    const ConfigurationReading fromDisk = ReadConfigurationFile(File().write(raw, bytes.size()), separator);
    Check(fromDisk.end == r.end && fromDisk.dataError == r.dataError && fromDisk.passes.size() == r.passes.size() &&
          fromDisk.furtherPasses == r.furtherPasses);
    for (std::size_t k = 0; k < r.passes.size(); ++k) {
        const ConfigurationPass& a = r.passes[k];
        const ConfigurationPass& b = fromDisk.passes[k];
        Check(a.complete == b.complete && a.damping == b.damping && a.faultCurrent == b.faultCurrent &&
              a.linearization == b.linearization && a.rangeStart.has_value() == b.rangeStart.has_value());
    }
    return 0;
}
