// The entry checks of "Konfigurace" on the real main window, each run in a "."
// and in a "," locale. The operator types into a field and leaves it by moving
// the focus (Tab), as at the desk; every message takes the focus away into a
// window of its own and gives it back when it closes, as a modal box does, so
// a handler that re-ran from its own message would show it twice.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "configuration_console/main_window.h"
#include "linearization/points_dialog.h"
#include "platform/number_text.h"
#include "support/program_fixture.h"
#include "support/scripted_serial_port.h"

namespace kr3::test {
namespace {

using Messages = std::vector<std::string>;
using Kind = platform::ScriptedDialogs::Kind;

class EntryChecks : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override {
        platform::SetDecimalSeparator(GetParam());
        ASSERT_TRUE(dir.isValid());
        app.start(port);
        ASSERT_TRUE(app.showMainWindow());
        boxes.emplace(app);
    }
    void TearDown() override {
        boxes.reset();
        platform::ResetDecimalSeparator();
    }

    console::TForm1& w() { return app.form1(); }
    char sep() const { return GetParam(); }
    // `pattern` with every "~" replaced by the locale's separator.
    QString local(std::string pattern) const {
        for (char& c : pattern)
            if (c == '~') c = sep();
        return QString::fromStdString(pattern);
    }


    // The operator clicks into `field`, replaces its text by typing `text`
    // and presses Tab.
    void typeAndLeave(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(ClickInto(field)) << field->objectName().toStdString();
        field->selectAll();
        if (text.isEmpty()) key(field, Qt::Key_Backspace);
        for (const QChar c : text) key(field, Qt::Key_unknown, QString(c));
        PressTab();
    }
    void typeAndLeave(QComboBox* combo, const QString& text) {
        ASSERT_TRUE(ClickInto(combo));
        combo->lineEdit()->selectAll();
        if (text.isEmpty()) key(combo, Qt::Key_Backspace);
        for (const QChar c : text) key(combo, Qt::Key_unknown, QString(c));
        PressTab();
    }
    // Keys typed into the linearization choice, which decides at each key.
    void typeChoice(const QString& keys, bool replaceAll = true) {
        ASSERT_TRUE(ClickInto(w().Konf.Linearizace));
        if (replaceAll) w().Konf.Linearizace->lineEdit()->selectAll();
        else w().Konf.Linearizace->lineEdit()->end(false);
        for (const QChar c : keys) key(w().Konf.Linearizace, Qt::Key_unknown, QString(c));
        ProcessEvents();
    }
    void deleteChoice() {
        ASSERT_TRUE(ClickInto(w().Konf.Linearizace));
        w().Konf.Linearizace->lineEdit()->selectAll();
        key(w().Konf.Linearizace, Qt::Key_Backspace);
        ProcessEvents();
    }
    static void key(QWidget* target, int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &release);
    }

    std::string pointFile(const char* name, const char* content) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path.toStdString();
    }
    // Chooses "ze souboru" by its first letter and picks `path` in the file
    // dialog (nothing: the operator cancels).
    void chooseFromFile(std::optional<std::string> path) {
        app.dialogs.answerFile(std::move(path));
        typeChoice(QStringLiteral("z"));
    }
    // The operator confirms the points dialog and is back in the main window.
    void confirmPoints() {
        ASSERT_TRUE(app.form4().isVisible());
        app.form4().OK->click();
        ProcessEvents();
        ASSERT_FALSE(app.form4().isVisible());
        if (QApplication::activeWindow() != &w()) {
            ASSERT_TRUE(app.showMainWindow());
        }
    }

    Messages messages() const { return app.dialogs.messages(); }
    QWidget* focus() const { return QApplication::focusWidget(); }

    QTemporaryDir dir;
    ScriptedSerialPort port;
    ProgramFixture app;
    // Each message box takes the focus while it shows, as a real one does.
    std::optional<ModalBoxStandIn> boxes;
};

std::string SeparatorName(const ::testing::TestParamInfo<char>& info) {
    return info.param == '.' ? "DotLocale" : "CommaLocale";
}

// --- Range start and end ---

TEST_P(EntryChecks, RangeFieldsOnLeaving) {
    using Field = QLineEdit* console::ConfigurationTab::*;
    const Field start = &console::ConfigurationTab::Pocatek;
    const Field end = &console::ConfigurationTab::Konec;
    struct Row {
        const char* name;
        Field field;
        const char* typed;
        const char* other;  // the other range field's text, set as a read sets it
        long double startBefore, endBefore;
        const char* shown;  // the field's text afterwards; "~" is the locale's separator
        Messages messages;
        long double startAfter, endAfter;
    };
    const std::string startInterval = "Dolní hodnota rozsahu musí být v intervalu -0.500 až 1.000 V";
    const std::string endInterval = "Horní hodnota rozsahu musí být v intervalu -0.500 až 1.000 V";
    const std::string span = "Povolené minimální rozpětí je 0.003 V";
    const std::vector<Row> rows{
        {"comma typed", start, "0,25", "", 0, 0, "0~25", {}, 0.25L, 0},
        {"dot typed", start, "0.25", "", 0, 0, "0~25", {}, 0.25L, 0},
        {"end with both separators", end, "0,5", "0~1", 0.1L, 0, "0~5", {}, 0.1L, 0.5L},
        {"abc keeps the number", start, "abc", "", 0.2L, 0, "abc", {"Špatně zadaná dolní mez."}, 0.2L, 0},
        {"abc in the end", end, "abc", "", 0, 0.3L, "abc", {"Špatně zadaná horní mez"}, 0, 0.3L},
        {"below the input", start, "-0.6", "", 0, 0, "-0~6", {startInterval}, -0.6L, 0},
        {"lower end allowed", start, "-0.5", "", 0, 0, "-0~5", {}, -0.5L, 0},
        {"upper end allowed", end, "1.0", "", 0, 0, "1~0", {}, 0, 1.0L},
        {"above the input", end, "1.0001", "", 0, 0, "1~0001", {endInterval}, 0, 1.0001L},
        {"end alone: interval, no span", end, "1.5", "", 0, 0, "1~5", {endInterval}, 0, 1.5L},
        {"end alone, tiny span never tested", end, "0.0001", "", 0, 0, "0~0001", {}, 0, 0.0001L},
        {"span too small", end, "0.1025", "0~1", 0.1L, 0, "0~1025", {span}, 0.1L, 0.1025L},
        {"span of exactly the minimum", end, "0.103", "0~1", 0.1L, 0, "0~103", {}, 0.1L, 0.103L},
        {"wide span", start, "0.1", "0~5", 0, 0.5L, "0~1", {}, 0.1L, 0.5L},
        {"three messages in a row", start, "abc", "-0~599", -0.6L, -0.599L, "abc",
         {"Špatně zadaná dolní mez.", startInterval, span}, -0.6L, -0.599L},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        console::TForm1& f = w();
        QLineEdit* field = f.Konf.*row.field;
        QLineEdit* other = row.field == start ? f.Konf.Konec : f.Konf.Pocatek;
        QWidget* next = row.field == start ? static_cast<QWidget*>(f.Konf.Konec) : f.Konf.Tlumeni;
        // Out of both fields before their texts are set: an empty field's
        // exit checks nothing.
        field->clear();
        other->clear();
        ASSERT_TRUE(ClickInto(f.Konf.Precist));
        other->setText(local(row.other));
        f.Config.RangeStart = row.startBefore;
        f.Config.RangeEnd = row.endBefore;
        app.dialogs.clear();

        typeAndLeave(field, QString::fromLatin1(row.typed));

        EXPECT_EQ(field->text(), local(row.shown));
        EXPECT_EQ(messages(), row.messages);
        EXPECT_EQ(f.Config.RangeStart, row.startAfter);
        EXPECT_EQ(f.Config.RangeEnd, row.endAfter);
        EXPECT_EQ(focus(), row.messages.empty() ? next : field) << "a refusal puts the focus back";
        EXPECT_EQ(f.Entry.RangeUnitText, "V");
        EXPECT_EQ(f.Entry.DotDecimalLocale, sep() == '.' ? 1 : 0);
    }
}

// "linearizováno" over a sensor characteristic, as a read leaves it: the range
// is in °C and held to the sensor's limits, its messages in °C; a curve with
// no limits keeps the input's volts.
TEST_P(EntryChecks, LinearizedSensorRangeInCelsius) {
    struct Row {
        const char* name;
        uint8_t characteristic;
        const char* start;
        const char* typedEnd;
        Messages messages;
        const char* unit;
    };
    const std::vector<Row> rows{
        {"K 0 … 500", 1, "0", "500", {}, "°C"},
        {"K 0 … 1500", 1, "0", "1500", {"Horní hodnota rozsahu musí být v intervalu -200.000 až 1370.000 °C"}, "°C"},
        {"K up to its limit", 1, "-200", "1370", {}, "°C"},
        {"Pt100 0 … 900", 9, "0", "900", {"Horní hodnota rozsahu musí být v intervalu -200.000 až 850.000 °C"}, "°C"},
        {"span in °C", 1, "100", "100.002", {"Povolené minimální rozpětí je 0.003 °C"}, "°C"},
        {"identity: volts", 16, "0", "500", {"Horní hodnota rozsahu musí být v intervalu -0.500 až 1.000 V"}, "V"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        console::TForm1& f = w();
        f.Konf.Konec->clear();
        ASSERT_TRUE(ClickInto(f.Konf.Precist));
        f.Konf.Linearizace->setEditText(QStringLiteral("linearizováno"));
        f.workArea().CharacteristicType = row.characteristic;
        f.Konf.Pocatek->setText(QString::fromLatin1(row.start));
        f.Config.RangeStart = platform::StrToFloat(row.start);
        app.dialogs.clear();

        typeAndLeave(f.Konf.Konec, QString::fromLatin1(row.typedEnd));

        EXPECT_EQ(messages(), row.messages);
        EXPECT_EQ(focus(), row.messages.empty() ? static_cast<QWidget*>(f.Konf.Tlumeni) : f.Konf.Konec);
        EXPECT_EQ(f.Entry.RangeUnitText, row.unit);
    }
}

// Leaving the field runs its check every time, edited or not; the next exit
// from the field the focus was put back into runs it again.
TEST_P(EntryChecks, LeavingUneditedChecksAgain) {
    typeAndLeave(w().Konf.Pocatek, QStringLiteral("-0.6"));
    ASSERT_EQ(focus(), w().Konf.Pocatek);
    PressTab();
    ASSERT_EQ(focus(), w().Konf.Pocatek);
    EXPECT_FALSE(ClickInto(w().Konf.Tlumeni)) << "a click into another field leaves it too";
    EXPECT_EQ(messages().size(), 3u);
    EXPECT_EQ(focus(), w().Konf.Pocatek);

    typeAndLeave(w().Konf.Pocatek, QStringLiteral("0.2"));
    EXPECT_EQ(messages().size(), 3u);
    EXPECT_EQ(focus(), w().Konf.Konec);
}

// Choosing another tab leaves the field too. Its check runs once, after the
// switch; a refusal brings the field's page back, so that the operator sees
// the message's field and the next key does not go into a hidden one.
TEST_P(EntryChecks, LeavingByChoosingAnotherTab) {
    const auto clickTab = [this] {
        QTabBar* bar = w().PageControl1->tabBar();
        const QPoint at = bar->tabRect(1).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QApplication::sendEvent(bar, &release);
    };
    const auto ctrlTab = [this] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QApplication::sendEvent(w().Konf.Pocatek, &press);
    };
    struct Row {
        const char* name;
        std::function<void()> chooseTab;
        const char* typed;
        Messages messages;
    };
    const std::vector<Row> rows{
        {"click, refused", clickTab, "abc", {"Špatně zadaná dolní mez."}},
        {"Ctrl+Tab, refused", ctrlTab, "-0.6", {"Dolní hodnota rozsahu musí být v intervalu -0.500 až 1.000 V"}},
        {"click, accepted", clickTab, "0.2", {}},
        {"Ctrl+Tab, accepted", ctrlTab, "0.2", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        w().PageControl1->setCurrentIndex(0);
        ASSERT_TRUE(ClickInto(w().Konf.Pocatek));
        w().Konf.Pocatek->setText(local(row.typed));
        app.dialogs.clear();

        row.chooseTab();
        ProcessEvents();

        EXPECT_EQ(messages(), row.messages) << "shown once";
        const bool refused = !row.messages.empty();
        EXPECT_EQ(w().PageControl1->currentIndex(), refused ? 0 : 1);
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(focus()->isVisible()) << "the focus is in a field the operator can see";
        EXPECT_EQ(focus() == w().Konf.Pocatek, refused);
    }
}

// A locale whose separator is some third character takes no number at all:
// the program falls back to "." and the fields go on working.
TEST_P(EntryChecks, ThirdSeparatorFallsBackToDot) {
    platform::SetDecimalSeparator(';');
    typeAndLeave(w().Konf.Pocatek, QStringLiteral("0,25"));
    EXPECT_EQ(w().Konf.Pocatek->text(), "0.25");
    EXPECT_EQ(w().Config.RangeStart, 0.25L);
    EXPECT_EQ(w().Entry.DotDecimalLocale, 1);
    typeAndLeave(w().Konf.Tlumeni, QStringLiteral("2;5"));
    EXPECT_EQ(messages(), (Messages{"špatně zadaná časová konstanta tlumení",
                                    "Povolená mez pro konstantu tlumení je 0.1 až 100 s"}))
        << "the old separator is no separator any more";
    typeAndLeave(w().Konf.Tlumeni, QStringLiteral("2,5"));
    EXPECT_EQ(w().Config.DampingTime, 2.5L);
    EXPECT_EQ(platform::DecimalSeparator(), '.');
}

// --- Linearization choice ---

TEST_P(EntryChecks, LinearizationChoiceDecidedByTheFirstKey) {
    struct Row {
        const char* name;
        const char* before;  // text set from code
        const char* keys;    // typed; empty: the whole text is deleted
        bool replaceAll;
        const char* text;
        const char* label4;
        Messages messages;
    };
    const char* const start = "Měřicí rozsah";
    const char* const output = "Měřicí rozsah výstupu";
    const std::string refused = "špatně zadaný způsob linearizace";
    const std::vector<Row> rows{
        {"l", "", "l", true, "linearizováno", output, {}},
        {"N", "", "N", true, "nelinearizováno", output, {}},
        {"typed on after the choice", "nelinearizováno", "xy", false, "nelinearizováno", output, {}},
        {"x refused", "", "x", true, "", start, {refused}},
        {"x after a choice", "linearizováno", "x", true, "", start, {refused}},
        {"whole text deleted", "nelinearizováno", "", true, "", start, {refused}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        w().Konf.Label4->setText(QString::fromUtf8(start));
        w().Konf.Linearizace->setEditText(QString::fromUtf8(row.before));
        app.dialogs.clear();
        if (*row.keys) typeChoice(QString::fromUtf8(row.keys), row.replaceAll);
        else deleteChoice();
        EXPECT_EQ(w().Konf.Linearizace->currentText(), QString::fromUtf8(row.text));
        EXPECT_EQ(w().Konf.Label4->text(), QString::fromUtf8(row.label4));
        EXPECT_EQ(messages(), row.messages);
        EXPECT_EQ(w().Konf.Linearizace->count(), 2) << "the list stays";
        EXPECT_EQ(w().Entry.LinearizationFileChosen, 0);
        EXPECT_EQ(w().Konf.Label8->text(), "V");
    }
}

// "Z" at start and the file dialog cancelled: no file, so the choice goes and
// the list with it; the first letter still decides afterwards.
TEST_P(EntryChecks, CancelledFileChoiceEmptiesTheComboBox) {
    chooseFromFile(std::nullopt);
    ASSERT_EQ(app.dialogs.events().size(), 1u);
    const auto& chosen = app.dialogs.events().front();
    EXPECT_EQ(chosen.kind, Kind::OpenFile);
    EXPECT_EQ(chosen.options.title, "Linearizační soubor");
    EXPECT_EQ(chosen.options.filter, "*.txt|*.txt|*.*|*.*");
    EXPECT_EQ(chosen.options.initialFolder, w().OpenDialog1.initialFolder);
    EXPECT_FALSE(chosen.options.initialFolder.empty());

    EXPECT_EQ(w().Konf.Linearizace->currentText(), "");
    EXPECT_EQ(w().Konf.Linearizace->count(), 0);
    EXPECT_EQ(w().Konf.Label4->text(), QStringLiteral("Měřicí rozsah po linearizaci"));
    EXPECT_EQ(w().Konf.Label8->text(), "");
    EXPECT_EQ(w().Konf.Label9->text(), "");
    EXPECT_EQ(w().Entry.LinearizationFileChosen, 1);
    EXPECT_EQ(w().OpenDialog1.fileName, "");
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(app.form4().isVisible());

    typeChoice(QStringLiteral("n"));
    EXPECT_EQ(w().Konf.Linearizace->currentText(), QStringLiteral("nelinearizováno"));
    EXPECT_EQ(w().Konf.Label4->text(), QStringLiteral("Měřicí rozsah výstupu"));
    EXPECT_EQ(w().Konf.Linearizace->count(), 0) << "the list stays empty for the rest of the run";
    EXPECT_TRUE(messages().empty());
}

// A point file whose required values fall from 14 to 0: the range is held to
// 0 … 14 all the same, the messages carry no unit, and a voltage choice made
// afterwards is held to the input's span again.
TEST_P(EntryChecks, FallingPointFileInterval) {
    const std::string path = pointFile("falling.txt", "0.1 14\n0.2 7\n0.3 0\n");
    chooseFromFile(path);
    EXPECT_EQ(w().Konf.Linearizace->currentText(), QStringLiteral("ze souboru"));
    EXPECT_EQ(w().Konf.Linearizace->count(), 2);
    EXPECT_EQ(w().workArea().PointCount, 3);
    EXPECT_EQ(w().workArea().FileOk, 1);
    EXPECT_EQ(w().OpenDialog1.fileName, path) << "the main window's dialog keeps the name";
    EXPECT_EQ(w().Entry.LinearizationFileChosen, 1);
    EXPECT_EQ(app.form4().StringGrid1->item(0, 1)->text(), "14");
    confirmPoints();
    ASSERT_TRUE(messages().empty());
    // Leaving the choice is no new choice: the file dialog is not offered again.
    ASSERT_TRUE(ClickInto(w().Konf.Linearizace));
    PressTab();
    EXPECT_EQ(std::count_if(app.dialogs.events().begin(), app.dialogs.events().end(),
                            [](const auto& e) { return e.kind == Kind::OpenFile; }),
              1);

    const std::string lowOut = "Dolní hodnota rozsahu musí být v intervalu 14.000 až 0.000";
    const std::string highOut = "Horní hodnota rozsahu musí být v intervalu 14.000 až 0.000";
    struct Step {
        QLineEdit* console::ConfigurationTab::*field;
        const char* typed;
        Messages messages;
    };
    const std::vector<Step> steps{
        {&console::ConfigurationTab::Pocatek, "15", {lowOut}},
        {&console::ConfigurationTab::Pocatek, "-0.001", {lowOut}},
        {&console::ConfigurationTab::Pocatek, "0", {}},
        {&console::ConfigurationTab::Konec, "14", {}},
        {&console::ConfigurationTab::Konec, "14.5", {highOut}},
        {&console::ConfigurationTab::Konec, "0.002", {"Povolené minimální rozpětí je 0.003"}},
        {&console::ConfigurationTab::Konec, "7", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        app.dialogs.clear();
        typeAndLeave(w().Konf.*step.field, QString::fromLatin1(step.typed));
        EXPECT_EQ(messages(), step.messages);
        EXPECT_EQ(w().Entry.AllowedReversed, 1);
        EXPECT_EQ(w().Entry.RangeUnitText, "");
    }

    w().Entry.EntryIncomplete = 0;
    app.dialogs.clear();
    w().Testvyplneni();
    EXPECT_EQ(w().Entry.EntryIncomplete, 0) << "a chosen file completes the entries";
    EXPECT_TRUE(messages().empty());

    typeChoice(QStringLiteral("n"));
    struct Voltage {
        const char* typed;
        Messages messages;
    };
    for (const Voltage& v : std::vector<Voltage>{
             {"-0.6", {"Dolní hodnota rozsahu musí být v intervalu -0.500 až 1.000 V"}},
             {"-0.4", {}},  // outside the file's interval, inside the input's
         }) {
        SCOPED_TRACE(v.typed);
        app.dialogs.clear();
        typeAndLeave(w().Konf.Pocatek, QString::fromLatin1(v.typed));
        EXPECT_EQ(messages(), v.messages);
        EXPECT_EQ(w().Entry.AllowedReversed, 0);
        EXPECT_EQ(w().Entry.RangeUnitText, "V");
    }
}

// "ze souboru" while no point is loaded (an empty point file, then the choice
// put back as a read or a file would): no interval to hold the range to.
TEST_P(EntryChecks, FromFileWithNoPointLoaded) {
    chooseFromFile(pointFile("empty.txt", ""));
    EXPECT_EQ(w().workArea().PointCount, 0);
    EXPECT_EQ(w().workArea().FileOk, 0);
    EXPECT_EQ(w().Konf.Linearizace->currentText(), "") << "a file without points is no choice";
    EXPECT_FALSE(app.form4().isVisible());
    if (QApplication::activeWindow() != &w()) {
        ASSERT_TRUE(app.showMainWindow());
    }

    w().Konf.Linearizace->setEditText(QStringLiteral("ze souboru"));
    app.dialogs.clear();
    typeAndLeave(w().Konf.Pocatek, QStringLiteral("1000"));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(w().Entry.StartOutOfRange, 0);
    EXPECT_EQ(w().Config.RangeStart, 1000);
    EXPECT_EQ(w().Entry.AllowedLow, -0.5L) << "the interval stays as it was";
    EXPECT_EQ(w().Entry.AllowedHigh, 1.0L);

    typeAndLeave(w().Konf.Konec, QStringLiteral("1000.001"));
    EXPECT_EQ(messages(), Messages{"Povolené minimální rozpětí je 0.003"});
    EXPECT_EQ(focus(), w().Konf.Konec);
}

// --- Fault current ---

TEST_P(EntryChecks, FaultCurrentChoice) {
    struct Row {
        const char* typed;
        bool refused;
    };
    const std::vector<Row> rows{
        {"nadproud", false}, {"podproud", false}, {"vyřazen", false}, {"Nadproud", true},
        {"vyrazen", true},   {"nadproud ", true}, {"", false},  // an empty choice waits for Testvyplneni
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        app.dialogs.clear();
        typeAndLeave(w().Konf.ChybProud, QString::fromUtf8(row.typed));
        EXPECT_EQ(messages(), row.refused ? Messages{"Špatně zadaná volba chybového proudu"} : Messages{});
        EXPECT_EQ(w().Konf.ChybProud->currentText(), row.refused ? QString() : QString::fromUtf8(row.typed));
        if (row.refused) EXPECT_EQ(focus(), w().Konf.ChybProud);
        else EXPECT_NE(focus(), w().Konf.ChybProud);
        EXPECT_EQ(w().Konf.ChybProud->count(), 3);
    }
    w().Entry.EntryIncomplete = 0;
    w().Konf.Linearizace->setEditText(QStringLiteral("nelinearizováno"));
    w().Konf.Pocatek->setText(QStringLiteral("0"));
    w().Konf.Konec->setText(QStringLiteral("1"));
    app.dialogs.clear();
    w().Testvyplneni();
    EXPECT_EQ(messages(), Messages{"Není zadána volba chybového proudu"});
    EXPECT_EQ(w().Entry.EntryIncomplete, 1);
}

// --- Damping ---

TEST_P(EntryChecks, DampingTimeAndFilterCoefficient) {
    const std::string limit = "Povolená mez pro konstantu tlumení je 0.1 až 100 s";
    struct Row {
        const char* typed;
        long double T;
        float k;
        Messages messages;
    };
    const std::vector<Row> rows{
        // Before any entry T is 0: a text that is no number keeps it, and the
        // limit test and the coefficient go on with it.
        {"abc", 0, 1.0f, {"špatně zadaná časová konstanta tlumení", limit}},
        {"0.05", 0.05L, 1.0f, {limit}},
        {"0,3", 0.3L, 1.0f, {}},
        {"0.5", 0.5L, 0.5f, {}},
        {"0.8", 0.8L, 0.5f, {}},
        {"0.81", 0.81L, 0.1292072f, {}},
        {"1", 1, 0.09658665f, {}},
        {"2", 2, 0.04149829f, {}},
        {"10", 10, 0.007505166f, {}},
        {"30", 30, 0.002501125f, {}},
        {"100", 100, 0.002f, {}},
        {"150", 150, 0.002f, {limit}},
        {"x1", 150, 0.002f, {"špatně zadaná časová konstanta tlumení", limit}},
        {"1200", 1200, 0.002f, {limit}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        app.dialogs.clear();
        typeAndLeave(w().Konf.Tlumeni, QString::fromLatin1(row.typed));
        EXPECT_EQ(messages(), row.messages);
        EXPECT_EQ(w().Config.DampingTime, row.T);
        EXPECT_EQ(w().Config.DampingTimeSingle, static_cast<float>(row.T));
        EXPECT_NEAR(w().Config.FilterCoefficient, row.k, row.k * 1e-6f);
        EXPECT_EQ(focus(), row.messages.empty() ? static_cast<QWidget*>(w().Konf.ChybProud) : w().Konf.Tlumeni);
    }
    EXPECT_EQ(w().Konf.Tlumeni->text(), "1200");
    typeAndLeave(w().Konf.Tlumeni, QStringLiteral("0.25"));
    EXPECT_EQ(w().Konf.Tlumeni->text(), local("0~25")) << "the text is shown with the locale's separator";
    // A time that no single holds is kept as no number, which the write refuses.
    app.dialogs.clear();
    typeAndLeave(w().Konf.Tlumeni, QStringLiteral("1e39"));
    EXPECT_EQ(messages(), Messages{limit});
    EXPECT_TRUE(std::isnan(w().Config.DampingTimeSingle));
}

// --- Completeness ---

TEST_P(EntryChecks, CompletenessReportsTheFirstMissingEntryOnly) {
    enum Missing { Choice, Start, End, Damping, FaultCurrent, FileName };
    console::TForm1& f = w();
    struct Row {
        const char* name;
        std::vector<Missing> missing;
        const char* choice;
        bool choiceEnabled;
        Messages messages;
        QWidget* focus;  // nullptr: the focus stays where the operator left it
    };
    const std::vector<Row> rows{
        {"complete", {}, "nelinearizováno", true, {}, nullptr},
        {"everything missing", {Choice, Start, End, Damping, FaultCurrent, FileName}, "", true,
         {"Není zadán způsob linearizace"}, f.Konf.Linearizace},
        {"choice, disabled", {Choice}, "", false, {"Není zadán způsob linearizace"}, nullptr},
        {"start and end", {Start, End}, "nelinearizováno", true, {"Není zadána dolní mez rozsahu"}, f.Konf.Pocatek},
        {"end", {End, Damping}, "linearizováno", true, {"Není zadána horní mez rozsahu"}, f.Konf.Konec},
        {"damping", {Damping, FaultCurrent}, "nelinearizováno", true, {"Není zadána časová konstanta tlumení"},
         f.Konf.Tlumeni},
        {"fault current", {FaultCurrent, FileName}, "ze souboru", true, {"Není zadána volba chybového proudu"},
         f.Konf.ChybProud},
        {"no point file ever chosen", {FileName}, "ze souboru", true, {"Není vybrán soubor pro linearizaci."},
         nullptr},
        {"no file name needed without a file", {FileName}, "nelinearizováno", true, {}, nullptr},
        {"a file name for the file choice", {}, "ze souboru", true, {}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(ClickInto(f.Konf.Precist));  // the operator's click that starts the write
        const auto missing = [&row](Missing m) {
            return std::find(row.missing.begin(), row.missing.end(), m) != row.missing.end();
        };
        f.Konf.Linearizace->setEnabled(row.choiceEnabled);
        f.Konf.Linearizace->setEditText(QString::fromUtf8(row.choice));
        f.Konf.Pocatek->setText(missing(Start) ? QString() : QStringLiteral("0"));
        f.Konf.Konec->setText(missing(End) ? QString() : QStringLiteral("1"));
        f.Konf.Tlumeni->setText(missing(Damping) ? QString() : QStringLiteral("1"));
        f.Konf.ChybProud->setEditText(missing(FaultCurrent) ? QString() : QStringLiteral("nadproud"));
        f.OpenDialog1.fileName = missing(FileName) ? std::string() : dir.filePath("points.txt").toStdString();
        app.dialogs.clear();
        f.Entry.EntryIncomplete = 0;

        f.Testvyplneni();

        EXPECT_EQ(messages(), row.messages);
        EXPECT_EQ(f.Entry.EntryIncomplete, row.messages.empty() ? 0 : 1);
        EXPECT_EQ(focus(), row.focus ? row.focus : f.Konf.Precist);
    }
    f.Konf.Linearizace->setEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(Locales, EntryChecks, ::testing::Values('.', ','), SeparatorName);

}  // namespace
}  // namespace kr3::test
