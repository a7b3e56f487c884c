// The configuration file's format without the window: the bytes the save
// writes, what the reader makes of a file pass by pass, and the range values'
// rounding and texts.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "configuration_console/configuration_file_format.h"
#include "console/configuration_file_example.h"

namespace kr3::console {
namespace {

using test::ExampleBytes;
using test::ExampleHex;
using test::ExampleTexts;
using test::Hex;

std::string Separator(const ::testing::TestParamInfo<char>& info) { return info.param == '.' ? "dot" : "comma"; }

ConfigurationReading Read(const std::string& bytes, char separator = '.') {
    MemoryBytes in(bytes);
    return ReadConfiguration(in, separator);
}

class ExampleFile : public ::testing::TestWithParam<char> {};

TEST_P(ExampleFile, IsWrittenByteForByte) {
    const std::optional<std::string> bytes = ConfigurationFileBytes(ExampleTexts(GetParam()));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Hex(*bytes), ExampleHex(GetParam()));
}

// Saved in either locale and read in either, the fields get the same values,
// with the separator of the locale that reads.
TEST_P(ExampleFile, ReadsBackInEitherLocale) {
    const char saved = GetParam();
    for (const char reading : {'.', ','}) {
        SCOPED_TRACE(std::string("read with '") + reading + "'");
        const ConfigurationReading r = Read(*ConfigurationFileBytes(ExampleTexts(saved)), reading);
        EXPECT_EQ(r.end, ConfigurationReadEnd::EndOfFile);
        EXPECT_FALSE(r.dataError);
        ASSERT_EQ(r.passes.size(), 1u);
        const ConfigurationPass& p = r.passes[0];
        const ConfigurationTexts expected = ExampleTexts(reading);
        ASSERT_TRUE(p.rangeStart && p.rangeEnd);
        EXPECT_EQ(p.rangeStart->text, expected.rangeStart);
        EXPECT_EQ(p.rangeEnd->text, expected.rangeEnd);
        EXPECT_EQ(p.rangeStart->value, 0.414L);
        EXPECT_EQ(p.rangeEnd->value, -0.434L);
        EXPECT_TRUE(p.linearizationReached);
        EXPECT_EQ(p.linearization, expected.linearization);
        EXPECT_EQ(p.damping, expected.damping);
        EXPECT_EQ(p.faultCurrent, expected.faultCurrent);
        EXPECT_TRUE(p.complete);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, ExampleFile, ::testing::Values('.', ','), Separator);

// --- Writer ---

TEST(ConfigurationWriter, RefusesTextsTheFileCannotKeep) {
    for (const char* text : {"0.4Ω", "0.4\r\n", "a\nb", "中"}) {
        SCOPED_TRACE(text);
        ConfigurationTexts texts = ExampleTexts('.');
        texts.faultCurrent = text;
        EXPECT_FALSE(ConfigurationFileBytes(texts));
        texts = ExampleTexts('.');
        texts.rangeStart = text;
        EXPECT_FALSE(ConfigurationFileBytes(texts));
    }
}

// A linearization from a file has no unit and an empty choice may stand in a
// field: the lines keep their keys, and the file reads back the same.
TEST(ConfigurationWriter, EmptyTextsKeepTheirLines) {
    ConfigurationTexts texts = ExampleTexts('.');
    texts.unit.clear();
    texts.linearization = "ze souboru";
    texts.damping.clear();
    const std::optional<std::string> bytes = ConfigurationFileBytes(texts);
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("jednotka: \r\nlinearizace: ze souboru\r\ntlumen\xed: s\r\n"), std::string::npos);
    const ConfigurationReading r = Read(*bytes);
    ASSERT_EQ(r.passes.size(), 1u);
    EXPECT_FALSE(r.dataError);
    EXPECT_EQ(r.passes[0].linearization, "ze souboru");
    EXPECT_EQ(r.passes[0].damping, "");
}

// --- Range values ---

struct RangeRow {
    const char* token;
    std::optional<std::string> text;  // nothing: the line cannot be read
};
void PrintTo(const RangeRow& row, std::ostream* os) { *os << '"' << row.token << '"'; }

class RangeValue : public ::testing::TestWithParam<RangeRow> {};

// The token as the range start of an otherwise good file.
TEST_P(RangeValue, IsRoundedOrRefused) {
    const RangeRow& row = GetParam();
    const std::string file = std::string("Konfigura\xe8n\xed data pro KR3:\r\n\r\ndoln\xed mez: ") + row.token +
                             "\r\nhorn\xed mez: 1\r\n";
    const ConfigurationReading r = Read(file);
    ASSERT_EQ(r.passes.size(), 1u);
    if (!row.text) {
        EXPECT_EQ(r.end, ConfigurationReadEnd::ReadError);
        EXPECT_FALSE(r.passes[0].rangeStart);
        EXPECT_FALSE(r.passes[0].rangeEnd);
        EXPECT_FALSE(r.passes[0].complete);
        return;
    }
    ASSERT_TRUE(r.passes[0].rangeStart);
    EXPECT_EQ(r.passes[0].rangeStart->text, *row.text);
    EXPECT_TRUE(r.passes[0].rangeEnd) << "the next line is read";
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, RangeValue,
    ::testing::Values(
        RangeRow{"0.1234567", "0.123457"}, RangeRow{"0.1", "0.1"}, RangeRow{"1,5", "1.5"}, RangeRow{"+.5", "0.5"},
        RangeRow{"-2E-3", "-0.002"}, RangeRow{"7 V", "7"}, RangeRow{"7\t# poznámka", "7"},
        // Millionths exactly halfway go to the even one: 1/128 and 3/128.
        RangeRow{"0.0078125", "0.007812"}, RangeRow{"0.0234375", "0.023438"}, RangeRow{"-0.0078125", "-0.007812"},
        // Below 0.0001 the text stays in fixed notation; below half a millionth it is 0.
        RangeRow{"0.00005", "0.00005"}, RangeRow{"0.000005", "0.000005"}, RangeRow{"-1.5e-6", "-0.000002"},
        RangeRow{"0.0000004", "0"}, RangeRow{"-0.0000004", "0"},
        // Narrowed to single first; above 10 digits the text is scientific.
        RangeRow{"123456789012", "1.234567905E11"}, RangeRow{"9.2E12", "9.200000303E12"},
        RangeRow{"9.23E12", std::nullopt}, RangeRow{"1e13", std::nullopt}, RangeRow{"-1e13", std::nullopt},
        RangeRow{"1e39", std::nullopt}, RangeRow{"1e5000", std::nullopt},
        RangeRow{"0.00000000000000000000000000000000000000000000000000000000000001", "0"},
        RangeRow{"0.000000000000000000000000000000000000000000000000000000000000001", std::nullopt},
        RangeRow{"abc", std::nullopt}, RangeRow{"1.2.3", std::nullopt}, RangeRow{"1,2.3", std::nullopt},
        RangeRow{"--1", std::nullopt}, RangeRow{"1e", std::nullopt}, RangeRow{"0x10", std::nullopt},
        RangeRow{"1V", std::nullopt}));

// A range value that finds the end of the file counts as 0, and the file is
// then short of its lines.
TEST(RangeValueAtTheEnd, CountsAsZero) {
    const ConfigurationReading r = Read("Konfigura\xe8n\xed data pro KR3:\r\n\r\n");
    EXPECT_EQ(r.end, ConfigurationReadEnd::EndOfFile);
    EXPECT_TRUE(r.dataError);
    ASSERT_EQ(r.passes.size(), 1u);
    ASSERT_TRUE(r.passes[0].rangeStart);
    EXPECT_EQ(r.passes[0].rangeStart->text, "0");
    EXPECT_FALSE(r.passes[0].rangeEnd);
    EXPECT_TRUE(r.passes[0].complete);
}

// --- Lines ---

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Lines ended by LF alone, or by a lone CR, read as the file's own CR LF.
TEST(ConfigurationLines, OtherLineEndsReadTheSame) {
    for (const char* end : {"\n", "\r"}) {
        const ConfigurationReading r = Read(Replaced(ExampleBytes(), "\r\n", end));
        EXPECT_EQ(r.end, ConfigurationReadEnd::EndOfFile);
        EXPECT_FALSE(r.dataError);
        ASSERT_EQ(r.passes.size(), 1u);
        EXPECT_EQ(r.passes[0].rangeEnd->text, "-0.434");
        EXPECT_EQ(r.passes[0].faultCurrent, "nadproud");
    }
}

// Without the last line end the file is complete all the same.
TEST(ConfigurationLines, LastLineEndMayBeMissing) {
    std::string bytes = ExampleBytes();
    bytes.resize(bytes.size() - 2);
    const ConfigurationReading r = Read(bytes);
    ASSERT_EQ(r.passes.size(), 1u);
    EXPECT_FALSE(r.dataError);
    EXPECT_EQ(r.passes[0].faultCurrent, "nadproud");
}

// Each key is compared byte for byte, and a wrong one ends the applying right
// there: what comes before it counts, nothing after it does, except that the
// range value of a line with a wrong key still counts, and so does the check
// of the linearization choice.
TEST(ConfigurationLines, WrongKeyStopsAtItsLine) {
    struct Row {
        const char* from;
        const char* to;
        int applied;  // values taken: 1 range start, 2 range end, 3 linearization, 4 damping
        bool linearizationChecked;
        // Lines left for the further passes: a wrong key of a text line leaves
        // the rest of its line unread, and that rest counts as a line.
        std::size_t furtherPasses;
    } rows[] = {
        {"Konfigura\xe8n\xed", "Konfiguracni", 0, false, 7}, {"\r\n\r\ndoln", "\r\n \r\ndoln", 0, false, 6},
        {"doln\xed mez", "dolni mez", 1, false, 5},          {"horn\xed mez", "Horn\xed mez", 2, false, 4},
        {"jednotka: ", "jednotka:", 2, false, 4},            {"linearizace: ", "linearizace ", 2, true, 3},
        {"tlumen\xed: ", "tlumeni: ", 3, true, 2},            {"chybov\xfd proud", "chybovy proud", 4, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.to);
        const ConfigurationReading r = Read(Replaced(ExampleBytes(), row.from, row.to));
        EXPECT_TRUE(r.dataError);
        EXPECT_EQ(r.end, ConfigurationReadEnd::EndOfFile);
        ASSERT_EQ(r.passes.size(), 1u);
        const ConfigurationPass& p = r.passes[0];
        EXPECT_EQ(p.rangeStart.has_value(), row.applied >= 1);
        EXPECT_EQ(p.rangeEnd.has_value(), row.applied >= 2);
        EXPECT_EQ(p.linearizationReached, row.linearizationChecked);
        EXPECT_EQ(p.linearization.has_value(), row.applied >= 3);
        EXPECT_EQ(p.damping.has_value(), row.applied >= 4);
        EXPECT_FALSE(p.faultCurrent);
        EXPECT_TRUE(p.complete);
        EXPECT_EQ(r.furtherPasses, row.furtherPasses);
    }
}

TEST(ConfigurationLines, LinearizationOnlyFromTheAcceptedTexts) {
    for (const char* text : {"linearizov\xe1no", "nelinearizov\xe1no", "druh\xe1 odmocnina", "mA", "ze souboru"}) {
        const ConfigurationReading r = Read(Replaced(ExampleBytes(), "nelinearizov\xe1no", text));
        ASSERT_EQ(r.passes.size(), 1u);
        EXPECT_TRUE(r.passes[0].linearization) << text;
    }
    for (const char* text : {"Linearizov\xe1no", "linearizovano", "ze souboru ", "", "MA"}) {
        const ConfigurationReading r = Read(Replaced(ExampleBytes(), "nelinearizov\xe1no", text));
        ASSERT_EQ(r.passes.size(), 1u);
        EXPECT_FALSE(r.dataError);
        EXPECT_TRUE(r.passes[0].linearizationReached);
        EXPECT_FALSE(r.passes[0].linearization) << text;
    }
}

// A ninth line is one more pass, which finds it instead of the header; each
// line after it is a pass of its own that finds the same again, a good
// configuration among them included.
TEST(ConfigurationLines, ExtraLinesAreOnePassEach) {
    std::string bytes = ExampleBytes() + "\r\n";
    for (int k = 0; k < 50; ++k) bytes += ExampleBytes();
    const ConfigurationReading r = Read(bytes);
    EXPECT_TRUE(r.dataError);
    EXPECT_EQ(r.end, ConfigurationReadEnd::EndOfFile);
    ASSERT_EQ(r.passes.size(), 2u);
    EXPECT_EQ(r.passes[0].faultCurrent, "nadproud");
    EXPECT_FALSE(r.passes[1].rangeStart);
    EXPECT_TRUE(r.passes[1].complete);
    EXPECT_EQ(r.furtherPasses, 50u * 8u);
    EXPECT_EQ(Read(ExampleBytes() + "\r\n").furtherPasses, 0u);
}

// A value line keeps at most kMaxValueBytes bytes; a file without line ends
// does not end up whole in a field.
TEST(ConfigurationLines, LongValueIsCut) {
    const std::string longText(100000, 'x');
    const ConfigurationReading r = Read(Replaced(ExampleBytes(), "nadproud", longText));
    ASSERT_EQ(r.passes.size(), 1u);
    EXPECT_EQ(r.passes[0].faultCurrent, std::string(kMaxValueBytes, 'x'));
}

// --- Read errors ---

// A source whose reads fail with EIO once `good` bytes have been taken.
class FailingBytes : public ByteSource {
public:
    FailingBytes(std::string bytes, std::size_t good) : bytes_(std::move(bytes)), good_(good) {}
    int peek() override {
        if (at_ >= good_ && at_ < bytes_.size()) error_ = EIO;
        return error_ != 0 || at_ >= bytes_.size() ? -1 : static_cast<unsigned char>(bytes_[at_]);
    }
    int get() override {
        const int c = peek();
        if (c >= 0) ++at_;
        return c;
    }
    int error() const override { return error_; }

private:
    std::string bytes_;
    std::size_t good_;
    std::size_t at_ = 0;
    int error_ = 0;
};

// A failure inside a line cuts its pass short; one at the end-of-file test
// between passes is reported with its number after the passes read.
TEST(ConfigurationReadErrors, WhereTheReadFails) {
    const std::string bytes = ExampleBytes() + ExampleBytes();
    const std::size_t first = ExampleBytes().size();
    const std::size_t dampingLine = ExampleBytes().find("tlumen");
    struct Row {
        std::size_t good;
        ConfigurationReadEnd end;
        std::size_t passes;
    } rows[] = {
        {0, ConfigurationReadEnd::IoError, 0},
        {dampingLine + 3, ConfigurationReadEnd::ReadError, 1},
        {first, ConfigurationReadEnd::IoError, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.good);
        FailingBytes in(bytes, row.good);
        const ConfigurationReading r = ReadConfiguration(in, '.');
        EXPECT_EQ(r.end, row.end);
        EXPECT_EQ(r.errorNumber, EIO);
        ASSERT_EQ(r.passes.size(), row.passes);
    }
    FailingBytes in(bytes, dampingLine + 3);
    const ConfigurationReading cut = ReadConfiguration(in, '.');
    ASSERT_EQ(cut.passes.size(), 1u);
    EXPECT_TRUE(cut.passes[0].linearization) << "lines before the failure count";
    EXPECT_FALSE(cut.passes[0].damping);
    EXPECT_FALSE(cut.passes[0].complete);
}

}  // namespace
}  // namespace kr3::console
