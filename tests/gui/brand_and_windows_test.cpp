// The brand routines, the information window, and what the link sees of the
// main window.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <ostream>
#include <string>
#include <vector>

#include "platform/radio_group.h"
#include "support/program_fixture.h"
#include "support/scripted_serial_port.h"

namespace kr3::test {
namespace {

// Starts the program on a scripted serial port and checks its windows from outside: a handler, a
// click or an interface call goes in, and widget properties, dialog folders and link flags are
// read back. The test framework builds a new fixture for each test, so a brand or port choice does
// not carry over. Tests that look at visible parts of the main window show it first, and those
// that need a running event loop queue their steps on a timer before entering it.
class Windows : public ::testing::Test {
protected:
    void SetUp() override { app.start(port); }
    console::TForm1& w() { return app.form1(); }
    console::TForm5& info() { return app.form5(); }

    // Declared before app, so it is destroyed after it and outlives the program started on it.
    ScriptedSerialPort port;
    ProgramFixture app;
};

// Never called in this build, but complete: the branded firm's look.
TEST_F(Windows, BrandOfTheBrandedFirm) {
    w().ButtonQKClick();
    // Qt reports a widget as visible only when its parents are shown too, so without this step the
    // check on Firma would fail under either brand.
    ASSERT_TRUE(app.showMainWindow());
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Ovládací program QUORVEL - KR3"));
    EXPECT_FALSE(w().Konf.Label5->isVisible());
    EXPECT_TRUE(w().Konf.Label5->text().isEmpty());
    EXPECT_FALSE(w().Konf.IMAGE1->isVisible());
    EXPECT_TRUE(w().Konf.Firma->isVisible());
    const std::string home = QDir::homePath().toStdString();
    EXPECT_EQ(w().OpenDialog1.initialFolder, home + "/quorvel_kr3/linearizace");
    EXPECT_EQ(w().OpenDialog2.initialFolder, home + "/quorvel_kr3/konfigurace");
    EXPECT_EQ(w().SaveDialog1.initialFolder, home + "/quorvel_kr3/konfigurace");

    // Runs on the window already rebranded above, so it has to undo that look: IMAGE1 and Firma
    // swap visibility.
    w().ButtonVLClick();
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Ovládací program VELNOR - KR3"));
    EXPECT_TRUE(w().Konf.IMAGE1->isVisible());
    EXPECT_FALSE(w().Konf.Firma->isVisible());
    EXPECT_EQ(w().OpenDialog1.initialFolder, home + "/velnor_kr3/linearizace");
}

TEST_F(Windows, InformationWindowAtStart) {
    console::TForm5& f = info();
    EXPECT_EQ(f.objectName(), "Form5");
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Informace"));
    EXPECT_EQ(f.size(), QSize(582, 614));
    EXPECT_FALSE(f.isVisible());
    // isHidden rather than isVisible: the window itself is not shown, so isVisible would be false
    // for its children even if nobody had hidden them.
    for (QPushButton* brand : {f.ButtonVL5, f.ButtonQK5}) {
        EXPECT_TRUE(brand->isHidden());
        EXPECT_FALSE(brand->isEnabled());
    }
    // The maker's block: every line filled; the first block and its country line red.
    const std::vector<QLabel*> block{f.Label101, f.Label102, f.Label103, f.Label104, f.Label105, f.Label106,
                                     f.Label107, f.Label108, f.Label109, f.Label110, f.Label111};
    for (QLabel* line : block) EXPECT_FALSE(line->text().isEmpty()) << line->objectName().toStdString();
    EXPECT_EQ(f.Label104->text(), QStringLiteral("Provozovna"));
    const std::vector<QLabel*> red{f.Label14, f.Label101, f.Label102, f.Label103, f.Label104};
    for (QLabel* line : red)
        EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(Qt::red)) << line->objectName().toStdString();
    for (QLabel* line : {f.Label105, f.Label108, f.Label9})
        EXPECT_NE(line->palette().color(QPalette::WindowText), QColor(Qt::red)) << line->objectName().toStdString();
    EXPECT_FALSE(f.Label14->text().isEmpty());
    EXPECT_FALSE(f.Label9->text().isEmpty());
}

TEST_F(Windows, InformationWindowOfTheBrandedFirm) {
    console::TForm5& f = info();
    // Called directly because the button is disabled at start, and click() on a disabled button
    // does nothing. The five lines that start red must all turn blue.
    f.ButtonQK5Click();
    for (QLabel* line : {f.Label14, f.Label101, f.Label102, f.Label103, f.Label104})
        EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(Qt::blue)) << line->objectName().toStdString();
    for (QLabel* line : {f.Label9, f.Label107, f.Label110, f.Label111})
        EXPECT_TRUE(line->text().isEmpty()) << line->objectName().toStdString();
    EXPECT_EQ(f.Label101->text(), QStringLiteral("QUORVEL"));
}

TEST_F(Windows, InformaceClickShowsTheInformationWindowModally) {
    bool shownModally = false;
    // Queued before the click because a modal window blocks the caller: the lambda runs inside the
    // window's own event loop, and reject() ends that loop so InformaceClick can return.
    QTimer::singleShot(0, [&] {
        shownModally = info().isVisible() && info().isModal();
        info().reject();
    });
    w().InformaceClick();
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(info().isVisible());
}

// The link reads the port choice and moves the small bar through the window.
TEST_F(Windows, LinkUiIsThePortChoiceAndTheSmallBar) {
    // Driven through the base interface, so the test covers what the link itself can reach.
    link::LinkUi& ui = w();
    for (int index = 0; index < 8; ++index) {
        ui.selectPortIndex(index);
        EXPECT_EQ(w().Kom.SetCom->itemIndex(), index);
        EXPECT_TRUE(w().Kom.SetCom->button(index)->isChecked());
        EXPECT_EQ(ui.selectedPortIndex(), index);
    }
    for (int position : {0, 37, 100}) {
        ui.setTransferPosition(position);
        EXPECT_EQ(w().Transfer1->value(), position);
    }
    EXPECT_EQ(w().Prenos->value(), 0) << "the link's bar only";
    EXPECT_EQ(app.form2().PortChanged, 0) << "selecting from code is not the operator's choice";
}

// Choosing a port marks the link's port for closing and reopening.
TEST_F(Windows, OperatorChoosingAPortTellsTheLink) {
    ASSERT_TRUE(app.showMainWindow());
    w().PageControl1->setCurrentWidget(w().TabSheet3);
    ProcessEvents();
    // Set by hand so that the fall to 0 can be seen; the scripted port was not opened for it and
    // must record no call.
    app.form2().PortOpen = 1;
    w().Kom.SetCom->button(2)->click();
    EXPECT_EQ(w().Kom.SetCom->itemIndex(), 2);
    EXPECT_EQ(app.form2().PortChanged, 1);
    EXPECT_EQ(app.form2().PortOpen, 0);
    EXPECT_TRUE(port.calls().empty()) << "nothing opens before the next exchange";
}

// Closing the main window ends the program, whichever of the other windows
// is still shown (the points dialog is not modal and may well be).
struct OtherWindowCase {
    const char* label;
    // A function, not a pointer to the window, because the parameters exist before any fixture
    // does; null means no other window.
    QWidget* (*window)(ProgramFixture&);
};
void PrintTo(const OtherWindowCase& row, std::ostream* os) { *os << row.label; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one from Windows.
class ClosingTheMainWindow : public Windows, public ::testing::WithParamInterface<OtherWindowCase> {};

TEST_P(ClosingTheMainWindow, EndsTheProgram) {
    ASSERT_TRUE(app.showMainWindow());
    QWidget* other = GetParam().window ? GetParam().window(app) : nullptr;
    // Queued so that it runs inside exec(), since a request to quit made before the loop starts
    // has no effect. With another window still shown, Qt's own quit on the last closed window
    // cannot be relied on.
    QTimer::singleShot(0, [&] {
        if (other) other->show();
        w().close();
    });
    // Still running after this means the close did not end the program; a
    // ceiling only, since a close that works ends the loop at once.
    constexpr int kStillRunning = 7;
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    stillRunning.start(30000);
    // A close that works gives 0; otherwise the timer ends the loop after 30 seconds with 7, and
    // the test fails instead of hanging.
    EXPECT_EQ(QApplication::exec(), 0);
    if (other) other->hide();
}

// The lambdas name QWidget* as their return type because a deduced pointer to the form's own class
// would not convert to the row's function pointer.
INSTANTIATE_TEST_SUITE_P(
    Windows, ClosingTheMainWindow,
    ::testing::Values(OtherWindowCase{"Alone", nullptr},
                      OtherWindowCase{"PointsDialogShown", [](ProgramFixture& f) -> QWidget* { return &f.form4(); }},
                      OtherWindowCase{"InformationWindowShown",
                                      [](ProgramFixture& f) -> QWidget* { return &f.form5(); }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kr3::test
