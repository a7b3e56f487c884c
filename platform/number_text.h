#pragma once
// Number texts as the operator sees them: the locale's decimal separator when a
// field is converted, the general and fixed formats of the displayed values.
// The separator is the system locale's (as the start-up passed it) unless a
// test or the entry checks set another.

#include <stdexcept>
#include <string>

namespace kr3::platform {

// Raised when a text is not a number; the handlers catch exactly this.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& text);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

char DecimalSeparator();
// The system locale's separator, passed in once by the start-up (the core asks
// no locale of its own).
void SetSystemDecimalSeparator(char separator);
// For tests and for a locale whose separator the program cannot use.
void SetDecimalSeparator(char separator);
// Back to the system locale's separator.
void ResetDecimalSeparator();

// Optional blanks, optional sign, digits with at most one `separator`, optional
// exponent (E or e, optional sign, digits), optional blanks. Anything else, an
// empty text or a value outside the extended range raises ConversionError.
long double StrToFloat(const std::string& text, char separator);
inline long double StrToFloat(const std::string& text) { return StrToFloat(text, DecimalSeparator()); }

// The shortest text with at most `precision` significant digits, trailing zeros
// dropped; fixed notation when the magnitude is at least 0.00001 and the integer
// part fits the digits, else scientific ("1.5E-7", "1E20"). 0 gives "0".
std::string FloatToStrGeneral(long double value, int precision, char separator);
inline std::string FloatToStrGeneral(long double value, int precision) {
    return FloatToStrGeneral(value, precision, DecimalSeparator());
}

// Exactly `decimals` decimals, rounded, padded on the left to `minWidth`.
std::string FloatToStrFixed(long double value, int decimals, char separator, int minWidth = 0);

}  // namespace kr3::platform
