// Field exit handlers on the real main window: they run whenever the operator
// leaves the field, edited or not, and the focus moves a handler makes itself
// (its message box, the focus put back into its field) start no other handler.
//
// These tests put a counting handler in place of each field's own through the
// window's exit filter, so that only the event wiring is under test here (the
// entry checks themselves have tests of their own).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

#include "configuration_console/focus_exit.h"
#include "support/program_fixture.h"
#include "support/scripted_serial_port.h"

namespace kr3::test {
namespace {

class ExitHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        app.start(port);
        ASSERT_TRUE(app.showMainWindow());
        count(w().Konf.Pocatek, pocatekRuns);
        count(w().Konf.Konec, konecRuns);
    }

    console::TForm1& w() { return app.form1(); }
    void count(QWidget* field, int& runs, std::function<void()> then = {}) {
        w().exitHandlers().watch(field, [&runs, then] {
            ++runs;
            if (then) then();
        });
    }

    ScriptedSerialPort port;
    ProgramFixture app;
    int pocatekRuns = 0;
    int konecRuns = 0;
};

TEST_F(ExitHandlers, EveryExitFieldIsWired) {
    console::TForm1& f = w();
    for (QWidget* field : std::vector<QWidget*>{
             f.Konf.Pocatek, f.Konf.Konec, f.Konf.Tlumeni, f.Konf.ChybProud, f.Kal.EdCalLow, f.Kal.EdCalHigh, f.Kal.EdMeasLowVal,
             f.Kal.EdMeasHighVal, f.Kal.EdLowLim, f.Kal.EdHighLim, f.Kal.EdLowLimV, f.Kal.EdHighLimV, f.Rele.EMezsep1, f.Rele.EMezroz1,
             f.Rele.EZpoSep1, f.Rele.EZpoRoz1, f.Rele.EMezsep2, f.Rele.EMezroz2, f.Rele.Ezposep2, f.Rele.Ezporoz2})
        EXPECT_TRUE(f.exitHandlers().watches(field)) << field->objectName().toStdString();
    for (QWidget* field : std::vector<QWidget*>{f.Konf.Linearizace, f.Konf.ZoZmHodn, f.Konf.EditUzPozn})
        EXPECT_FALSE(f.exitHandlers().watches(field)) << field->objectName().toStdString();
}

// Leaving an untouched field runs its handler once, however the operator leaves.
TEST_F(ExitHandlers, RunOnEveryExitEditedOrNot) {
    struct Way {
        const char* name;
        std::function<void(console::TForm1&)> leave;
    };
    const std::vector<Way> ways{
        {"Tab", [](console::TForm1&) { PressTab(); }},
        {"Shift+Tab", [](console::TForm1&) { PressTab(true); }},
        {"click into another field", [](console::TForm1& f) { ClickInto(f.Konf.Tlumeni); }},
        {"click on a button", [](console::TForm1& f) { ClickInto(f.Konf.Precist); }},
        {"focus moved by code", [](console::TForm1& f) { f.Konf.ChybProud->setFocus(); }},
    };
    for (const Way& way : ways) {
        ASSERT_TRUE(ClickInto(w().Konf.Pocatek)) << way.name;
        pocatekRuns = 0;
        way.leave(w());
        ProcessEvents();
        EXPECT_EQ(pocatekRuns, 1) << way.name;
        EXPECT_NE(QApplication::focusWidget(), w().Konf.Pocatek) << way.name;
    }
    EXPECT_TRUE(w().Konf.Pocatek->text().isEmpty()) << "never edited";
}

// Another window taking over, or the list of a combo box opening, is no exit:
// the field stays the window's current control.
TEST_F(ExitHandlers, NotRunWhenTheFieldOnlyStepsAside) {
    int chybProudRuns = 0;
    count(w().Konf.ChybProud, chybProudRuns);

    ASSERT_TRUE(ClickInto(w().Konf.Pocatek));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ProcessEvents();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    QApplication::setActiveWindow(&w());
    ProcessEvents();
    EXPECT_EQ(pocatekRuns, 0);
    EXPECT_EQ(QApplication::focusWidget(), w().Konf.Pocatek);

    ASSERT_TRUE(ClickInto(w().Konf.ChybProud));
    pocatekRuns = 0;
    w().Konf.ChybProud->showPopup();
    ProcessEvents();
    w().Konf.ChybProud->hidePopup();
    ProcessEvents();
    EXPECT_EQ(chybProudRuns, 0);
    PressTab();
    EXPECT_EQ(chybProudRuns, 1);
}

// A handler that refuses the entry puts the focus back into its field; the
// field the operator was moving to was never entered, so its handler stays
// quiet, and the field works normally afterwards.
TEST_F(ExitHandlers, HandlerPutsTheFocusBack) {
    count(w().Konf.Pocatek, pocatekRuns, [this] { w().Konf.Pocatek->setFocus(); });
    ASSERT_TRUE(ClickInto(w().Konf.Pocatek));
    PressTab();
    EXPECT_EQ(pocatekRuns, 1);
    EXPECT_EQ(konecRuns, 0);
    EXPECT_EQ(QApplication::focusWidget(), w().Konf.Pocatek);
    EXPECT_TRUE(w().Konf.Pocatek->hasFocus());

    PressTab();
    EXPECT_EQ(pocatekRuns, 2) << "the next exit runs the handler again";
    EXPECT_EQ(konecRuns, 0);
}

// The field has finished its own focus-out (its editing-finished signal, the
// selection) before the handler looks at it.
TEST_F(ExitHandlers, FieldFinishesItsFocusOutFirst) {
    std::vector<std::string> order;
    QObject::connect(w().Konf.Pocatek, &QLineEdit::editingFinished, [&order] { order.push_back("editingFinished"); });
    w().exitHandlers().watch(w().Konf.Pocatek, [&order] { order.push_back("handler"); });
    ASSERT_TRUE(ClickInto(w().Konf.Pocatek));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(w().Konf.Pocatek, &key);
    ASSERT_EQ(w().Konf.Pocatek->text(), QStringLiteral("5"));
    PressTab();
    EXPECT_EQ(order, (std::vector<std::string>{"editingFinished", "handler"}));
}

// Two fields that both refuse and take the focus back must not play ping-pong:
// the operator sees one message, from the field he left.
TEST_F(ExitHandlers, MessageShownByTheHandlerDoesNotRecurse) {
    // The scripted message box takes the focus while it shows, as a modal box
    // does, and gives it back to the window when it closes.
    QWidget box;
    QLineEdit boxField(&box);
    bool boxHadFocus = false;
    app.dialogs.onDialog = [&](const platform::ScriptedDialogs::Event&) {
        box.show();
        QApplication::setActiveWindow(&box);
        boxField.setFocus();
        ProcessEvents();
        boxHadFocus = QApplication::focusWidget() == &boxField;
        box.hide();
        QApplication::setActiveWindow(&w());
        ProcessEvents();
    };
    // Capped, so that a recursion shows as a failure instead of a hang.
    auto refuse = [this](const char* text, QLineEdit* field, int& runs) {
        return [this, text, field, &runs] {
            if (runs > 5) return;
            app.dialogs.showMessage(text);
            field->setFocus();
        };
    };
    count(w().Konf.Pocatek, pocatekRuns, refuse("Počátek", w().Konf.Pocatek, pocatekRuns));
    count(w().Konf.Konec, konecRuns, refuse("Konec", w().Konf.Konec, konecRuns));

    ASSERT_TRUE(ClickInto(w().Konf.Pocatek));
    PressTab();
    ProcessEvents();
    EXPECT_TRUE(boxHadFocus);
    EXPECT_EQ(app.dialogs.messages(), std::vector<std::string>{"Počátek"});
    EXPECT_EQ(pocatekRuns, 1);
    EXPECT_EQ(konecRuns, 0);
    EXPECT_EQ(QApplication::focusWidget(), w().Konf.Pocatek);
}

}  // namespace
}  // namespace kr3::test
