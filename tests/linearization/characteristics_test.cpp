// Sensor characteristics against the reference values, and the spline read
// back from the backup file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "lin_fixtures.h"
#include "linearization/characteristics.h"
#include "linearization/spline_backup.h"
#include "support/scripted_dialogs.h"
#include "platform/settings_store.h"
#include "support/memory_settings_store.h"

namespace kr3::lin {
namespace {

using platform::ScriptedDialogs;
using test::TempFolder;

// Placed in results and tables before a call, so that an exact match afterwards proves the call
// did not write there.
constexpr long double kSentinel = -12345.678L;
const char* const kUnknownCurve = "Dany prubeh neni v programu jeste zadan";

// The declaration order matters: lib is built from work, spline and dialogs, and members are
// initialized in the order they are declared. Tests change work after lib exists and lib sees the
// change, so one fixture can serve many evaluations.
struct Fixture {
    LinearizationWorkArea work;
    SplineTables spline;
    ScriptedDialogs dialogs;
    Characteristics lib{work, spline, dialogs, ""};

    // Argument and result both travel through the work area. When an evaluation fails, the value
    // returned is whatever CharacteristicResult held before, which the sentinel tests rely on. The
    // cast keeps codes within 0 to 255; 256 would wrap to 0.
    long double evaluate(int code, long double x) {
        work.CharacteristicType = static_cast<uint8_t>(code);
        work.CharacteristicArgument = x;
        lib.EvaluateCharacteristic();
        return work.CharacteristicResult;
    }
};

// The allowed error is relative times the size of expected, so a relative of 0 asks for an exact
// match, as in the row for code 9 at 0.
struct ValueRow {
    int code;
    long double x;
    long double expected;
    long double relative;  // tolerance
};

// Thermocouple values worked out from the coefficient tables in 50-digit
// decimal arithmetic: one point in every sub-range, and each boundary with a
// point just above it (the boundary belongs to the lower sub-range).
TEST(Characteristics, ThermocoupleTables) {
    // About 92 times the epsilon of an 80-bit long double (1.08e-19) but well below the epsilon of
    // double (2.2e-16), so an intermediate step rounded to double would generally show up as a
    // failure.
    constexpr long double tight = 1e-17L;
    const std::vector<ValueRow> rows = {
        {0, -100, -2.40656268280721000000E-3L, tight},  {0, 500, 1.67443970617167968750E-2L, tight},
        {1, -100, -3.55323496624640000000E-3L, tight},  {1, 100, 4.09527109434143575271E-3L, tight},
        {1, 500, 2.06401722544694231476E-2L, tight},    {2, -100, -3.37824304010440000000E-3L, tight},
        {2, 200, 9.28607025405760000000E-3L, tight},    {2, 760, -1.43027847886659495010E-1L, tight},
        {3, 100, 5.26769157193992410000E-3L, tight},    {3, 760, 4.29219570157998309088E-2L, tight},
        {3, 760.001L, 4.29219639949270349992E-2L, tight}, {3, 1000, 5.79420902600000000000E-2L, tight},
        {4, -100, -5.23664895024420000000E-3L, tight},  {4, 500, 3.69989733144101562500E-2L, tight},
        {5, 300, 2.40004696204200000000E-3L, tight},    {5, 630, 5.92458304280106930120E-3L, tight},
        {5, 630.001L, 5.92458044163757485120E-3L, tight}, {5, 1000, 1.05031563000000000000E-2L, tight},
        {5, 1064, 1.13580460265524736000E-2L, tight},   {5, 1064.001L, 1.13580599131535589314E-2L, tight},
        {5, 1665, 1.97386704970000000000E-2L, tight},   {5, 1665.001L, 1.97386842351709767714E-2L, tight},
        {5, 1750, 2.08776680265497000000E-2L, tight},   {6, 300, 2.32268309559300000000E-3L, tight},
        {6, 630, 5.54448174989407215300E-3L, tight},    {6, 630.001L, 5.54447958864730539100E-3L, tight},
        {6, 1064, 1.03292521615360000000E-2L, tight},   {6, 1064.001L, 1.03292639143011265291E-2L, tight},
        {6, 1665, 1.75358290334000000000E-2L, tight},   {6, 1665.001L, 1.75358401917676750914E-2L, tight},
        {6, 1750, 1.85037510706173000000E-2L, tight},   {7, 1000, 4.83263797638000000000E-3L, tight},
        {8, 100, 6.84174985447000000000E-3L, tight},    {8, 600, 4.90982788915200000000E-2L, tight},
        // The values as the reference tables print them, to their 7 digits.
        {1, 100, 4.095271E-03L, 1e-6L},  {3, 100, 5.267692E-03L, 1e-6L}, {5, 1000, 1.050316E-02L, 1e-6L},
        {8, 100, 6.841750E-03L, 1e-6L},  {8, 600, 49.098E-03L, 1e-5L},   {2, 760, -0.143L, 1e-3L},
        // Resistance thermometers.
        {9, 100, 138.5L, 1e-15L},      {9, -100, 60.25413L, 1e-7L},  {10, 100, 1385, 1e-15L},
        {10, -100, 602.5413L, 1e-7L},  {9, 0, 100, 0},               {11, 100, 161.7785L, 1e-15L},
        {12, 100, 1617.785L, 1e-15L},  {11, -50, 74.255L, 1e-15L},
    };
    // One fixture serves all rows, so the two checks after the loop cover every evaluation: a
    // single message or error flag from any row fails them.
    Fixture f;
    for (const ValueRow& row : rows) {
        const long double v = f.evaluate(row.code, row.x);
        // The comparison must allow equality, or the rows with tolerance 0 could not pass. The
        // casts in the message drop digits beyond double, so a miss near 1e-17 may print as two
        // equal numbers.
        EXPECT_LE(std::fabs(v - row.expected), row.relative * std::fabs(row.expected))
            << "code " << row.code << " at " << static_cast<double>(row.x) << ": " << static_cast<double>(v);
    }
    EXPECT_TRUE(f.dialogs.events().empty());
    EXPECT_EQ(f.work.DataError, 0);
}

TEST(Characteristics, TypeKAroundZeroAndTheRJumpAt630) {
    Fixture f;
    EXPECT_EQ(f.evaluate(1, 0), 0.0L);
    // The curve rises by roughly 4e-5 per unit here, so 1e-9 above zero should give about 4e-14. A
    // constant left uncancelled in the branch above zero would break the 1e-13 bound.
    const long double justAbove = f.evaluate(1, 1e-9L);
    EXPECT_GT(justAbove, 0);
    EXPECT_LT(justAbove, 1e-13L);
    // R switches sub-range at 630 itself: the value falls by about 14 nV.
    const long double at630 = f.evaluate(5, 630);
    // The very next long double after 630 keeps the slope out of the difference, leaving only the
    // jump. At 630.001 the table above shows a fall of just 2.6 nV, because the slope has already
    // won back about 11.5 nV of the 14.1.
    const long double above630 = f.evaluate(5, std::nextafter(630.0L, 700.0L));
    EXPECT_NEAR(static_cast<double>(at630 - above630), 14.094e-9, 0.01e-9);
}

TEST(Characteristics, FileLineSquareRootAndIdentity) {
    Fixture f;
    // Slope first, then offset: 0.002 * 50 + 0.1 = 0.2. With the two swapped the result would be
    // 5.002.
    f.work.FileLineInverse = {0.002L, 0.1L};
    EXPECT_NEAR(static_cast<double>(f.evaluate(14, 50)), 0.2, 1e-17);
    f.work.RangeLow = 0;
    f.work.RangeHigh = 1;
    // The root applies inside the range only: 0.25 gives 0.5, while -1 and 2 lie outside 0 to 1
    // and come back unchanged. The ends map to themselves.
    const std::vector<std::pair<long double, long double>> squareRoot = {
        {0.25L, 0.5L}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}, {0.01L, 0.1L}};
    for (const auto& [x, y] : squareRoot) EXPECT_NEAR(static_cast<double>(f.evaluate(15, x)), static_cast<double>(y), 1e-18);
    f.work.RangeLow = 10;
    f.work.RangeHigh = 20;
    // The root is taken of the position within the range, not of x: (12.5 - 10) / 10 = 0.25, its
    // root is 0.5, and 10 + 0.5 * 10 = 15.
    EXPECT_NEAR(static_cast<double>(f.evaluate(15, 12.5L)), 15, 1e-15);
    EXPECT_EQ(f.evaluate(16, -7.25L), -7.25L);
    EXPECT_TRUE(f.dialogs.events().empty());
}

TEST(Characteristics, UnknownCodesLeaveTheResultAndSetDataError) {
    // 17 is the first code past the identity curve 16, and 255 is the largest that fits the code's
    // byte.
    for (int code : {17, 18, 100, 255}) {
        // A new fixture for each code keeps the message list at exactly one entry and DataError at
        // its starting value.
        Fixture f;
        f.work.CharacteristicResult = kSentinel;
        EXPECT_EQ(f.evaluate(code, 5), kSentinel) << code;
        EXPECT_EQ(f.work.DataError, 1);
        EXPECT_EQ(f.dialogs.messages(), std::vector<std::string>{kUnknownCurve});
        // Only set here: a good evaluation afterwards leaves it for its owner to clear.
        f.evaluate(16, 1);
        EXPECT_EQ(f.work.DataError, 1);
    }
}

TEST(Characteristics, CoefficientTableEdges) {
    CoefficientTable c{};
    c[0] = 1e6L;
    c[1] = 2e6L;
    // The second argument is the highest power used, so -1 leaves no terms and gives 0, and 0 uses
    // c[0] alone. The sum is scaled by 1e-6: 1e6 becomes 1. In the last case u = (5 - 1) / 2 = 2,
    // and (1e6 + 2e6 * 2) * 1e-6 = 5.
    EXPECT_EQ(EvaluateCoefficientTable(c, -1, 0, 1, 3), 0.0L);
    EXPECT_NEAR(static_cast<double>(EvaluateCoefficientTable(c, 0, 0, 1, 3)), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(EvaluateCoefficientTable(c, 1, 1, 2, 5)), 5.0, 1e-15);  // u = 2
}

// low and high are the limits of the sensor; rangeLow and rangeHigh are the range being checked
// against them. The messages are compared in order.
struct LimitRow {
    long double low, high, rangeLow, rangeHigh;
    std::vector<std::string> messages;
    int flag;
};

TEST(Characteristics, CheckRangeLimits) {
    // A range that touches a limit passes, and one unit beyond it fails. When both ends are out,
    // both messages appear, the lower one first, so the first failure does not end the check.
    const std::vector<LimitRow> rows = {
        {-200, 850, -200, 850, {}, 0},
        {-200, 850, -201, 850, {"Prekrocena dolni mez"}, 1},
        {-200, 850, -200, 851, {"Prekrocena horni mez"}, 1},
        {100, 1820, 0, 2000, {"Prekrocena dolni mez", "Prekrocena horni mez"}, 1},
        {0, 1760, 10, 20, {}, 0},
    };
    for (const LimitRow& row : rows) {
        Fixture f;
        f.work.RangeLow = row.rangeLow;
        f.work.RangeHigh = row.rangeHigh;
        int32_t flag = 0;
        f.lib.CheckRangeLimits(row.low, row.high, flag);
        EXPECT_EQ(f.dialogs.messages(), row.messages);
        EXPECT_EQ(flag, row.flag);
    }
    Fixture f;
    int32_t flag = 1;  // nothing clears it here
    f.lib.CheckRangeLimits(-200, 850, flag);
    EXPECT_EQ(flag, 1);
    // An assertion that stops the test, because the next line dereferences the result. Code 13,
    // the spline from the backup file, has no fixed limits and returns nothing.
    ASSERT_TRUE(SensorRangeLimits(7));
    EXPECT_EQ(SensorRangeLimits(7)->Low, 100);
    EXPECT_EQ(SensorRangeLimits(12)->High, 250);
    EXPECT_FALSE(SensorRangeLimits(13));
}

// The check follows the current LinearizationFile on each call and sets FileOk both ways. Only
// failures give a message, hence two messages from three calls.
TEST(Characteristics, CheckLinearizationFile) {
    TempFolder folder;
    Fixture f;
    f.lib.CheckLinearizationFile();  // before any load there is no file
    EXPECT_EQ(f.work.FileOk, 0);
    f.work.LinearizationFile = folder.write("p.txt", "1 2\n");
    f.lib.CheckLinearizationFile();
    EXPECT_EQ(f.work.FileOk, 1);
    f.work.LinearizationFile = folder.file("gone.txt");
    f.lib.CheckLinearizationFile();
    EXPECT_EQ(f.work.FileOk, 0);
    EXPECT_EQ(f.dialogs.messages(), (std::vector<std::string>{"Soubor nenalezen", "Soubor nenalezen"}));
}

// ---- the backup file -------------------------------------------------------

std::string RecordBytes(long double v) {
    const ExtendedRecord r = EncodeExtendedRecord(v);
    return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

// Values not listed stay zero. The list must not be longer than the record, since the index is not
// checked.
ExtendedRecord bytes(std::initializer_list<int> b) {
    ExtendedRecord r{};
    std::size_t i = 0;
    for (int v : b) r[i++] = static_cast<unsigned char>(v);
    return r;
}

TEST(SplineBackup, ExtendedRecords) {
    struct Known {
        ExtendedRecord record;
        long double value;
    };
    const std::vector<Known> known = {
        {bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}), 1.0L},
        {bytes({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}), -2.5L},
        {bytes({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x03, 0x40}), 20.0L},
        {bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0.0L},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}), std::numeric_limits<long double>::max()},
    };
    // Each direction is compared with fixed bytes. A round trip alone would also pass if encoder
    // and decoder shared the same mistake.
    for (const Known& k : known) {
        EXPECT_EQ(DecodeExtendedRecord(k.record), k.value) << static_cast<double>(k.value);
        EXPECT_EQ(EncodeExtendedRecord(k.value), k.record) << static_cast<double>(k.value);
    }
    // A refused record yields no value at all, which differs from the zero record above: that one
    // decodes to a valid 0.
    for (const ExtendedRecord& bad : {bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}),   // infinity
                                      bytes({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF}),   // NaN
                                      bytes({0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F})})  // no integer bit
        EXPECT_FALSE(DecodeExtendedRecord(bad));
    // -1e-4940 is below the smallest normal long double (about 3.4e-4932), so it is stored without
    // an integer bit. The refusal of a missing integer bit must therefore not extend to such
    // subnormal numbers.
    for (long double v : {0.1L, -1e-4940L, 1e4900L, 3.0L / 7})
        EXPECT_EQ(DecodeExtendedRecord(EncodeExtendedRecord(v)), v);
}

class BackupFileTest : public ::testing::Test {
protected:
    // Only the name is set here; each test writes the file itself. The sentinels let the tests
    // tell a refused file from one that was partly copied into the tables.
    void SetUp() override {
        f.lib.setSplineBackupFileName(folder.file("uschova.spl"));
        f.work.CharacteristicResult = kSentinel;
        f.spline.SplineA.fill(kSentinel);
        f.spline.BackupKnots.fill(kSentinel);
    }

    // 20 pieces on the knots 0, 1, ..., 20: piece i is the constant i, except
    // piece 7, which is 1 + 2 dx + 3 dx^2 + 4 dx^3 so that the order d, c, b, a
    // of the records shows.
    std::string spline105() const {
        // Two leading records, the second being the piece count, then 20 pieces of 5 records, then
        // the last knot and the low and high range: 2 + 100 + 3 = 105 records of 10 bytes.
        std::string s = RecordBytes(0) + RecordBytes(20);
        for (int i = 0; i < 20; ++i) {
            const bool seven = i == 7;
            s += RecordBytes(i);                 // knot
            s += RecordBytes(seven ? 4 : 0);     // d
            s += RecordBytes(seven ? 3 : 0);     // c
            s += RecordBytes(seven ? 2 : 0);     // b
            s += RecordBytes(seven ? 1 : i);     // a
        }
        return s + RecordBytes(20) + RecordBytes(-4) + RecordBytes(24);
    }

    TempFolder folder;
    Fixture f;
};

TEST_F(BackupFileTest, Code13ReadsTheSplineAndEvaluatesIt) {
    folder.write("uschova.spl", spline105());
    ASSERT_EQ(spline105().size(), 1050u);
    // A knot belongs to the piece it starts, so 3 gives 3. Arguments below the first knot use
    // piece 0, and those from 20 upwards use piece 19. At 7.5, dx = 0.5 and 1 + 1 + 0.75 + 0.5 =
    // 3.25; coefficients read in the opposite order would give 6.125.
    const std::vector<std::pair<long double, long double>> points = {
        {2.5L, 2}, {3, 3}, {-5, 0}, {19.99L, 19}, {20, 19}, {100, 19}, {7.5L, 3.25L}, {7, 1}};
    for (const auto& [x, y] : points) EXPECT_EQ(f.evaluate(13, x), y) << static_cast<double>(x);
    EXPECT_TRUE(f.dialogs.events().empty());
    EXPECT_EQ(f.work.FileOk, 1);
    EXPECT_EQ(f.work.BackupFileOpen, 1);
    EXPECT_EQ(f.work.DataError, 0);
    EXPECT_EQ(f.work.BackupIntervalCount, 20);
    EXPECT_EQ(f.spline.SplineIntervalCount, 20);
    // The 21st knot comes from the tail of the file, not from the piece records, so it is checked
    // apart from knot 7.
    EXPECT_EQ(f.spline.BackupKnots[20], 20);
    EXPECT_EQ(f.spline.BackupKnots[7], 7);
    EXPECT_EQ(f.spline.SplineD[7], 4);
    EXPECT_EQ(f.spline.SplineA[19], 19);
    EXPECT_EQ(f.work.BackupRangeLow, -4);
    EXPECT_EQ(f.work.BackupRangeHigh, 24);
    EXPECT_EQ(f.spline.SplineKnots[20], 0);  // the fit's own knots are not touched
}

// The spline tables and the result must survive a refused file, but the three status values do
// change: FileOk and BackupFileOpen drop to 0 and DataError becomes 1.
TEST_F(BackupFileTest, BadFilesLeaveEverythingAsItWas) {
    const std::string good = spline105();
    const std::string name = folder.file("uschova.spl");
    const std::string readError = "Chyba pri cteni " + name + " stiskni ENTER";
    std::string nanRecord = good;
    // Record 50, counted from 0, is 48 past the two leading ones: piece 9, fourth of its five
    // records, so its b. The fault sits mid-file, after many good records, to show that nothing is
    // stored before the whole file has been accepted.
    nanRecord.replace(10 * 50, 10, std::string("\0\0\0\0\0\0\0\xC0\xFF\x7F", 10));
    std::string count19 = good;
    count19.replace(10, 10, RecordBytes(19));
    std::string countNan = good;
    // A NaN has no defined conversion to an integer, so a bad count gets its own row beside the
    // merely wrong 19.
    countNan.replace(10, 10, std::string("\0\0\0\0\0\0\0\xC0\xFF\x7F", 10));
    struct Row {
        const char* what;
        std::optional<std::string> bytes;  // nothing: no file
        std::vector<std::string> messages;
    };
    const std::vector<Row> rows = {
        {"missing", std::nullopt, {"Soubor nenalezen", "nenalezen soubor " + name + " stiskni ENTER"}},
        {"empty", "", {readError}},
        {"one record", good.substr(0, 10), {readError}},
        {"104 records", good.substr(0, 1040), {readError}},
        {"one byte short", good.substr(0, 1049), {readError}},
        {"NaN coefficient", nanRecord, {readError}},
        {"count 19", count19, {readError}},
        {"count NaN", countNan, {readError}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears the previous row's file, so that a row without bytes really finds none. Removing
        // a file that does not exist is not an error.
        std::filesystem::remove(name);
        if (row.bytes) folder.write("uschova.spl", *row.bytes);
        f.dialogs.clear();
        // The three values are set opposite to what is expected below, so the checks prove that
        // this call wrote them and not an earlier row.
        f.work.DataError = 0;
        f.work.FileOk = 1;
        f.work.BackupFileOpen = 1;
        EXPECT_EQ(f.evaluate(13, 2.5L), kSentinel);
        EXPECT_EQ(f.dialogs.messages(), row.messages);
        EXPECT_EQ(f.work.FileOk, 0);
        EXPECT_EQ(f.work.BackupFileOpen, 0);
        EXPECT_EQ(f.work.DataError, 1);
        EXPECT_EQ(f.spline.SplineA[0], kSentinel);
        EXPECT_EQ(f.spline.BackupKnots[0], kSentinel);
        EXPECT_EQ(f.spline.SplineIntervalCount, 0);
    }
    // Also shows that the same objects recover: after eight refused files a good one is loaded and
    // evaluated.
    folder.write("uschova.spl", good + RecordBytes(99));  // extra records are not read
    EXPECT_EQ(f.evaluate(13, 2.5L), 2);
}

TEST_F(BackupFileTest, WriterAndLocation) {
    SplineBackupContent c;
    c.IntervalCount = 20;
    for (int i = 0; i <= 20; ++i) c.Knots[i] = i * 0.5L;
    for (int i = 0; i < 20; ++i) {
        c.A[i] = i;
        // Mostly fractions with no exact binary form, so the equality checks below demand that
        // every bit survives writing and reading.
        c.B[i] = 1.0L / (i + 1);
        c.C[i] = -i;
        c.D[i] = 1e-30L * i;
    }
    c.RangeLow = -1;
    c.RangeHigh = 11;
    // Neither folder exists yet, so the writer has to create the whole path.
    const std::string name = folder.file("new/folder/uschova.spl");
    ASSERT_EQ(WriteSplineBackup(name, c), 0);
    EXPECT_EQ(std::filesystem::file_size(name), 1050u);
    const BackupReading back = ReadSplineBackup(name);
    ASSERT_EQ(back.status, BackupReadStatus::Ok);
    EXPECT_EQ(back.content.Knots, c.Knots);
    EXPECT_EQ(back.content.B, c.B);
    EXPECT_EQ(back.content.D, c.D);
    EXPECT_EQ(back.content.RangeHigh, 11);
    // A plain file stands where a folder is needed, so the path cannot be created and the writer
    // must report it with a nonzero result.
    folder.write("blocker", "x");
    EXPECT_NE(WriteSplineBackup(folder.file("blocker/inside"), c), 0);  // a file in the way

    platform::MemorySettingsStore settings;
    settings.setValue(kSplineBackupFileKey, "/media/floppy/uschova.spl");
    EXPECT_EQ(SplineBackupFileName(settings), "/media/floppy/uschova.spl");
    settings.setValue(kSplineBackupFileKey, "");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The text is copied before setenv, which may invalidate the pointer from getenv. After that
    // oldXdg serves only to tell whether the variable was set.
    const std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/data", 1);
    // With the setting blank, the name is built under XDG_DATA_HOME. The check is not a stopping
    // one, so the environment is restored below even when it fails.
    EXPECT_EQ(SplineBackupFileName(settings), "/data/HZ/KR3/uschova.spl");
    if (oldXdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kr3::lin
