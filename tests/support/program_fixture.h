#pragma once
// The whole program, built as the start-up builds it, on a scripted operator,
// settings kept in memory and a serial port the test brings along; plus the
// small moves a GUI test makes as the operator would.

#include <QApplication>
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <memory>

#include "configuration_console/information_window.h"
#include "configuration_console/main_window.h"
#include "configuration_console/program.h"
#include "linearization/points_dialog.h"
#include "support/scripted_dialogs.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "support/memory_settings_store.h"
#include "transducer_link/transducer_link.h"

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kr3::test {

// Widgets need a QApplication: creates one (offscreen unless QT_QPA_PLATFORM
// says otherwise) when the test program has none yet. Call it before anything
// that would create a plain QCoreApplication.
QApplication& EnsureGuiApplication();

class ProgramFixture {
public:
    // The settings and the script may be prepared before start().
    platform::ScriptedDialogs dialogs;
    platform::MemorySettingsStore settings;

    ProgramFixture();
    ~ProgramFixture();
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    // Runs the start-up on `port`.
    console::Program& start(platform::SerialPort& port, link::LinkTimings timings = {});
    bool started() const { return program_ != nullptr; }

    console::Program& program() { return *program_; }
    console::TForm1& form1() { return program_->form1(); }
    link::TransducerLink& form2() { return program_->form2(); }
    lin::TForm4& form4() { return program_->form4(); }
    console::TForm5& form5() { return program_->form5(); }

    // Shows the main window and makes it the active window, as on a desktop:
    // focus events reach its fields only then. False when that did not happen.
    bool showMainWindow();

private:
    std::unique_ptr<console::Program> program_;
};

// The child of `root` with this object name and type, or nullptr.
template <class T>
T* FindChild(QWidget* root, const QString& name) {
    return root ? root->findChild<T*>(name) : nullptr;
}

// Runs what is pending in the event loop (posted events, deferred deletes).
void ProcessEvents();

// The operator clicks into `target`: the focus moves there as a mouse click
// moves it. Returns whether `target` has the focus afterwards.
bool ClickInto(QWidget* target);
// The operator presses Tab (or Shift+Tab) in the field that has the focus.
void PressTab(bool backwards = false);
// The operator presses a key combination (an accelerator such as Alt+P) in the
// active window `window`, the way the keyboard delivers it, shortcuts included.
void PressShortcut(QWidget& window, const QKeySequence& keys);

// Stands in for the modal boxes of the scripted operator: while a box "shows"
// it takes the focus away from the main window, and then hands the window
// back, as a real message box does to the field whose check showed it.
class ModalBoxStandIn {
public:
    // From now on every dialog of `app`'s script takes the focus this way.
    explicit ModalBoxStandIn(ProgramFixture& app);
    ~ModalBoxStandIn();
    ModalBoxStandIn(const ModalBoxStandIn&) = delete;
    ModalBoxStandIn& operator=(const ModalBoxStandIn&) = delete;

private:
    void showAndHide();

    ProgramFixture& app_;
    QWidget box_;
    QWidget* boxField_;
};

}  // namespace kr3::test
