/*
 * Converts between number texts and long double values with a selectable decimal separator.
 * Parsing checks the text by hand while rewriting it into a plain form, then leaves the conversion
 * to std::from_chars. Both formatters share one path: the value becomes decimal digits plus an
 * exponent, the digits are rounded as text, and the layout is built from what remains. The
 * separator setting is file-wide state without locking, read through DecimalSeparator.
 */
#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace kr3::platform {

ConversionError::ConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid floating point value"), text_(text) {}

namespace {
// The program's start-up passes the system locale's separator; until then, and
// in tests that set none, numbers use '.'.
char g_systemSeparator = '.';
// Empty means the system separator applies. The choice is made at each call, so a later change of
// the system separator shows at once unless an override is set.
std::optional<char> g_separator;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

char DecimalSeparator() { return g_separator ? *g_separator : g_systemSeparator; }
void SetSystemDecimalSeparator(char separator) { g_systemSeparator = separator; }
void SetDecimalSeparator(char separator) { g_separator = separator; }
void ResetDecimalSeparator() { g_separator.reset(); }

long double StrToFloat(const std::string& text, char separator) {
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    while (n > i && IsBlank(text[n - 1])) --n;
    std::string plain;  // the number rewritten with '.' for from_chars
    // from_chars accepts a leading minus but no plus, so a plus is skipped and not copied.
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            plain += c;
            digits = true;
        } else if (c == separator && !point) {
            plain += '.';
            point = true;
        } else {
            // A second separator also stops here; the check for leftover characters below then
            // rejects the text.
            break;
        }
    }
    // One digit on either side of the separator is enough: "5." and ".5" pass, a lone "." does
    // not.
    if (!digits) throw ConversionError(text);
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        bool expDigits = false;
        for (; i < n && IsDigit(text[i]); ++i) {
            plain += text[i];
            expDigits = true;
        }
        if (!expDigits) throw ConversionError(text);
    }
    if (i != n) throw ConversionError(text);
    long double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // from_chars reports overflow and underflow with the same code and leaves value untouched, so
    // the exponent's sign decides: 1e-5000 gives zero, 1e5000 raises.
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is no number of ours.
        bool nonzero = false;
        for (char c : plain) {
            if (c == 'e') break;
            if (c >= '1' && c <= '9') nonzero = true;
        }
        const auto epos = plain.find('e');
        const bool negativeExp = epos != std::string::npos && epos + 1 < plain.size() && plain[epos + 1] == '-';
        if (!nonzero || negativeExp) return plain[0] == '-' ? -0.0L : 0.0L;
        throw ConversionError(text);
    }
    if (ec != std::errc() || end != plain.data() + plain.size()) throw ConversionError(text);
    return value;
}

namespace {

// The decimal digits of |value| as the class library's formatting sees them:
// the extended value taken to 18 significant digits, from which every shorter
// text is rounded half away from zero (0.0625 at three decimals is 0.063).
struct DecimalDigits {
    std::string digits;  // most significant first, no leading zero; empty for zero
    int exponent = 0;    // value = d.ddd... x 10^exponent
    bool negative = false;
};

constexpr int kExtendedDigits = 18;

// Callers must handle NaN and infinity first, because their texts have no exponent to split at.
// Zero returns with no digits, though its sign is still recorded.
DecimalDigits ToDecimal(long double value) {
    DecimalDigits d;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    char buf[64];
    // The precision counts digits after the point, so 17 plus the leading one make 18.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   kExtendedDigits - 1);
    const std::string sci(buf, res.ptr);  // d.ddddde[+-]xx
    const size_t epos = sci.find('e');
    for (size_t k = 0; k < epos; ++k)
        if (IsDigit(sci[k])) d.digits += sci[k];
    d.exponent = std::atoi(sci.c_str() + epos + 1);
    return d;
}

// Keeps `keep` significant digits (none or fewer than none rounds to zero or
// to one unit of the next power), rounding the dropped part half away from zero.
void RoundTo(DecimalDigits& d, int keep) {
    if (d.digits.empty() || keep >= static_cast<int>(d.digits.size())) return;
    // The value is below a tenth of the last kept place, so it cannot round up: 0.006 at one
    // decimal gives keep -1 and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // With keep 0 the first digit alone decides: 0.06 at one decimal has exponent -2, so its 6
    // rounds up to a new 1 with exponent -1, which is 0.1.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // The carry runs left through nines. If it passes the first digit, a 1 goes in front and
        // the exponent grows: 9.96 at two digits turns 99 into 100 with exponent 1, which is 10.
        int k = keep - 1;
        for (; k >= 0 && d.digits[static_cast<size_t>(k)] == '9'; --k) d.digits[static_cast<size_t>(k)] = '0';
        if (k >= 0) {
            ++d.digits[static_cast<size_t>(k)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Positions outside the stored digits read as zero, which restores trailing zeros that RoundTo
// dropped and supplies the zeros between the point and the first digit.
char DigitAt(const DecimalDigits& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

}  // namespace

std::string FloatToStrGeneral(long double value, int precision, char separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (precision < 1) precision = 1;
    if (precision > kExtendedDigits) precision = kExtendedDigits;
    DecimalDigits d = ToDecimal(value);
    RoundTo(d, precision);
    if (d.digits.empty()) return "0";

    std::string out = d.negative ? "-" : "";
    const int exponent = d.exponent;
    const int count = static_cast<int>(d.digits.size());
    // The exponent is the one after rounding, so 999.96 at three digits has become 1 with exponent
    // 3 and is written as 1E3.
    if (exponent + 1 <= precision && exponent >= -5) {
        if (exponent >= 0) {
            for (int k = 0; k <= exponent; ++k) out += DigitAt(d, k);
            if (count > exponent + 1) {
                out += separator;
                out += d.digits.substr(static_cast<size_t>(exponent + 1));
            }
        } else {
            out += '0';
            out += separator;
            out += std::string(static_cast<size_t>(-exponent - 1), '0');
            out += d.digits;
        }
    } else {
        out += d.digits[0];
        if (count > 1) {
            out += separator;
            out += d.digits.substr(1);
        }
        out += 'E';
        if (exponent < 0) out += '-';
        out += std::to_string(std::abs(exponent));
    }
    return out;
}

std::string FloatToStrFixed(long double value, int decimals, char separator, int minWidth) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (decimals < 0) decimals = 0;
    DecimalDigits d = ToDecimal(value);
    // Integer digits plus decimals give the digits to keep: 12.345 at one decimal has exponent 1,
    // keeps three and gives 12.3.
    RoundTo(d, d.exponent + 1 + decimals);
    // A value that rounds to zero is written without a sign.
    std::string out = d.negative && !d.digits.empty() ? "-" : "";
    const int exponent = d.digits.empty() ? 0 : d.exponent;
    if (exponent < 0) {
        out += '0';
    } else {
        for (int k = 0; k <= exponent; ++k) out += DigitAt(d, k);
    }
    if (decimals > 0) {
        out += separator;
        // For 0.05 at three decimals the exponent is -2, so the indexes run -1, 0, 1 and give
        // 0.050.
        for (int k = 1; k <= decimals; ++k) out += DigitAt(d, exponent + k);
    }
    // The width counts sign and separator, and a longer text is left whole. NAN and INF returned
    // earlier, unpadded.
    if (static_cast<int>(out.size()) < minWidth) out.insert(0, static_cast<size_t>(minWidth) - out.size(), ' ');
    return out;
}

}  // namespace kr3::platform
