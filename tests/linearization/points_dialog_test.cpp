// The point-file load as the operator meets it: choose a file, see the points
// dialog, read the messages; and what the load leaves in the work area.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QWindow>

#include <optional>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "lin_fixtures.h"
#include "linearization/points_dialog.h"
#include "platform/number_text.h"
#include "support/program_fixture.h"
#include "support/scripted_dialogs.h"

namespace kr3::lin {
namespace {

using platform::ScriptedDialogs;
using test::TempFolder;

// The three old values match nothing the load table expects: no row holds a 999, the line {5, 6}
// or a count of 7. A new row must keep clear of them, or "left as it was" can no longer be told
// from "written with the same value".
constexpr long double kOld = 999;  // what an earlier load left in the tables
const LineInverse kOldLine{5, 6};
constexpr int kOldCount = 7;

// These texts are compared whole with what the dialogs recorded, so rewording a message in the
// program means changing it here too.
const char* const kBadValue = "Špatně zadaná hodnota k linearizaci.";
const char* const kTooMany = "Maximální počet bodů pro linearizaci je 100.";
const char* const kNoPoint = "Linearizační soubor neobsahuje žádný bod.";
const char* const kNoLine = "První a poslední požadovaná hodnota linearizačního souboru nesmí být stejné.";
// Unlike the limit of 100, which the load itself reports, this one appears only when OK is
// pressed: 22 points load without a message and are then refused.
const char* const kMax21 =
    "Maximální počet bodů pro linearizaci metodou proložení lineárními přímkami v zadaných bodech je 21.";

// LinesOfPoints(3) gives "1 10", "2 20" and "3 30". Measured is always a tenth of required, so
// from two points on the inverse line is C = 0.1, D = 0. A single point would be refused, because
// its first and last required values are the same.
std::string LinesOfPoints(int n) {
    std::ostringstream s;
    for (int i = 1; i <= n; ++i) s << i << ' ' << 10 * i << '\n';
    return s.str();
}

class PointsDialogTest : public ::testing::Test {
protected:
    // Runs before each test and is also called by hand for each row of LoadOutcomes, so it must
    // set everything again that a load changes in the work area. The tables are filled up to entry
    // 110 because the longest load writes entry 101 and the test then looks at entry 102.
    void SetUp() override {
        platform::SetDecimalSeparator('.');
        // The state an earlier good load left, so that "unchanged" shows.
        for (int i = 1; i <= 110; ++i) work.MeasuredValues[i] = work.RequiredValues[i] = kOld;
        work.PointCount = kOldCount;
        work.LoadedPointCount = kOldCount;
        work.FileLineInverse = kOldLine;
        work.FileOk = 1;
        openDialog.title = "Linearizační soubor";
        openDialog.filter = "*.txt|*.txt|*.*|*.*";
        openDialog.initialFolder = "C:\\velnor_kr3\\linearizace";
    }
    // The separator is set through a free function and outlives the fixture. Without the reset, a
    // test that ends with a comma would pass it on to the next one.
    void TearDown() override { platform::ResetDecimalSeparator(); }

    // The answer has to be queued before vyber_souboru, which asks for the file during the call.
    // An empty optional stands for a cancelled choice.
    void load(std::optional<std::string> path) {
        dialogs.answerFile(std::move(path));
        form.vyber_souboru();
    }
    // Rows that show this load's points: a load clears the grid before it
    // fills it, and a file that cannot be read leaves it alone.
    int filledRows() const {
        int rows = 0;
        // The bound is tested first, because item() returns null past the last row. Counting stops
        // at the first empty or marked cell, so 0 can mean a cleared grid as well as an untouched
        // one.
        while (rows < kGridRows && !form.StringGrid1->item(rows, 0)->text().isEmpty() &&
               form.StringGrid1->item(rows, 0)->text() != "left by the last row")
            ++rows;
        return rows;
    }

    // The form is given work, dialogs and the address of openDialog, so these are declared before
    // it and are destroyed after it.
    LinearizationWorkArea work;
    ScriptedDialogs dialogs;
    platform::FileDialogOptions openDialog;
    // The form is built while openDialog is still blank. It gets a pointer, so the title, filter
    // and folder that SetUp fills in later still reach the file dialog, and the chosen name can be
    // read back from the same object.
    TForm4 form{work, dialogs, nullptr, &openDialog};
    TempFolder folder;
};

// One file and the state expected after loading it. A file that cannot be opened changes neither
// tables, counts nor FileOk; one that fails during or after reading has already overwritten some
// of them, which is why the counts, the line and the table entries are given separately.
struct LoadRow {
    const char* name;
    std::string bytes;  // the file's content; see `special` for files that are not plain
    enum Special { Plain, Missing, Folder, Unreadable } special = Plain;
    std::vector<std::string> messages;
    int fileOk;
    int pointCount;
    int loadedCount;                         // kOldCount: left as it was
    std::optional<LineInverse> line;         // nothing: left as it was
    std::vector<LinearizationPoint> points;  // the first points, in order
    int replaced;                            // entries 1..replaced hold this file's points
    // True also for too many points, where FileOk is 0 but the dialog still opens; the other
    // refusals keep it closed.
    bool shown;
    // Differs from replaced when there are too many points: 101 entries are stored but 100 rows
    // are filled.
    int gridRows;
};

TEST_F(PointsDialogTest, LoadOutcomes) {
    const std::string hundred = LinesOfPoints(100);
    const std::string longTail(10 * 1024 * 1024, 'x');
    const std::string longNumber(10 * 1024 * 1024, '1');
    // "0." with 61 zeros and a 5 makes 64 characters, the longest number accepted, with the value
    // 5e-62. Putting a 1 in front makes the 65 that are refused.
    const std::string number64 = "0." + std::string(61, '0') + "5";  // 64 characters
    const LineInverse hundredLine{0.1L, 0};
    // The line is measured = C * required + D through the first and last point: (0.1, 0) and (0.3,
    // 100) give C = 0.2 / 100 = 0.002 and D = 0.1. A point takes two numbers even across a line
    // end and drops the rest of that line, so "0.1", "0.2 50" becomes the point (0.1, 0.2). The
    // garbage row states its length because its first byte is zero and would otherwise end the
    // string.
    const std::vector<LoadRow> rows = {
        {"three lines", "0.1 0\n0.2 50\n0.3 100\n", LoadRow::Plain, {}, 1, 3, 3, LineInverse{0.002L, 0.1L},
         {{0.1L, 0}, {0.2L, 50}, {0.3L, 100}}, 3, true, 3},
        {"CR LF and no end", "0.1 0\r\n0.2 50\r\n0.3 100", LoadRow::Plain, {}, 1, 3, 3, LineInverse{0.002L, 0.1L},
         {{0.1L, 0}, {0.2L, 50}, {0.3L, 100}}, 3, true, 3},
        {"commas on line 1", "0,1 0\n0,2 50\n0,3 100\n", LoadRow::Plain, {kBadValue}, 0, 1, kOldCount, {}, {}, 0,
         false, 0},
        {"bad value on line 3", "1 2\n3 4\n5 x\n", LoadRow::Plain, {kBadValue}, 0, 3, kOldCount, {},
         {{1, 2}, {3, 4}}, 2, false, 2},
        {"100 points", hundred, LoadRow::Plain, {}, 1, 100, 100, hundredLine, {{1, 10}, {2, 20}}, 100, true, 100},
        {"101 points", hundred + "101 1010\n", LoadRow::Plain, {kTooMany}, 0, 101, kOldCount, {},
         {{1, 10}, {2, 20}}, 101, true, 100},
        {"empty line after 100", hundred + "\n", LoadRow::Plain, {kTooMany}, 0, 101, kOldCount, {}, {}, 101, true,
         100},
        {"empty line at the end", "1 10\n2 20\n\n", LoadRow::Plain, {}, 1, 3, 3, LineInverse{0.1L, 0},
         {{1, 10}, {2, 20}, {0, 0}}, 3, true, 3},
        {"text after the numbers", "0.4 150 word\n0.5 200 more text\n", LoadRow::Plain, {}, 1, 2, 2,
         LineInverse{0.002L, 0.1L}, {{0.4L, 150}, {0.5L, 200}}, 2, true, 2},
        {"one number on a line", "0.1\n0.2 50\n0.3 100\n", LoadRow::Plain, {}, 1, 2, 2,
         LineInverse{0.2L / 99.8L, 0.1L - 0.2L / 99.8L * 0.2L}, {{0.1L, 0.2L}, {0.3L, 100}}, 2, true, 2},
        {"number at the end of the file", "1 2\n3", LoadRow::Plain, {}, 1, 2, 2, LineInverse{-1, 3},
         {{1, 2}, {3, 0}}, 2, true, 2},
        {"signs and exponents", "-1.5E-3 +2.5e2\n.5 7.\n", LoadRow::Plain, {}, 1, 2, 2,
         LineInverse{0.5015L / -243, -0.0015L - 0.5015L / -243 * 250}, {{-0.0015L, 250}, {0.5L, 7}}, 2, true, 2},
        {"64-character number", number64 + " 1\n2 3\n", LoadRow::Plain, {}, 1, 2, 2, LineInverse{1, -1},
         {{5e-62L, 1}, {2, 3}}, 2, true, 2},
        {"65-character number", "1" + number64 + " 1\n", LoadRow::Plain, {kBadValue}, 0, 1, kOldCount, {}, {}, 0,
         false, 0},
        {"empty file", "", LoadRow::Plain, {kNoPoint}, 0, 0, kOldCount, {}, {}, 0, false, 0},
        {"one blank", " ", LoadRow::Plain, {kNoLine}, 0, 1, kOldCount, {}, {{0, 0}}, 1, false, 1},
        {"first and last required equal", "1 5\n2 7\n3 5\n", LoadRow::Plain, {kNoLine}, 0, 3, kOldCount, {},
         {{1, 5}, {2, 7}, {3, 5}}, 3, false, 3},
        {"binary garbage", std::string("\x00\x01\xfe\xff\x7f\x1a 1\n\x80\x81", 11), LoadRow::Plain, {kBadValue},
         0, 1, kOldCount, {}, {}, 0, false, 0},
        {"10 MB after the numbers", "1 2 " + longTail + "\n3 4\n", LoadRow::Plain, {}, 1, 2, 2, LineInverse{1, -1},
         {{1, 2}, {3, 4}}, 2, true, 2},
        {"10 MB number", longNumber + " 2\n", LoadRow::Plain, {kBadValue}, 0, 1, kOldCount, {}, {}, 0, false, 0},
        {"missing file", "", LoadRow::Missing, {"Chyba c. 2"}, 1, kOldCount, kOldCount, {}, {}, 0, false, 0},
        {"folder", "", LoadRow::Folder, {"Chyba c. 21"}, 1, kOldCount, kOldCount, {}, {}, 0, false, 0},
        {"no permission", "1 2\n", LoadRow::Unreadable, {"Chyba c. 13"}, 1, kOldCount, kOldCount, {}, {}, 0, false,
         0},
    };
    for (const LoadRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.special == LoadRow::Unreadable && ::geteuid() == 0) continue;  // root reads every file
        // The framework calls these once per test, so each row restores the starting state itself;
        // otherwise a row would be judged against what the one before it left.
        TearDown();
        SetUp();
        form.hide();
        // The marker in column 0 shows whether a load touched the grid: clearing removes it, a
        // file that could not be opened leaves it.
        for (int r = 0; r < kGridRows; ++r) form.StringGrid1->item(r, 0)->setText("left by the last row");
        dialogs.clear();

        // The row's index makes the name unique, so the missing file is really missing and no row
        // meets the folder or the locked file of another.
        std::string path = folder.file(std::string("points-") + std::to_string(&row - rows.data()) + ".txt");
        if (row.special == LoadRow::Folder) {
            std::filesystem::create_directory(path);
        } else if (row.special != LoadRow::Missing) {
            // write() puts the folder in front of the name itself, so the folder's path and the
            // slash after it are cut off first.
            folder.write(path.substr(folder.path().string().size() + 1), row.bytes);
            if (row.special == LoadRow::Unreadable) std::filesystem::permissions(path, std::filesystem::perms::none);
        }
        load(path);

        EXPECT_EQ(dialogs.messages(), row.messages);
        EXPECT_EQ(work.FileOk, row.fileOk);
        EXPECT_EQ(work.PointCount, row.pointCount);
        EXPECT_EQ(work.LoadedPointCount, row.loadedCount);
        EXPECT_EQ(work.LinearizationFile, path);
        EXPECT_EQ(openDialog.fileName, path);
        // Rows without a line expect the old {5, 6}, which proves that a refused file does not
        // change the line in use.
        const LineInverse expectedLine = row.line.value_or(kOldLine);
        EXPECT_NEAR(static_cast<double>(work.FileLineInverse.C), static_cast<double>(expectedLine.C), 1e-15);
        EXPECT_NEAR(static_cast<double>(work.FileLineInverse.D), static_cast<double>(expectedLine.D), 1e-13);
        for (std::size_t i = 0; i < row.points.size(); ++i) {
            // The tables count from 1 and the row's points from 0, so points[0] is compared with
            // entry 1. The comparison is exact, hence the L suffix on fractions such as 0.1L.
            EXPECT_EQ(work.MeasuredValues[i + 1], row.points[i].measured) << "point " << i + 1;
            EXPECT_EQ(work.RequiredValues[i + 1], row.points[i].required) << "point " << i + 1;
        }
        // With nothing replaced this looks at entry 1, so even the first entry must still be 999.
        EXPECT_EQ(work.MeasuredValues[row.replaced + 1], kOld) << "the entry after the last point read";
        if (row.replaced > 0) {
            EXPECT_NE(work.MeasuredValues[row.replaced], kOld);
        }
        EXPECT_EQ(form.isVisible(), row.shown);
        EXPECT_EQ(filledRows(), row.gridRows);
        if (row.special != LoadRow::Plain) {
            // filledRows() is 0 for a cleared grid too; only the marker proves that the grid was
            // left alone.
            EXPECT_EQ(form.StringGrid1->item(0, 0)->text(), "left by the last row");
        }
    }
}

TEST_F(PointsDialogTest, CancelledChoiceChangesNothing) {
    for (int fileOk : {0, 1}) {
        work.FileOk = fileOk;
        load(std::nullopt);
        EXPECT_EQ(work.FileOk, fileOk);
        EXPECT_EQ(work.PointCount, kOldCount);
        EXPECT_EQ(work.MeasuredValues[1], kOld);
        EXPECT_TRUE(openDialog.fileName.empty());
        EXPECT_FALSE(form.isVisible());
    }
    // One event for each of the two passes: a cancelled choice opens the file dialog and brings up
    // nothing after it.
    ASSERT_EQ(dialogs.events().size(), 2u);
    EXPECT_EQ(dialogs.events()[0].kind, ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(dialogs.events()[0].options.title, "Linearizační soubor");
    EXPECT_EQ(dialogs.events()[0].options.filter, "*.txt|*.txt|*.*|*.*");
    EXPECT_EQ(dialogs.events()[0].options.initialFolder, "C:\\velnor_kr3\\linearizace");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(PointsDialogTest, GridShowsPointsWithTheLocaleSeparator) {
    for (char separator : {'.', ','}) {
        platform::SetDecimalSeparator(separator);
        // The file keeps its decimal points in both passes, and both load: the separator affects
        // what the grid shows, not how the file is read.
        load(folder.write("p.txt", "0.1 0\n-2.5E-7 1234567890123\n"));
        const QString sep(QChar::fromLatin1(separator));
        EXPECT_EQ(form.StringGrid1->item(0, 0)->text(), "0" + sep + "1");
        EXPECT_EQ(form.StringGrid1->item(0, 1)->text(), "0");
        EXPECT_EQ(form.StringGrid1->item(1, 0)->text(), "-2" + sep + "5E-7");
        EXPECT_EQ(form.StringGrid1->item(1, 1)->text(), "1" + sep + "23456789E12");
        EXPECT_EQ(form.StringGrid1->horizontalHeaderItem(0)->text(), "Naměřená vstupní hodnota");
        EXPECT_EQ(form.StringGrid1->horizontalHeaderItem(1)->text(), "Požadovaná hodnota po linearizaci");
        EXPECT_EQ(form.StringGrid1->currentRow(), 98);  // the grid's row 99
        EXPECT_EQ(form.StringGrid1->currentColumn(), 1);
    }
}

TEST_F(PointsDialogTest, LayoutFollowsTheDialogSize) {
    const PointsDialogLayout l = ComputePointsDialogLayout(716, 559);
    EXPECT_EQ(l.grid.left, 119);
    EXPECT_EQ(l.grid.width, 476);
    EXPECT_EQ(l.grid.height, 372);
    EXPECT_EQ(l.headingHeight, 24);
    EXPECT_EQ(l.rowHeight, 18);
    EXPECT_EQ(l.ok, (Rect{179, 475, 143, 46}));
    EXPECT_EQ(l.jiny, (Rect{394, 475, 143, 46}));
    EXPECT_EQ(l.pstupLeft, 447);
    EXPECT_EQ(l.pstupTop, 400);
    EXPECT_EQ(l.stupLeft, 501);
    EXPECT_EQ(l.stupTop, 428);
    EXPECT_EQ(l.zpusLeft, 125);
    EXPECT_EQ(l.zpusTop, 394);
    EXPECT_EQ(l.zpusHeight, 69);

    EXPECT_EQ(form.windowTitle(), "Hodnoty linearizačního souboru");
    EXPECT_FALSE(form.isModal());
    form.resize(900, 600);
    load(folder.write("p.txt", "1 2\n3 4\n"));
    // The numbers above fix the layout function for one size; here the widgets are compared with
    // the same function at another size, which shows that the form applies it.
    const PointsDialogLayout big = ComputePointsDialogLayout(900, 600);
    EXPECT_EQ(form.StringGrid1->x(), big.grid.left);
    EXPECT_EQ(form.StringGrid1->width(), big.grid.width);
    EXPECT_EQ(form.StringGrid1->height(), big.grid.height);
    EXPECT_EQ(form.StringGrid1->rowHeight(99), big.rowHeight);
    EXPECT_EQ(form.StringGrid1->horizontalHeader()->height(), big.headingHeight);
    EXPECT_EQ(form.Jiny->geometry(), QRect(big.jiny.left, big.jiny.top, big.jiny.width, big.jiny.height));
}

// The grid's current cell is one of its last rows, yet the operator must see
// the loaded points from the first row on, with no column pushed aside by the
// vertical scroll bar; and neither the show nor its first layout may take the
// view back to the current cell.
struct ViewRow {
    const char* name;
    std::string bytes;
    bool scrolledAway;  // the operator scrolled to the end and right before the load
};

TEST_F(PointsDialogTest, LoadedPointsAreInViewFromTheFirstRow) {
    const std::vector<ViewRow> rows = {
        {"four points, first show", "0.1 0\n0.2 50\n0.3 100\n0.4 150\n", false},
        {"100 points", LinesOfPoints(100), false},
        {"another file after scrolling away", "0.1 0\n0.2 50\n0.3 100\n0.4 150\n", true},
    };
    QTableWidget& grid = *form.StringGrid1;
    for (const ViewRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.scrolledAway) {
            // This relies on the form still being shown from the row before, since the scroll bars
            // get their range from a grid that has been laid out.
            grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
            grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        }
        load(folder.write("view.txt", row.bytes));
        ASSERT_TRUE(form.isVisible());
        // Settled once the window is on screen and the grid has made room for its scroll bar.
        for (int pass = 0; pass < 1000 && !(form.windowHandle() && form.windowHandle()->isExposed() &&
                                            grid.verticalScrollBar()->isVisible());
             ++pass)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        kr3::test::ProcessEvents();
        // The wait gives up after 1000 passes. Stopping here keeps the checks below from measuring
        // a grid that has not settled.
        ASSERT_TRUE(grid.verticalScrollBar()->isVisible());

        // The viewport leaves out the headers and scroll bars, and visualItemRect uses the
        // viewport's coordinates, so the two rectangles can be compared directly.
        const QRect visible = grid.viewport()->rect();
        for (int column : {0, 1}) {
            const QRect cell = grid.visualItemRect(grid.item(0, column));
            EXPECT_TRUE(visible.contains(cell))
                << "column " << column << ": cell " << cell.x() << ',' << cell.y() << ' ' << cell.width() << 'x'
                << cell.height() << ", visible " << visible.width() << 'x' << visible.height();
        }
        EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
        EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
        EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);  // nothing to scroll sideways
        const int columns = grid.columnWidth(0) + grid.columnWidth(1);
        EXPECT_LE(columns, visible.width());
        // The one pixel allows for an odd width shared by two whole-pixel columns: 475 would give
        // 237 + 237 = 474.
        EXPECT_GE(columns, visible.width() - 1);  // both share all of it
        EXPECT_EQ(grid.currentRow(), 98);
        EXPECT_EQ(grid.currentColumn(), 1);
    }
}

TEST_F(PointsDialogTest, HiddenMethodChoiceStaysOnStraightSegments) {
    EXPECT_EQ(form.Zpus_lin->itemIndex(), 1);
    load(folder.write("p.txt", LinesOfPoints(3)));
    for (QWidget* w : std::initializer_list<QWidget*>{form.Zpus_lin, form.stup_p, form.pstup}) {
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_EQ(form.stup_p->currentText(), "3");  // the degree never exceeds the points loaded
    for (const char* name : {"StringGrid1", "OK", "Jiny", "stup_p", "pstup", "Zpus_lin"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
}

// Method 1 refuses more than 21 points and accepts 2; method 0 needs at least 3. The rows sit on
// both sides of each limit.
struct OkRow {
    int method;
    int points;
    std::vector<std::string> messages;
    bool closes;
};

TEST_F(PointsDialogTest, OkChecksThePointCount) {
    const std::vector<OkRow> rows = {
        {1, 22, {kMax21}, false},
        {1, 21, {}, true},
        {1, 2, {}, true},
        {0, 2, {"Minimální počet bodů pro linearizaci je 3."}, false},
        {0, 3, {}, true},
    };
    for (const OkRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "method " << row.method << ", " << row.points << " points");
        form.Zpus_lin->setItemIndex(row.method);
        load(folder.write("p.txt", LinesOfPoints(row.points)));
        ASSERT_TRUE(form.isVisible());
        // Drops what the load recorded, so that only messages caused by OK are compared.
        dialogs.clear();
        form.OK->click();
        EXPECT_EQ(dialogs.messages(), row.messages);
        EXPECT_EQ(form.isVisible(), !row.closes);
        if (row.closes) {
            // The degree is 6 or the number of points if that is smaller: 21 points give 6, 2
            // points give 2.
            EXPECT_EQ(work.SelectedDegree, std::min(6, row.points));
        }
        // A refused OK leaves the form open. Hiding it makes the visibility check of the next row
        // depend on that row's own load.
        form.hide();
    }
}

TEST_F(PointsDialogTest, DegreeEntry) {
    form.Zpus_lin->setItemIndex(0);
    load(folder.write("p.txt", LinesOfPoints(5)));
    dialogs.clear();
    form.stup_p->setCurrentText("x");
    // The handler is called by hand after each text. Exactly two messages are expected, so setting
    // the text must not add one of its own.
    form.stup_pChange();
    form.stup_p->setCurrentText("7");
    form.stup_pChange();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Špatně zadaný stupeň polynomu.",
                                                            "Stupeň linearizačního polynomu nesmí být větší než počet bodů."}));
    // Five points were loaded, so 7 is too high and the text is put back to 5, while
    // SelectedDegree still holds the 7 that was read before the correction.
    EXPECT_EQ(form.stup_p->currentText(), "5");
    EXPECT_EQ(work.SelectedDegree, 7);  // takes the corrected text at its next reading
    dialogs.clear();
    form.stup_p->setCurrentText("");
    form.OK->click();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Stupeň polynomu musí být 2 až 8."}));
    // This message does not hold the dialog open, whereas the point-count messages do.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PointsDialogTest, AnotherFileReplacesTheShownOne) {
    load(folder.write("a.txt", LinesOfPoints(3)));
    ASSERT_TRUE(form.isVisible());
    // Starts as true so that the check below fails if the file dialog never opens and the callback
    // never runs.
    bool shownWhileChoosing = true;
    dialogs.onDialog = [&](const ScriptedDialogs::Event& e) {
        if (e.kind == ScriptedDialogs::Kind::OpenFile) shownWhileChoosing = form.isVisible();
    };
    dialogs.answerFile(folder.write("b.txt", "7 70\n8 90\n"));
    form.Jiny->click();
    EXPECT_FALSE(shownWhileChoosing);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(work.LoadedPointCount, 2);
    EXPECT_EQ(form.StringGrid1->item(0, 0)->text(), "7");
    // The first file filled this row with its third point; the second file has only two, so an old
    // value here would mean the grid was not cleared.
    EXPECT_TRUE(form.StringGrid1->item(2, 0)->text().isEmpty());
}

}  // namespace
}  // namespace kr3::lin
