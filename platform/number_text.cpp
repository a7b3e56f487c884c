#include "platform/number_text.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace kr3::platform {

ConversionError::ConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid floating point value"), text_(text) {}

namespace {
std::optional<char> g_separator;

char systemSeparator() {
    const QString dp = QLocale::system().decimalPoint();
    if (dp.size() == 1 && dp[0].unicode() < 0x80) return static_cast<char>(dp[0].unicode());
    return '.';
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

char DecimalSeparator() { return g_separator ? *g_separator : systemSeparator(); }
void SetDecimalSeparator(char separator) { g_separator = separator; }
void ResetDecimalSeparator() { g_separator.reset(); }

long double StrToFloat(const std::string& text, char separator) {
    size_t i = 0, n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    while (n > i && isBlank(text[n - 1])) --n;
    std::string plain;  // the number rewritten with '.' for from_chars
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            plain += c;
            digits = true;
        } else if (c == separator && !point) {
            plain += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) throw ConversionError(text);
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        bool expDigits = false;
        for (; i < n && isDigit(text[i]); ++i) {
            plain += text[i];
            expDigits = true;
        }
        if (!expDigits) throw ConversionError(text);
    }
    if (i != n) throw ConversionError(text);
    long double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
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

std::string FloatToStrGeneral(long double value, int precision, char separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;

    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
    std::string sci(buf, res.ptr);  // [-]d.ddddde[+-]xx
    std::string sign;
    size_t p = 0;
    if (sci[p] == '-') {
        sign = "-";
        ++p;
    }
    const size_t epos = sci.find('e');
    std::string digits;
    for (size_t k = p; k < epos; ++k)
        if (isDigit(sci[k])) digits += sci[k];
    const int exponent = std::atoi(sci.c_str() + epos + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = sign;
    const int intDigits = exponent + 1;
    if (intDigits <= precision && exponent >= -5) {
        if (exponent >= 0) {
            for (int k = 0; k < intDigits; ++k) out += k < static_cast<int>(digits.size()) ? digits[k] : '0';
            if (static_cast<int>(digits.size()) > intDigits) {
                out += separator;
                out += digits.substr(intDigits);
            }
        } else {
            out += '0';
            out += separator;
            out += std::string(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out += digits.substr(1);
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
    char buf[128];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string out = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
    for (char& c : out)
        if (c == '.') c = separator;
    if (static_cast<int>(out.size()) < minWidth) out.insert(0, static_cast<size_t>(minWidth) - out.size(), ' ');
    return out;
}

}  // namespace kr3::platform
