/*
 * Evaluates sensor characteristics and the further curves selected by a type code. SensorValue
 * picks a formula by code and needs no state; EvaluateCharacteristic asks it first and turns to
 * the curves that depend on the work area or the spline backup when it returns nothing. Argument,
 * result and error flag travel through the work area: the caller sets CharacteristicType and
 * CharacteristicArgument beforehand and must look at DataError afterwards, since a failure leaves
 * the old result in place.
 */
#include "linearization/characteristics.h"

#include <cmath>
#include <limits>
#include <span>

#include "linearization/file_access.h"
#include "linearization/spline_backup.h"

namespace kr3::lin {

namespace {

// Closes the last row of each thermocouple table, so that a row is found however large x is.
constexpr long double kAbove = std::numeric_limits<long double>::infinity();

// One sub-range of a thermocouple polynomial: it serves every x up to and
// including `upTo` that the row before it did not take.
struct PolynomialRow {
    long double upTo;
    int32_t degree;
    // The polynomial runs in (x - offset) / scale. In the rows from 1064 to 1665, with 1365 and
    // 300, that variable stays between about -1 and 1.
    long double offset;
    long double scale;
    CoefficientTable c;
};

// IPTS-68 reference functions in µV (R and S shortened to seven digits and
// switching at 630 and 1064 °C), and the chromel-copel polynomial for L. None
// is limited to its range of validity: outside it the polynomial still
// applies, as the transducer's own tables were built that way.
const PolynomialRow kTypeN[] = {
    {0, 8, 0, 1, {0, 2.6153540164E+01L, 1.0933114132E-02L, -9.391712847E-05L, -5.3592739285E-08L,
                  -2.7406835184E-09L, -2.3370710645E-11L, -7.825068106E-14L, -9.5885491371E-17L}},
    {kAbove, 9, 0, 1, {0, 2.5897798582E+01L, 1.6656127713E-02L, 3.1234962101E-05L, -1.7248130773E-07L,
                       3.652666592E-10L, -4.4390833504E-13L, 3.1553382729E-16L, -1.2150879468E-19L,
                       1.9557197559E-23L}},
};
const PolynomialRow kTypeK[] = {
    {0, 10, 0, 1, {0, 3.9475433139E+01L, 2.7465251138E-02L, -1.6565406716E-04L, -1.5190912392E-06L,
                   -2.4581670924E-08L, -2.4757917816E-10L, -1.5585276173E-12L, -5.9729921255E-15L,
                   -1.2688801216E-17L, -1.1382797374E-20L}},
    {kAbove, 8, 0, 1, {-1.8533063273E+01L, 3.8918344612E+01L, 1.6645154356E-02L, -7.8702374448E-05L,
                       2.2835785557E-07L, -3.5700231258E-10L, 2.9932909136E-13L, -1.2849848798E-16L,
                       2.2239974336E-20L}},
};
const PolynomialRow kTypeT[] = {
    {0, 14, 0, 1, {0, 3.874077384E+01L, 4.4123932482E-02L, 1.1405238498E-04L, 1.9974406568E-05L,
                   9.0445401187E-07L, 2.2766018504E-08L, 3.624740938E-10L, 3.8648924201E-12L,
                   2.8298678519E-14L, 1.4281383349E-16L, 4.8833254364E-19L, 1.0803474683E-21L,
                   1.3949291026E-24L, 7.9795893156E-28L}},
    {kAbove, 8, 0, 1, {0, 3.874077384E+01L, 3.3190198092E-02L, 2.0714183645E-04L, -2.1945834823E-06L,
                       1.103190055E-08L, -3.0927581898E-11L, 4.5653337165E-14L, -2.761687804E-17L}},
};
const PolynomialRow kTypeJ[] = {
    {760, 7, 0, 1, {0, 5.0372753027E+01L, 3.0425491284E-02L, -8.5669750464E-05L, 1.3348825735E-07L,
                    -1.7022405966E-10L, 1.9416091001E-13L, -9.6391844859E-17L}},
    {kAbove, 5, 0, 1, {2.9721751778E+05L, -1.5059632873E+03L, 3.2051064215E+00L, -3.221017423E-03L,
                       1.5949968788E-06L, -3.1239801752E-10L}},
};
const PolynomialRow kTypeE[] = {
    {0, 13, 0, 1, {0, 5.8695857799E+01L, 5.1667517705E-02L, -4.4652683347E-04L, -1.7346270905E-05L,
                   -4.8719368427E-07L, -8.8896550447E-09L, -1.0930767375E-10L, -9.1784535039E-13L,
                   -5.2575158521E-15L, -2.0169601996E-17L, -4.9502138782E-20L, -7.0177980633E-23L,
                   -4.3671808488E-26L}},
    {kAbove, 9, 0, 1, {0, 5.8695857799E+01L, 4.3110945462E-02L, 5.7220358202E-05L, -5.4020668025E-07L,
                       1.5425922111E-09L, -2.4850089136E-12L, 2.3389721459E-15L, -1.1946296815E-18L,
                       2.5561127497E-22L}},
};
const PolynomialRow kTypeR[] = {
    {630, 7, 0, 1, {0, 5.289139E+00L, 1.391111E-02L, -2.400524E-05L, 3.620141E-08L, -4.464502E-11L,
                    3.849769E-14L, -1.537264E-17L}},
    {1064, 3, 0, 1, {-2.641801E+02L, 8.046868E+00L, 2.989229E-03L, -2.687606E-07L}},
    {1665, 3, 1365, 300, {1.5540414E+04L, 4.2357773E+03L, 1.4693087E+01L, -5.221389E+01L}},
    {kAbove, 3, 1715, 50, {2.0416695E+04L, 6.6850914E+02L, -1.2301472E+01L, -2.7861521E+00L}},
};
const PolynomialRow kTypeS[] = {
    {630, 6, 0, 1, {0, 5.399578E+00L, 1.251977E-02L, -2.244822E-05L, 2.845216E-08L, -2.244058E-11L,
                    8.505417E-15L}},
    {1064, 2, 0, 1, {-2.982448E+02L, 8.237553E+00L, 1.645391E-03L}},
    {1665, 3, 1365, 300, {1.3943439E+04L, 3.6398687E+03L, -5.0281206E+00L, -4.2450546E+01L}},
    {kAbove, 3, 1715, 50, {1.8113083E+04L, 5.6795375E+02L, -1.2112492E+01L, -2.8117589E+00L}},
};
const PolynomialRow kTypeB[] = {
    {kAbove, 8, 0, 1, {0, -2.467460162E-01L, 5.9102111169E-03L, -1.430712343E-06L, 2.150914975E-09L,
                       -3.175780072E-12L, 2.4010367459E-15L, -9.0928148159E-19L, 1.3299505137E-22L}},
};
const PolynomialRow kTypeL[] = {
    {kAbove, 8, 0, 1, {0, 6.32175E+01L, 5.89073E-02L, -8.03773E-05L, 1.195515E-07L, -2.46058E-11L,
                       -4.83261E-13L, 8.23504E-16L, -4.02693E-19L}},
};

// The position is the curve code, so the order must match the codes 0 to 8 in SensorValue and
// kLimits.
const std::span<const PolynomialRow> kThermocouples[] = {kTypeN, kTypeK, kTypeT, kTypeJ, kTypeE,
                                                         kTypeR, kTypeS, kTypeB, kTypeL};

constexpr int kTypeKCode = 1;

// The rows must stand in rising order, because the search stops at the first one that reaches x:
// type J uses its first row at 760 and its second just above. The code must be 0 to 8, as it
// indexes the table directly.
long double ThermocoupleValue(int code, long double x) {
    const auto rows = kThermocouples[code];
    const PolynomialRow* row = &rows.back();
    for (const auto& r : rows) {
        if (x <= r.upTo) {
            row = &r;
            break;
        }
    }
    long double value = EvaluateCoefficientTable(row->c, row->degree, row->offset, row->scale, x);
    // Above zero, type K adds a bell-shaped term centred on 127. Just above 0 it is 125 * exp(-0.5
    // * (127/65)^2), about 18.533, which cancels the constant -18.533 of that row, so the curve
    // meets the lower row at 0 without a jump. The factor 1e-6 brings it to the unit of the
    // polynomial's result.
    if (code == kTypeKCode && x > 0) {
        const long double t = (x - 127) / 65;
        value += 125 * std::exp(-0.5L * t * t) * 1e-6L;
    }
    return value;
}

// Callendar-Van Dusen with the IEC 751 coefficients.
long double platinumValue(long double r0, long double x) {
    // At x = 100 with r0 = 100 this gives 100 * (1 + 0.390802 - 0.005802) = 138.5. The term with C
    // vanishes at 0, so both branches would give r0 there.
    constexpr long double A = 3.90802E-03L, B = -5.802E-07L, C = -4.2735E-12L;
    if (x <= 0) return r0 * (1 + A * x + B * x * x + C * (x - 100) * x * x * x);
    return r0 * (1 + A * x + B * x * x);
}

// The nickel characteristic of DIN 43760.
long double nickelValue(long double r0, long double x) {
    // With r0 = 100 and x = 100 the sum is about 1.6178, giving 161.78. One formula serves both
    // sides of zero.
    constexpr long double A = 5.485E-03L, B = 6.65E-06L, D = 2.805E-11L, F = -2E-17L;
    const long double x2 = x * x;
    return r0 * (1 + A * x + B * x2 + D * x2 * x2 + F * x2 * x2 * x2);
}

struct LimitRow {
    int code;
    RangeLimits limits;
};
// These limits are only looked up; SensorValue does not apply them and still calculates outside
// them.
constexpr LimitRow kLimits[] = {
    {0, {-270, 1300}}, {1, {-200, 1370}}, {2, {-200, 400}},  {3, {-100, 1200}}, {4, {-200, 1000}},
    {5, {0, 1760}},    {6, {0, 1760}},    {7, {100, 1820}},  {8, {-200, 900}},  {9, {-200, 850}},
    {10, {-200, 850}}, {11, {-70, 250}},  {12, {-70, 250}},
};

std::string BackupFailureText(BackupReadStatus status, const std::string& name) {
    if (status == BackupReadStatus::CannotOpen) return "nenalezen soubor " + name + " stiskni ENTER";
    return "Chyba pri cteni " + name + " stiskni ENTER";
}

}  // namespace

// Horner's scheme from the highest power down: coefficients 1, 2, 3 with u = 2 give 3, then 8,
// then 17, and the result is 17e-6. A negative degree gives 0, a degree above 20 is cut to 20, and
// Scale must not be zero.
long double EvaluateCoefficientTable(const CoefficientTable& Coefficients, int32_t Degree, long double Offset,
                                     long double Scale, long double x) {
    if (Degree < 0) return 0;
    const int32_t top = Degree < 20 ? Degree : 20;
    const long double u = (x - Offset) / Scale;
    long double s = 0;
    for (int32_t i = top; i >= 0; --i) s = s * u + Coefficients[static_cast<std::size_t>(i)];
    return s * 1e-6L;
}

// The platinum and nickel codes come in pairs, with 100 or 1000 as the value at x = 0. An empty
// result means that the code is no sensor, not that x is out of range.
std::optional<long double> SensorValue(int curveType, long double x) {
    switch (curveType) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
        return ThermocoupleValue(curveType, x);
    case 9: return platinumValue(100, x);
    case 10: return platinumValue(1000, x);
    case 11: return nickelValue(100, x);
    case 12: return nickelValue(1000, x);
    default: return std::nullopt;
    }
}

std::optional<RangeLimits> SensorRangeLimits(int curveType) {
    for (const auto& row : kLimits)
        if (row.code == curveType) return row.limits;
    return std::nullopt;
}

Characteristics::Characteristics(LinearizationWorkArea& work, SplineTables& spline,
                                 platform::OperatorDialogs& dialogs, std::string splineBackupFileName)
    : work_(work), spline_(spline), dialogs_(dialogs), backupFileName_(std::move(splineBackupFileName)) {}

void Characteristics::EvaluateCharacteristic() {
    const int code = work_.CharacteristicType;
    const long double x = work_.CharacteristicArgument;
    if (const auto value = SensorValue(code, x)) {
        work_.CharacteristicResult = *value;
        return;
    }
    switch (code) {
    case kBackupSplineCurve:
        EvaluateSplineFromBackup();
        return;
    case kFileLineCurve:
        work_.CharacteristicResult = x * work_.FileLineInverse.C + work_.FileLineInverse.D;
        return;
    case kSquareRootCurve: {
        const long double low = work_.RangeLow, high = work_.RangeHigh;
        // The ends map to themselves. This test also keeps a zero or reversed span and a negative
        // root away from the formula below.
        if (x <= low || x >= high) {
            work_.CharacteristicResult = x;
        } else {
            // With the range 0 to 200, x = 50 gives sqrt(25) = 5 and then 5 * 200 / 10 = 100: a
            // quarter of the span becomes half of it.
            const long double span = high - low;
            work_.CharacteristicResult = low + std::sqrt(100 * (x - low) / span) * span / 10;
        }
        return;
    }
    case kIdentityCurve:
        work_.CharacteristicResult = x;
        return;
    default:
        dialogs_.showMessage("Dany prubeh neni v programu jeste zadan");
        work_.DataError = 1;
        return;
    }
}

// The two ends are tested separately, so two messages can appear, and a range end equal to its
// limit passes. RangeLimitError is set here but not cleared, so the caller must clear it
// beforehand.
void Characteristics::CheckRangeLimits(long double Low, long double High, int32_t& RangeLimitError) {
    if (Low > work_.RangeLow) {
        dialogs_.showMessage("Prekrocena dolni mez");
        RangeLimitError = 1;
    }
    if (High < work_.RangeHigh) {
        dialogs_.showMessage("Prekrocena horni mez");
        RangeLimitError = 1;
    }
}

void Characteristics::CheckLinearizationFile() {
    int errorNumber = 0;
    const FileHandle file = OpenFile(work_.LinearizationFile, "rb", errorNumber);
    if (!file) {
        dialogs_.showMessage("Soubor nenalezen");
        work_.FileOk = 0;
    } else {
        work_.FileOk = 1;
    }
}

void Characteristics::backupReadFailed(const std::string& message) {
    work_.FileOk = 0;
    work_.BackupFileOpen = 0;
    // The result stays as it was; DataError keeps a fit or a conversion from
    // taking that old value for the spline's.
    work_.DataError = 1;
    dialogs_.showMessage(message);
}

void Characteristics::EvaluateSplineFromBackup() {
    // The open test looks at the backup file itself: it is the file this
    // evaluation needs, whatever became of the point file.
    const BackupReading reading = ReadSplineBackup(backupFileName_);
    // A backup that cannot be opened brings two messages, this general one and then the one that
    // names the file.
    if (reading.status == BackupReadStatus::CannotOpen) dialogs_.showMessage("Soubor nenalezen");
    if (reading.status != BackupReadStatus::Ok) {
        backupReadFailed(BackupFailureText(reading.status, backupFileName_));
        return;
    }
    // The backup is read anew at each evaluation and must be taken over before the next line,
    // which calculates from spline_. A failed reading has already returned and does not get this
    // far.
    TakeSplineBackup(work_, spline_, reading.content, spline_.BackupKnots);
    work_.CharacteristicResult = EvaluateBackupSpline(spline_, kSplineIntervals, work_.CharacteristicArgument);
}

}  // namespace kr3::lin
