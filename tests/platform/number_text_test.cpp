// Number texts in a "." and in a "," locale: what the fields accept, and the
// general and fixed formats of the displayed values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/number_text.h"

namespace kr3::platform {
namespace {

// Rows are written for a "." locale; '~' stands for the separator of the other
// locale. The test rewrites them for the separator in force.
std::string InLocale(std::string text, char separator) {
    const char other = separator == '.' ? ',' : '.';
    for (char& c : text) {
        if (c == '.') c = separator;
        else if (c == '~') c = other;
    }
    return text;
}

class NumberText : public ::testing::TestWithParam<char> {
protected:
    char sep() const { return GetParam(); }
    void TearDown() override { ResetDecimalSeparator(); }
};

TEST_P(NumberText, StrToFloatAccepts) {
    const std::vector<std::pair<std::string, long double>> rows{
        {"0", 0.0L},          {"1.5", 1.5L},          {"-0.5", -0.5L},       {"+2", 2.0L},
        {"  3.25 ", 3.25L},   {".5", 0.5L},           {"5.", 5.0L},          {"1e3", 1000.0L},
        {"1.5E-7", 1.5e-7L},  {"-2.5e+2", -250.0L},   {"0.1234567", 0.1234567L}, {"007", 7.0L},
        {"1e-5000", 0.0L},  // below the extended range: zero, as the class library reads it
    };
    for (const auto& [row, value] : rows) {
        const std::string text = InLocale(row, sep());
        EXPECT_EQ(StrToFloat(text, sep()), value) << text;
    }
}

TEST_P(NumberText, StrToFloatRefuses) {
    const std::vector<std::string> rows{
        "", " ", "abc", "1.2.3", "1~5", "1e", "e5", "--1", "+-1", "1 2", "0x10", "1.5V", "inf", "nan",
        "1e5000",  // above the extended range
        ".", "-", "1e+", "1.5.",
    };
    for (const std::string& row : rows) {
        const std::string text = InLocale(row, sep());
        try {
            StrToFloat(text, sep());
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.text(), text);
        }
    }
}

TEST_P(NumberText, TheLocaleSeparatorIsTheDefault) {
    SetDecimalSeparator(sep());
    EXPECT_EQ(DecimalSeparator(), sep());
    EXPECT_EQ(StrToFloat(InLocale("-12.75", sep())), -12.75L);
    EXPECT_THROW(StrToFloat(InLocale("-12~75", sep())), ConversionError);
    EXPECT_EQ(FloatToStrGeneral(-12.75L, 10), InLocale("-12.75", sep()));
}

struct GeneralRow {
    long double value;
    int precision;
    const char* text;  // for a "." locale
};

TEST_P(NumberText, FloatToStrGeneral) {
    const long double tenth = static_cast<float>(0.1);  // a single widened, as read from the transducer
    const std::vector<GeneralRow> rows{
        {0.1234567L, 10, "0.1234567"},
        {0.1234567L, 15, "0.1234567"},
        {tenth, 10, "0.1000000015"},
        {tenth, 15, "0.100000001490116"},
        {1e-7L, 10, "1E-7"},
        {1e-7L, 15, "1E-7"},
        {1.5e-7L, 10, "1.5E-7"},
        {-2.5e-8L, 15, "-2.5E-8"},
        {0.00001L, 10, "0.00001"},  // the smallest magnitude still written fixed
        {0.000012345L, 10, "0.000012345"},
        {0.0000099L, 10, "9.9E-6"},
        {-0.5L, 10, "-0.5"},
        {-1234.5678L, 10, "-1234.5678"},
        {-1234.5678L, 15, "-1234.5678"},
        {1234567890.0L, 10, "1234567890"},
        {12345678901.0L, 10, "1.23456789E10"},  // more integer digits than the precision
        {1e15L, 15, "1E15"},
        {999999999999999.0L, 15, "999999999999999"},
        {9.99999999999L, 10, "10"},  // rounding carries into a new digit
        {-9.99999999999L, 10, "-10"},
        {0.0L, 10, "0"},
        {5.0L, 10, "5"},
        {100.0L, 15, "100"},
        {2.0L / 3.0L, 10, "0.6666666667"},
        {2.0L / 3.0L, 15, "0.666666666666667"},
        {0.125L, 2, "0.13"},  // a tie rounds away from zero
        {-0.125L, 2, "-0.13"},
    };
    for (const GeneralRow& row : rows)
        EXPECT_EQ(FloatToStrGeneral(row.value, row.precision, sep()), InLocale(row.text, sep()))
            << static_cast<double>(row.value) << " at " << row.precision << " digits";
}

struct FixedRow {
    long double value;
    int decimals;
    const char* text;
};

TEST_P(NumberText, FloatToStrFixed) {
    const auto single = [](double v) { return static_cast<long double>(static_cast<float>(v)); };
    const std::vector<FixedRow> rows{
        {-0.5L, 3, "-0.500"},
        {single(0.171), 3, "0.171"},
        {single(-0.01), 3, "-0.010"},
        {single(0.4137), 3, "0.414"},
        {single(-0.4336), 3, "-0.434"},
        {0.0L, 3, "0.000"},
        {14.0L, 3, "14.000"},
        {single(0.0625), 3, "0.063"},   // exact tie of a single: away from zero
        {single(-0.4375), 3, "-0.438"},
        {-0.0001L, 3, "0.000"},  // no negative zero
        {0.9996L, 3, "1.000"},
        {-999.9999L, 3, "-1000.000"},
        {2.5L, 0, "3"},
        {1234.5L, 1, "1234.5"},
    };
    for (const FixedRow& row : rows)
        EXPECT_EQ(FloatToStrFixed(row.value, row.decimals, sep()), InLocale(row.text, sep()))
            << static_cast<double>(row.value);
    EXPECT_EQ(FloatToStrFixed(-0.5L, 3, sep(), 8), InLocale("  -0.500", sep()));
}

INSTANTIATE_TEST_SUITE_P(Separators, NumberText, ::testing::Values('.', ','),
                         [](const ::testing::TestParamInfo<char>& info) {
                             return std::string(info.param == '.' ? "point" : "comma");
                         });

}  // namespace
}  // namespace kr3::platform
