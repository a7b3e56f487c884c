/*
 * Maps stored bytes to field texts through small fixed tables and brings reals into the form
 * shown. Codes missing from a table come back as an empty optional, so the caller can tell
 * "unknown" from an empty text. The two rounding functions share one scaling helper, and the fit
 * test must pass before the scaled value is cast to 64 bits.
 */
#include "configuration_console/configuration_decoding.h"

#include <cfenv>
#include <cmath>

#include "platform/number_text.h"

namespace kr3::console {

namespace {

constexpr uint8_t kUnprogrammedLow = 0;
constexpr uint8_t kUnprogrammedHigh = 255;
constexpr const char* kUnprogrammedFirmwareText = "12";

constexpr long double kMicro = 1e6L;
// 2^63: the first magnitude a signed 64-bit integer cannot hold.
constexpr long double kInt64Limit = 9223372036854775808.0L;

// x * 10^6 rounded to the nearest integer, ties to even, as the 64-bit
// conversion of the run-time rounds; the caller has checked that it fits.
long double ScaledToNearest(long double x) {
    // nearbyint follows the current rounding mode, so the mode is set for this one call and the
    // caller's is put back.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double scaled = std::nearbyint(x * kMicro);
    std::fesetround(saved);
    return scaled;
}

}  // namespace

std::string FirmwareText(uint8_t firmwareByte) {
    if (firmwareByte == kUnprogrammedLow || firmwareByte == kUnprogrammedHigh) return kUnprogrammedFirmwareText;
    return std::to_string(firmwareByte);
}

std::optional<std::string> FailureCurrentText(uint8_t choice) {
    switch (choice) {
        case 1: return std::string("nadproud");
        case 2: return std::string("podproud");
        case 3: return std::string("vyřazen");
        default: return std::nullopt;
    }
}

std::optional<StoredLinearization> StoredLinearizationFor(uint8_t sourceByte) {
    switch (sourceByte) {
        case 0: return StoredLinearization{"nelinearizováno", 0};
        // Sources 1 and 2 give the same text; only the number returned with it tells them apart.
        case 1: return StoredLinearization{"linearizováno", 1};
        case 2: return StoredLinearization{"linearizováno", 2};
        case 4: return StoredLinearization{"ze souboru", 4};
        default: return std::nullopt;
    }
}

std::optional<std::string> UnitLabelFor(uint8_t inputTypeCode) {
    if (inputTypeCode == kVoltageInputType) return std::string("V");
    if (inputTypeCode == kNoUnitInputType) return std::string();
    return std::nullopt;
}

bool FitsSixDecimalRounding(long double x) {
    if (!std::isfinite(x)) return false;
    // The limit itself is refused, since 2^63 no longer fits.
    return std::fabs(ScaledToNearest(x)) < kInt64Limit;
}

long double RoundToSixDecimals(long double x) {
    if (!FitsSixDecimalRounding(x)) return x;
    // Converting a value outside the integer's range is undefined, hence the test above. For
    // example, 0.0078125 scales to 7812.5, goes to the even 7812 and returns as 0.007812.
    const auto micro = static_cast<long long>(ScaledToNearest(x));
    return static_cast<long double>(micro) / kMicro;
}

std::string DampingTimeText(float seconds) {
    return platform::FloatToStrFixed(static_cast<long double>(seconds), 1, '.', 2);
}

}  // namespace kr3::console
