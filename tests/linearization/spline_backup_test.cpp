// The spline backup file as the fit writes and reloads it: its full layout read
// back bit for bit, refused files that leave the tables alone with one pair of
// messages, and a failed write that keeps the earlier file.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "lin_fixtures.h"
#include "linearization/characteristics.h"
#include "linearization/spline_backup.h"
#include "linearization/spline_fit.h"
#include "support/scripted_dialogs.h"

namespace kr3::lin {
namespace {

using platform::ScriptedDialogs;
using test::TempFolder;

// Exact in binary, so the tables can be compared with it without a tolerance.
constexpr long double kSentinel = -4242.5L;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// callers should check the size before they compare contents.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The backup name lies in a temporary folder and no file exists there until a fit or a test writes
// one. Tests may point it elsewhere before they call run().
class BackupFit : public ::testing::Test {
protected:
    TempFolder folder;
    LinearizationWorkArea work;
    SplineTables tables;
    ScriptedDialogs dialogs;
    std::string backup = folder.file("uschova.spl");

    // Curve type 14: the point file's line, x = C y + D, over 0..100.
    void prepareLineFit(long double slope = 0.01L, long double intercept = 0.2L) {
        work.SwapAxes = false;
        work.FitMode = 1;
        work.FitState = 2;
        work.FitCurveType = kFileLineCurve;
        work.CharacteristicType = kFileLineCurve;
        // With the default values the range 0..100 has the image 0.2..1.2, since 0.01 * 100 + 0.2
        // = 1.2. The spline maps that image back onto 0..100.
        work.FileLineInverse = {slope, intercept};
        work.RangeLow = 0;
        work.RangeHigh = 100;
    }
    void run() { RunSplineFit(work, tables, dialogs, backup); }
    void fillSentinels() { test::FillSplineTables(tables, kSentinel); }
    bool tablesHoldSentinels() const { return test::SplineTablesHold(tables, kSentinel); }
};

TEST_F(BackupFit, FitWritesTheFullLayoutThatBothReadersReadBack) {
    prepareLineFit();
    run();
    ASSERT_EQ(work.DataError, 0);
    EXPECT_TRUE(dialogs.messages().empty());
    // 105 records of 10 bytes each.
    EXPECT_EQ(std::filesystem::file_size(backup), 1050u);
    // Nothing but the backup file is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);
    const SplineTables fitted = tables;
    const long double rangeLow = work.BackupRangeLow, rangeHigh = work.BackupRangeHigh;
    // The stored range is the image 0.2..1.2 widened by a fifth of its width on both sides, so
    // about 0..1.4. The sums are written out because the comparison is exact and a rounded literal
    // could differ in the last bit.
    EXPECT_EQ(rangeLow, 0.2L - 0.2L * 1.0L);
    EXPECT_EQ(rangeHigh, 1.2L + 0.2L * 1.0L);

    SplineTables loaded;
    // A fresh work area and fresh tables make sure that the values compared below come from the
    // file and not from the fit.
    LinearizationWorkArea other;
    // The loader reads the file for this curve type; with curve type 1 it returns false without a
    // message.
    other.FitCurveType = kBackupSplineCurve;
    ASSERT_TRUE(LoadSplineBackup(other, loaded, dialogs, backup));
    EXPECT_EQ(loaded.SplineIntervalCount, kSplineIntervals);
    EXPECT_EQ(loaded.SplineKnots, fitted.SplineKnots);
    EXPECT_EQ(loaded.SplineA, fitted.SplineA);
    EXPECT_EQ(loaded.SplineB, fitted.SplineB);
    EXPECT_EQ(loaded.SplineC, fitted.SplineC);
    EXPECT_EQ(loaded.SplineD, fitted.SplineD);
    EXPECT_EQ(other.BackupRangeLow, rangeLow);
    EXPECT_EQ(other.BackupRangeHigh, rangeHigh);
    EXPECT_EQ(other.BackupIntervalCount, kSplineIntervals);
    EXPECT_EQ(other.FileOk, 1);

    // The characteristic of code 13 evaluates the same spline on its own knot table.
    SplineTables viaCharacteristic;
    LinearizationWorkArea third;
    Characteristics characteristics(third, viaCharacteristic, dialogs, backup);
    third.CharacteristicType = kBackupSplineCurve;
    // Lies inside the stored range. On the line x = 0.01 y + 0.2 it belongs to y = 50.
    third.CharacteristicArgument = 0.7L;
    characteristics.EvaluateCharacteristic();
    EXPECT_EQ(third.DataError, 0);
    // This reader puts the knots into BackupKnots, while LoadSplineBackup fills SplineKnots. The
    // coefficients go to the same tables in both cases.
    EXPECT_EQ(viaCharacteristic.BackupKnots, fitted.SplineKnots);
    EXPECT_EQ(viaCharacteristic.SplineA, fitted.SplineA);
    EXPECT_EQ(viaCharacteristic.SplineB, fitted.SplineB);
    EXPECT_EQ(viaCharacteristic.SplineC, fitted.SplineC);
    EXPECT_EQ(viaCharacteristic.SplineD, fitted.SplineD);
    EXPECT_EQ(third.CharacteristicResult, EvaluateSpline(fitted, kSplineIntervals, 0.7L));
    EXPECT_EQ(third.BackupRangeLow, rangeLow);
    EXPECT_EQ(third.BackupRangeHigh, rangeHigh);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BackupFit, OtherCurveTypesNeitherWriteNorReadTheFile) {
    work.FitMode = 1;
    work.FitState = 2;
    work.FitCurveType = 1;
    work.CharacteristicType = 1;
    work.RangeLow = 0;
    work.RangeHigh = 500;
    run();
    EXPECT_EQ(work.DataError, 0);
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_FALSE(LoadSplineBackup(work, tables, dialogs, backup));
    EXPECT_TRUE(dialogs.messages().empty());
}

// The first message is complete in itself; kind is only the beginning of the second, which goes on
// with the file name and the request for ENTER.
struct RefusedFileCase {
    const char* name;
    std::string bytes;  // empty with noFile: nothing at the name
    bool noFile;
    const char* first;
    const char* kind;
};

std::string fileWithCount(long double count, std::size_t records) {
    std::string bytes;
    for (std::size_t r = 0; r < records; ++r) {
        // Record 1 holds the interval count and the others just their own index, so a file can
        // have the right length and still be refused for its count.
        const ExtendedRecord rec = EncodeExtendedRecord(r == 1 ? count : 1.0L * r);
        bytes.append(reinterpret_cast<const char*>(rec.data()), rec.size());
    }
    return bytes;
}

class BackupRefused : public BackupFit, public ::testing::WithParamInterface<RefusedFileCase> {};

TEST_P(BackupRefused, OnePairOfMessagesAndTheTablesStay) {
    const RefusedFileCase& c = GetParam();
    const std::string name = c.noFile ? folder.file("missing/uschova.spl") : folder.write("uschova.spl", c.bytes);
    work.FitCurveType = kBackupSplineCurve;
    // Set to 1 so that the 0 expected below must come from the refused load. The interval count 3
    // is a mark in the same way.
    work.FileOk = 1;
    fillSentinels();
    tables.SplineIntervalCount = 3;
    EXPECT_FALSE(LoadSplineBackup(work, tables, dialogs, name));
    EXPECT_EQ(dialogs.messages(),
              (std::vector<std::string>{c.first, std::string(c.kind) + name + " stiskni ENTER"}));
    // A file with 104 good records also has to leave the tables alone, so the contents must be
    // read and checked completely before the first table entry changes.
    EXPECT_TRUE(tablesHoldSentinels());
    EXPECT_EQ(tables.SplineIntervalCount, 3);
    EXPECT_EQ(work.FileOk, 0);
    EXPECT_EQ(work.BackupFileOpen, 0);
    dialogs.clear();
    // The last argument silences the messages; the file is refused all the same.
    EXPECT_FALSE(LoadSplineBackup(work, tables, dialogs, name, false));
    EXPECT_TRUE(dialogs.messages().empty());
}

const RefusedFileCase kRefusedFiles[] = {
    {"MissingFolder", "", true, "Chyba pri otevirani souboru", "Chyba pri otevirani "},
    {"EmptyFile", "", false, "Chyba pri cteni souboru", "Chyba pri cteni "},
    {"OneRecordShort", fileWithCount(20, 104), false, "Chyba pri cteni souboru", "Chyba pri cteni "},
    {"CountNineteen", fileWithCount(19, 105), false, "Chyba pri cteni souboru", "Chyba pri cteni "},
};
INSTANTIATE_TEST_SUITE_P(Files, BackupRefused, ::testing::ValuesIn(kRefusedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Before the walk starts, the overflow message is the moment to take the file
// away; the walk's 900 reloads then fail and say so once.
struct VanishingCase {
    const char* name;
    bool truncate;  // else removed
    std::vector<std::string> messages;
};

class BackupVanishes : public BackupFit, public ::testing::WithParamInterface<VanishingCase> {};

TEST_P(BackupVanishes, WalkReportsTheFailedReloadOnceAndGoesOn) {
    const VanishingCase& c = GetParam();
    prepareLineFit(1e-40L, 0);  // slopes near 1e40: "Doslo k preteceni"
    // The callback runs while the fit is showing its message. By then the backup has been written,
    // so there is a file to cut or remove.
    dialogs.onDialog = [&](const ScriptedDialogs::Event& e) {
        if (e.text != kOverflowMessage) return;
        // 500 bytes leave 50 of the 105 records, so the file still opens and fails in the reading
        // instead.
        if (c.truncate)
            std::filesystem::resize_file(backup, 500);
        else
            std::filesystem::remove(backup);
    };
    run();
    EXPECT_EQ(dialogs.messages(),
              (std::vector<std::string>{kOverflowMessage, c.messages[0], c.messages[1] + backup + " stiskni ENTER"}));
    // The fit's result is already in the tables, so a failed reload clears FileOk but does not
    // make the fit a failure.
    EXPECT_EQ(work.DataError, 0);
    EXPECT_EQ(tables.SplineIntervalCount, kSplineIntervals);
    EXPECT_EQ(work.FileOk, 0);
}

const VanishingCase kVanishing[] = {
    {"Removed", false, {"Chyba pri otevirani souboru", "Chyba pri otevirani "}},
    {"Truncated", true, {"Chyba pri cteni souboru", "Chyba pri cteni "}},
};
INSTANTIATE_TEST_SUITE_P(Cases, BackupVanishes, ::testing::ValuesIn(kVanishing),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupFit, FailedWriteKeepsTheEarlierFileAndTheFitsOwnTables) {
    // Uses another line than the second fit, so the first knot tells the two splines apart: 0
    // here, 0.2 later.
    prepareLineFit(0.02L, 0);
    run();
    ASSERT_EQ(work.DataError, 0);
    const std::string earlier = bytesOf(backup);
    ASSERT_EQ(earlier.size(), 1050u);

    // The file size limit makes the write fail part way, as a full disk would.
    prepareLineFit(0.01L, 0.2L);
    dialogs.clear();
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write returns an error that the code can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. 100 bytes are well
    // below the 1050 the backup needs.
    limited.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Chyba pri zakladani souboru",
                                                            "Chyba pri zakladani " + backup + " stiskni ENTER"}));
    // The old contents must survive to the last byte, so a new backup may not be written straight
    // over the existing file.
    EXPECT_EQ(bytesOf(backup), earlier);
    EXPECT_EQ(work.DataError, 0);
    EXPECT_EQ(work.FileOk, 0);
    EXPECT_EQ(work.BackupFileOpen, 0);
    // The tables hold this fit's spline, not the older one of the file.
    EXPECT_EQ(tables.SplineKnots[0], 0.2L);
    EXPECT_LE(tables.Fit.SplineMaxDeviation, 1e-12L);
}

TEST_F(BackupFit, FileInTheWayOfTheFolderFailsTheCreationOnly) {
    // A regular file cannot serve as a folder, so nothing can be created under its name. The
    // messages are the same as for a write that breaks off part way.
    folder.write("blocker", "x");
    backup = folder.file("blocker/uschova.spl");
    prepareLineFit();
    run();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Chyba pri zakladani souboru",
                                                            "Chyba pri zakladani " + backup + " stiskni ENTER"}));
    EXPECT_EQ(work.DataError, 0);
    EXPECT_EQ(tables.SplineIntervalCount, kSplineIntervals);
}

}  // namespace
}  // namespace kr3::lin
