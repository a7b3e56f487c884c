// The range conversion and the calibration write on the real main window: the
// messages of each check in their order, the field that gets the focus, and
// what the fields show afterwards. Every message takes the focus into a window
// of its own while it shows, as a modal box does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "configuration_console/main_window.h"
#include "configuration_console/measurement_rules.h"
#include "platform/number_text.h"
#include "support/program_fixture.h"
#include "support/scripted_serial_port.h"

namespace kr3::test {
namespace {

using Messages = std::vector<std::string>;
using console::TForm1;
using Field = QLineEdit* console::CalibrationTab::*;

const std::string kBad = console::kBadCalibrationValueText;

class Calibration : public ::testing::Test {
protected:
    void SetUp() override {
        app.start(port);
        ASSERT_TRUE(app.showMainWindow());
        boxes.emplace(app);
        w().PageControl1->setCurrentWidget(w().TabSheet2);
        ProcessEvents();
    }
    void TearDown() override {
        boxes.reset();
        platform::ResetDecimalSeparator();
    }

    TForm1& w() { return app.form1(); }
    QString text(Field field) { return (w().Kal.*field)->text(); }
    void set(Field field, const char* text) { (w().Kal.*field)->setText(QString::fromUtf8(text)); }
    QString text(QLineEdit* edit) { return edit->text(); }
    void set(QLineEdit* edit, const char* text) { edit->setText(QString::fromUtf8(text)); }
    Messages messages() const { return app.dialogs.messages(); }
    QWidget* focus() const { return QApplication::focusWidget(); }

    // The operator clicks a button: the focus moves there first, and the field
    // left may refuse its text and take the focus back; the click still counts.
    void press(QPushButton* button) {
        ClickInto(button);
        button->click();
        ProcessEvents();
    }
    void typeAndLeave(QLineEdit* field, const QString& typed) {
        ASSERT_TRUE(ClickInto(field));
        field->selectAll();
        if (typed.isEmpty()) key(field, Qt::Key_Backspace);
        for (const QChar c : typed) key(field, Qt::Key_unknown, QString(c));
        PressTab();
    }
    static void key(QWidget* target, int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &release);
    }

    ScriptedSerialPort port;
    ProgramFixture app;
    // Each message box takes the focus while it shows, as a real one does.
    std::optional<ModalBoxStandIn> boxes;
};

// --- Parse handlers ---

// Each field, left by the operator, sets its own value and no other; a "."
// typed in a "," locale is rewritten first.
TEST_F(Calibration, EachFieldSetsItsOwnValue) {
    using Value = long double console::CalibrationState::*;
    struct Binding {
        Field field;
        Value value;
    };
    const Binding bindings[] = {
        {&console::CalibrationTab::EdCalLow, &console::CalibrationState::CalLow},
        {&console::CalibrationTab::EdCalHigh, &console::CalibrationState::CalHigh},
        {&console::CalibrationTab::EdMeasLowVal, &console::CalibrationState::MeasLow},
        {&console::CalibrationTab::EdMeasHighVal, &console::CalibrationState::MeasHigh},
        {&console::CalibrationTab::EdLowLim, &console::CalibrationState::LimLow},
        {&console::CalibrationTab::EdHighLim, &console::CalibrationState::LimHigh},
        {&console::CalibrationTab::EdLowLimV, &console::CalibrationState::LimLowV},
        {&console::CalibrationTab::EdHighLimV, &console::CalibrationState::LimHighV},
    };
    for (const char separator : {'.', ','}) {
        platform::SetDecimalSeparator(separator);
        for (const Binding& b : bindings) {
            SCOPED_TRACE((w().Kal.*b.field)->objectName().toStdString() + " in '" + separator + "'");
            // Empty fields take nothing, wherever the last Tab left the focus.
            for (const Binding& other : bindings) (w().Kal.*other.field)->clear();
            w().Calibration = {};
            typeAndLeave(w().Kal.*b.field, QStringLiteral("1.5"));
            EXPECT_EQ(text(b.field), separator == '.' ? QStringLiteral("1.5") : QStringLiteral("1,5"));
            for (const Binding& other : bindings)
                EXPECT_EQ(w().Calibration.*other.value, &other == &b ? 1.5L : 0.0L);
        }
    }
    EXPECT_EQ(messages(), Messages{});
}

// --- Range conversion ---

struct ConversionRow {
    const char* name;
    const char* calLow;
    const char* calHigh;
    const char* measLow;
    const char* measHigh;
    const char* limLow;
    const char* limHigh;
    Messages messages;
    Field focus;  // nothing: the focus stays on the button
    const char* lowV;
    const char* highV;
};
void PrintTo(const ConversionRow& row, std::ostream* os) { *os << row.name; }

class Conversion : public Calibration, public ::testing::WithParamInterface<ConversionRow> {};

constexpr const char* kBefore = "1.111";

TEST_P(Conversion, ChecksFocusAndResult) {
    const ConversionRow& row = GetParam();
    set(&console::CalibrationTab::EdCalLow, row.calLow);
    set(&console::CalibrationTab::EdCalHigh, row.calHigh);
    set(&console::CalibrationTab::EdMeasLowVal, row.measLow);
    set(&console::CalibrationTab::EdMeasHighVal, row.measHigh);
    set(&console::CalibrationTab::EdLowLim, row.limLow);
    set(&console::CalibrationTab::EdHighLim, row.limHigh);
    set(&console::CalibrationTab::EdLowLimV, kBefore);
    set(&console::CalibrationTab::EdHighLimV, kBefore);
    press(w().Kal.ButAcount);
    EXPECT_EQ(messages(), row.messages);
    EXPECT_EQ(focus(), row.focus ? static_cast<QWidget*>(w().Kal.*row.focus) : w().Kal.ButAcount);
    EXPECT_EQ(text(&console::CalibrationTab::EdLowLimV), row.lowV);
    EXPECT_EQ(text(&console::CalibrationTab::EdHighLimV), row.highV);
    EXPECT_EQ(w().PageControl1->currentWidget(), w().TabSheet2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Conversion,
    ::testing::Values(
        ConversionRow{"Defaults", "4.01", "7", "0.171", "-0.010", "0", "14", {}, nullptr, "0.414", "-0.434"},
        ConversionRow{"NothingMeasured", "4.01", "7", "", "", "0", "14", {console::kEqualMeasuredValuesText},
                      &console::CalibrationTab::EdMeasLowVal, kBefore, kBefore},
        ConversionRow{"EqualLimits", "4.01", "7", "0.171", "-0.010", "5", "5", {console::kEqualRangeLimitsText},
                      &console::CalibrationTab::EdLowLim, kBefore, kBefore},
        ConversionRow{"EqualPoints", "7", "7", "0.171", "-0.010", "0", "14", {console::kEqualCalibrationPointsText},
                      &console::CalibrationTab::EdCalLow, kBefore, kBefore},
        ConversionRow{"PointsSevenAndEight", "7", "8", "0.171", "-0.010", "0", "14",
                      {console::kCalibrationSpanTooSmallText}, &console::CalibrationTab::EdCalLow, kBefore, kBefore},
        ConversionRow{"PointsATenthApart", "4", "5.4", "0.14", "0", "0", "14", {}, nullptr, "0.540", "-0.860"},
        ConversionRow{"Overflow", "4.01", "7", "1E4000", "-1E4000", "0", "14", {console::kConversionFailedText},
                      nullptr, kBefore, kBefore},
        // A refused text keeps its value (0 at start), and the conversion goes on with it.
        ConversionRow{"AbcAsAPoint", "abc", "7", "0.171", "-0.010", "0", "14", {kBad}, &console::CalibrationTab::EdCalLow, "0.171",
                      "-0.191"},
        // Each refusal once, although the second moves the focus out of the first field.
        ConversionRow{"TwoRefused", "abc", "7", "0.171", "x", "0", "14", {kBad, kBad}, &console::CalibrationTab::EdMeasHighVal,
                      "0.171", "-0.171"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Calibration write ---

// The messages shown before the configuration write starts: the write may add
// its own after them.
Messages Before(const Messages& shown, size_t count) {
    return Messages(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(std::min(count, shown.size())));
}

struct WriteRow {
    const char* name;
    const char* lowV;
    const char* highV;
    Messages messages;
    Field focus;        // nothing: the focus stays where it was
    bool reachesWrite;  // the range goes to "Konfigurace" and the write starts
    const char* start;
    const char* end;
};
void PrintTo(const WriteRow& row, std::ostream* os) { *os << row.name; }

class CalibrationWrite : public Calibration, public ::testing::WithParamInterface<WriteRow> {};

TEST_P(CalibrationWrite, ChecksThenRangeForTheWrite) {
    const WriteRow& row = GetParam();
    set(w().Konf.Pocatek, "0.100");
    set(w().Konf.Konec, "0.900");
    set(&console::CalibrationTab::EdLowLimV, row.lowV);
    set(&console::CalibrationTab::EdHighLimV, row.highV);
    const QString labelBefore = w().Konf.Label4->text();
    press(w().Kal.Button1);
    EXPECT_EQ(text(w().Konf.Pocatek), row.start);
    EXPECT_EQ(text(w().Konf.Konec), row.end);
    if (!row.reachesWrite) {
        EXPECT_EQ(messages(), row.messages);
        EXPECT_EQ(focus(), row.focus ? static_cast<QWidget*>(w().Kal.*row.focus) : w().Kal.Button1);
        EXPECT_EQ(w().PageControl1->currentWidget(), w().TabSheet2);
        EXPECT_EQ(w().Konf.Linearizace->currentText(), QString());
        return;
    }
    EXPECT_EQ(Before(messages(), row.messages.size()), row.messages);
    EXPECT_EQ(w().PageControl1->currentWidget(), w().TabSheet1);
    EXPECT_EQ(w().Konf.Linearizace->currentText(), QStringLiteral("nelinearizováno"));
    EXPECT_EQ(w().Konf.Linearizace->currentIndex(), w().Konf.Linearizace->findText(QStringLiteral("nelinearizováno")));
    // The choice's change handler would have renamed the range's heading.
    EXPECT_EQ(w().Konf.Label4->text(), labelBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CalibrationWrite,
    ::testing::Values(
        WriteRow{"FallingRange", "0.414", "-0.434", {}, nullptr, true, "0.414", "-0.434"},
        WriteRow{"LowMissing", "", "", {console::kLowVoltLimitMissingText}, &console::CalibrationTab::EdLowLimV, false, "0.100",
                 "0.900"},
        WriteRow{"HighMissing", "0.414", "", {console::kHighVoltLimitMissingText}, &console::CalibrationTab::EdHighLimV, false,
                 "0.100", "0.900"},
        WriteRow{"Equal", "0.414", "0.414", {console::kEqualRangeLimitsText}, nullptr, false, "0.100", "0.900"},
        WriteRow{"TooNarrow", "0.40", "0.35", {console::kVoltSpanTooSmallText}, nullptr, false, "0.100", "0.900"},
        WriteRow{"WideEnough", "0.40", "0.25", {}, nullptr, true, "0.400", "0.250"},
        WriteRow{"ExactlyATenthOfAVolt", "0.40", "0.30", {}, nullptr, true, "0.400", "0.300"},
        WriteRow{"BeyondSingle", "1E39", "0", {console::kConversionFailedText}, nullptr, false, "0.100", "0.900"},
        // Both refused: their values are still 0, and 0 … 0 is no range.
        WriteRow{"BothRefused", "abc", "x", {kBad, kBad, console::kEqualRangeLimitsText},
                 &console::CalibrationTab::EdHighLimV, false, "0.100", "0.900"}),
    [](const auto& info) { return std::string(info.param.name); });

// The operator's earlier 0.414 stays in force when the field's text is then
// refused, on leaving the field and again in the write.
TEST_F(Calibration, RefusedTextOverAnEarlierValue) {
    typeAndLeave(w().Kal.EdLowLimV, QStringLiteral("0.414"));
    EXPECT_EQ(messages(), Messages{});
    typeAndLeave(w().Kal.EdLowLimV, QStringLiteral("abc"));
    EXPECT_EQ(messages(), Messages{kBad});
    EXPECT_EQ(focus(), w().Kal.EdLowLimV);
    set(&console::CalibrationTab::EdHighLimV, "-0.434");
    app.dialogs.clear();
    // Once as the click leaves the field, once as the write parses it.
    press(w().Kal.Button1);
    EXPECT_EQ(Before(messages(), 2), (Messages{kBad, kBad}));
    EXPECT_EQ(text(w().Konf.Pocatek), QStringLiteral("0.414"));
    EXPECT_EQ(text(w().Konf.Konec), QStringLiteral("-0.434"));
    EXPECT_EQ(text(&console::CalibrationTab::EdLowLimV), QStringLiteral("abc"));
}

// An emptied field leaves its value as it was.
TEST_F(Calibration, EmptyTextKeepsTheValue) {
    typeAndLeave(w().Kal.EdCalLow, QStringLiteral("4"));
    EXPECT_EQ(w().Calibration.CalLow, 4.0L);
    typeAndLeave(w().Kal.EdCalLow, QString());
    EXPECT_EQ(w().Calibration.CalLow, 4.0L);
    EXPECT_EQ(messages(), Messages{});
}

// Measured texts come with "." in every locale; the parse handlers put the
// locale's separator in before they take the numbers, and the computed limits
// come with "." again.
TEST_F(Calibration, CommaLocale) {
    platform::SetDecimalSeparator(',');
    set(&console::CalibrationTab::EdMeasLowVal, "0.171");
    set(&console::CalibrationTab::EdMeasHighVal, "-0.010");
    press(w().Kal.ButAcount);
    EXPECT_EQ(messages(), Messages{});
    EXPECT_EQ(text(&console::CalibrationTab::EdCalLow), QStringLiteral("4,01"));
    EXPECT_EQ(text(&console::CalibrationTab::EdMeasLowVal), QStringLiteral("0,171"));
    EXPECT_EQ(text(&console::CalibrationTab::EdMeasHighVal), QStringLiteral("-0,010"));
    EXPECT_EQ(w().Calibration.MeasLow, platform::StrToFloat("0.171", '.'));
    EXPECT_EQ(w().Calibration.MeasHigh, platform::StrToFloat("-0.01", '.'));
    EXPECT_EQ(text(&console::CalibrationTab::EdLowLimV), QStringLiteral("0.414"));
    EXPECT_EQ(text(&console::CalibrationTab::EdHighLimV), QStringLiteral("-0.434"));

    press(w().Kal.Button1);
    EXPECT_EQ(text(&console::CalibrationTab::EdLowLimV), QStringLiteral("0,414"));
    EXPECT_EQ(w().Calibration.LimLowV, platform::StrToFloat("0.414", '.'));
    EXPECT_EQ(w().Calibration.LimHighV, platform::StrToFloat("-0.434", '.'));
    EXPECT_EQ(w().PageControl1->currentWidget(), w().TabSheet1);
}

}  // namespace
}  // namespace kr3::test
