/*
 * Runs the whole program under a test and plays the operator's part by setting the focus and
 * sending key events straight to widgets. The application object sits in one static slot, filled
 * on first need by the fixture's constructor and cleared by a GoogleTest environment after the
 * last test. The key helpers start from the widget that has the focus, so a window should be shown
 * and active before they are used.
 */
#include "support/program_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace kr3::test {

namespace {

std::unique_ptr<QApplication>& ApplicationSlot() {
    static std::unique_ptr<QApplication> application;
    return application;
}

// The application goes before main returns: destroyed among the static objects
// at exit it would outlive parts of Qt it still uses.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { ApplicationSlot().reset(); }
};

}  // namespace

QApplication& EnsureGuiApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    if (QCoreApplication::instance() != nullptr)
        qFatal("A QCoreApplication exists already; call EnsureGuiApplication before anything else creates one");
    // Qt reads the platform name while the application object is being constructed, so it must be
    // set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kr3-gui-tests";
    static char* argv[] = {name, nullptr};
    ApplicationSlot() = std::make_unique<QApplication>(argc, argv);
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);  // owned by GoogleTest
    return *ApplicationSlot();
}

ProgramFixture::ProgramFixture() { EnsureGuiApplication(); }

ProgramFixture::~ProgramFixture() {
    // Dropping the program first lets events it leaves behind run while dialogs and settings still
    // exist.
    program_.reset();
    ProcessEvents();
}

console::Program& ProgramFixture::start(platform::SerialPort& port, link::LinkTimings timings) {
    program_ = std::make_unique<console::Program>(settings, dialogs, port, timings);
    return *program_;
}

bool ProgramFixture::showMainWindow() {
    console::TForm1& window = form1();
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ProcessEvents();
    return QApplication::activeWindow() == &window;
}

void ProcessEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool ClickInto(QWidget* target) {
    target->setFocus(Qt::MouseFocusReason);
    ProcessEvents();
    return QApplication::focusWidget() == target;
}

void PressTab(bool backwards) {
    QWidget* from = QApplication::focusWidget();
    if (!from) return;
    // Qt reports Shift+Tab as Key_Backtab with Shift held.
    QKeyEvent press(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(from, &press);
    QKeyEvent release(QEvent::KeyRelease, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                      backwards ? Qt::ShiftModifier : Qt::NoModifier);
    // The release goes to the field that took the press, even if the focus has moved on by now.
    QCoreApplication::sendEvent(from, &release);
    ProcessEvents();
}

void PressShortcut(QWidget& window, const QKeySequence& keys) {
    if (keys.isEmpty()) return;
    // Only the first combination of a sequence is sent; for Alt+P the key is P and the text is
    // "p".
    const QKeyCombination combination = keys[0];
    const QString text = QKeySequence(combination.key()).toString().toLower();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers(), text);
    QCoreApplication::sendEvent(target, &release);
}

ModalBoxStandIn::ModalBoxStandIn(ProgramFixture& app) : app_(app), boxField_(new QLineEdit(&box_)) {
    // Takes the single onDialog slot, replacing a handler set before. No dialog may come before
    // start() has returned, since showAndHide needs the main window.
    app_.dialogs.onDialog = [this](const platform::ScriptedDialogs::Event&) { showAndHide(); };
}

ModalBoxStandIn::~ModalBoxStandIn() { app_.dialogs.onDialog = nullptr; }

void ModalBoxStandIn::showAndHide() {
    box_.show();
    QApplication::setActiveWindow(&box_);
    boxField_->setFocus();
    // Events run while the box is active, so the field that lost the focus handles that before the
    // main window comes back.
    ProcessEvents();
    box_.hide();
    QApplication::setActiveWindow(&app_.form1());
    ProcessEvents();
}

}  // namespace kr3::test
