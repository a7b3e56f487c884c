// The comparators' edits and buttons on the real main window, found by their
// object names. The program keeps "Relé" hidden and disabled; to test the
// wiring as an operator would meet it, most tests here offer the tab first,
// and one checks that a refusal does not bring the hidden page forward.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QTabWidget>

#include <string>
#include <vector>

#include "configuration_console/limit_comparator_rules.h"
#include "configuration_console/main_window.h"
#include "platform/number_text.h"
#include "support/link_on_simulator.h"
#include "support/program_fixture.h"
#include "support/scripted_serial_port.h"

namespace kr3::test {
namespace {

using Messages = std::vector<std::string>;
using E = console::ComparatorEntry;
using console::ValueOf;

// What the other entries hold before each case: nothing in the table matches them.
const console::ComparatorValues kBefore{0.2L, 0.8L, 5, 7};

struct EditCase {
    const char* name;
    int comparator;  // index into the window's state
    console::ComparatorEntry entry;
    const char* conversionError;
    const char* outOfRange;
    const char* outside;  // a number outside the entry's range
};
void PrintTo(const EditCase& row, std::ostream* os) { *os << row.name; }

const std::vector<EditCase> kEdits{
    {"EMezsep1", 0, E::SwitchOnLimit, "špatně zadaná mez sepnutí komparátoru 1", "Mez sepnutí komparátoru 1 mimo měřicí rozsah",
     "1.5"},
    {"EMezroz1", 0, E::SwitchOffLimit, "špatně zadaná mez rozepnutí komparátoru 1",
     "Mez rozepnutí komparátoru 1 mimo měřicí rozsah", "-0.5"},
    {"EZpoSep1", 0, E::SwitchOnDelay, "špatně zadaná mez zpoždění sepnutí", "Povolená mez pro zpoždění sepnutí je 0 až 999 s",
     "1000"},
    {"EZpoRoz1", 0, E::SwitchOffDelay, "špatně zadaná mez zpoždění rozepnutí", "Povolená mez pro zpoždění rozepnutí je 0 až 999 s",
     "-1"},
    {"EMezsep2", 1, E::SwitchOnLimit, "špatně zadaná mez sepnutí komparátoru 2", "Mez sepnutí komparátoru 2 mimo měřicí rozsah",
     "2"},
    {"EMezroz2", 1, E::SwitchOffLimit, "špatně zadaná mez rozepnutí komparátoru 2",
     "Mez rozepnutí komparátoru 2 mimo měřicí rozsah", "1.01"},
    {"Ezposep2", 1, E::SwitchOnDelay, "špatně zadaná mez zpoždění sepnutí", "Povolená mez pro zpoždění sepnutí je 0 až 999 s",
     "999.1"},
    {"Ezporoz2", 1, E::SwitchOffDelay, "špatně zadaná mez zpoždění rozepnutí", "Povolená mez pro zpoždění rozepnutí je 0 až 999 s",
     "5000"},
};

class ComparatorEdits : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDecimalSeparator('.');
        app.start(port, FastLinkTimings());
        // A silent port ends the waiting attempt at once instead of after the timings' long ceiling.
        port.timeOut = [this] {
            if (app.form2().Timer2->isActive()) app.form2().Timer2->start(0);
        };
        ASSERT_TRUE(app.showMainWindow());
        w().Config.RangeStart = 0;
        w().Config.RangeEnd = 1;
        w().Comparators.comparator = {kBefore, kBefore};
    }
    void TearDown() override { platform::ResetDecimalSeparator(); }

    console::TForm1& w() { return app.form1(); }
    template <class T>
    T* named(const char* name) {
        T* found = FindChild<T>(&w(), QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // As if the build offered the tab: enabled, visible and in front.
    void offerRelayTab() {
        QTabWidget* tabs = w().PageControl1;
        const int page = tabs->indexOf(w().TabSheet4);
        w().TabSheet4->setEnabled(true);
        tabs->setTabEnabled(page, true);
        tabs->setTabVisible(page, true);
        tabs->setCurrentIndex(page);
        ProcessEvents();
    }

    // The operator clicks into the edit, the text becomes `text`, Tab leaves it.
    void typeAndLeave(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(ClickInto(field)) << field->objectName().toStdString();
        field->setText(text);
        PressTab();
    }

    ScriptedSerialPort port;
    ProgramFixture app;
};

class EachEdit : public ComparatorEdits, public ::testing::WithParamInterface<EditCase> {};

// Each edit checks its own entry with its own texts: a text that is no number
// keeps the value, one outside the range is kept with a warning, and the focus
// comes back each time.
TEST_P(EachEdit, LeavingTheEditChecksItsOwnEntry) {
    const EditCase& row = GetParam();
    offerRelayTab();
    QLineEdit* field = named<QLineEdit>(row.name);
    console::ComparatorValues& values = w().Comparators.comparator[static_cast<size_t>(row.comparator)];

    typeAndLeave(field, "abc");
    EXPECT_EQ(app.dialogs.messages(), Messages{row.conversionError});
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(ValueOf(values, row.entry), ValueOf(kBefore, row.entry));

    app.dialogs.clear();
    typeAndLeave(field, QString::fromLatin1(row.outside));
    EXPECT_EQ(app.dialogs.messages(), Messages{row.outOfRange});
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(ValueOf(values, row.entry), platform::StrToFloat(row.outside, '.'));

    app.dialogs.clear();
    typeAndLeave(field, "0,5");
    EXPECT_TRUE(app.dialogs.messages().empty());
    EXPECT_EQ(field->text(), "0.5");
    EXPECT_EQ(ValueOf(values, row.entry), 0.5L);
    EXPECT_NE(QApplication::focusWidget(), field) << "an accepted entry lets the operator move on";

    // The other comparator's values stay as they were.
    const console::ComparatorValues& other = w().Comparators.comparator[static_cast<size_t>(1 - row.comparator)];
    for (const E entry : console::kComparatorEntries) EXPECT_EQ(ValueOf(other, entry), ValueOf(kBefore, entry));
}

INSTANTIATE_TEST_SUITE_P(ByName, EachEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// As the program has it, the tab stays hidden: a refused entry neither brings
// its page to the front nor shows its tab.
TEST_F(ComparatorEdits, ARefusalLeavesTheHiddenPageHidden) {
    QTabWidget* tabs = w().PageControl1;
    const int before = tabs->currentIndex();
    auto* field = named<QLineEdit>("EZpoSep1");
    field->setText("x");
    w().EZpoSep1Exit();
    EXPECT_EQ(app.dialogs.messages(), Messages{"špatně zadaná mez zpoždění sepnutí"});
    EXPECT_EQ(tabs->currentIndex(), before);
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(w().TabSheet4)));
    EXPECT_FALSE(w().TabSheet4->isEnabled());
}

// The buttons run their own comparator's save and read.
TEST_F(ComparatorEdits, ButtonsRunTheirOwnComparator) {
    offerRelayTab();
    named<QPushButton>("Ulozkomp1")->click();
    EXPECT_EQ(app.dialogs.messages(), Messages{"Není zadána mez sepnutí komparátoru 1"});
    EXPECT_EQ(QApplication::focusWidget(), named<QLineEdit>("EMezsep1"));
    app.dialogs.clear();
    named<QPushButton>("Ulozkomp2")->click();
    EXPECT_EQ(app.dialogs.messages(), Messages{"Není zadána mez sepnutí komparátoru 2"});
    EXPECT_EQ(port.sendCount(), 0);

    // No transducer answers: the read empties its own comparator's edits only.
    for (const char* name : {"EMezsep1", "EZpoRoz1", "EMezsep2", "Ezporoz2"}) named<QLineEdit>(name)->setText("7");
    app.dialogs.clear();
    named<QPushButton>("Preckomp2")->click();
    ProcessEvents();
    EXPECT_EQ(app.dialogs.messages(), Messages{link::kNoReplyText});
    EXPECT_EQ(port.sendCount(), 3);
    EXPECT_EQ(named<QLineEdit>("EMezsep2")->text(), "");
    EXPECT_EQ(named<QLineEdit>("Ezporoz2")->text(), "");
    EXPECT_EQ(named<QLineEdit>("EMezsep1")->text(), "7");
    EXPECT_EQ(named<QLineEdit>("EZpoRoz1")->text(), "7");
    EXPECT_TRUE(named<QPushButton>("Preckomp2")->isEnabled());
}

}  // namespace
}  // namespace kr3::test
