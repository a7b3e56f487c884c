#include <QApplication>

#include "configuration_console/main_window.h"
#include "configuration_console/program.h"
#include "platform/qt_operator_dialogs.h"
#include "platform/qt_serial_port.h"
#include "platform/number_text.h"
#include "platform/qt_settings_store.h"
#include "platform/system_locale.h"

namespace kr3::console {

// The program takes no command line and reads no environment of its own; Qt's
// own options still reach QApplication.
int ProgramMain(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("HZ"));
    QApplication::setApplicationName(QStringLiteral("KR3"));
    // Lets the desktop match the window to the installed kr3.desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("kr3"));

    platform::SetSystemDecimalSeparator(platform::SystemLocaleDecimalSeparator());

    platform::QtSettingsStore settings;
    platform::QtOperatorDialogs dialogs;
    platform::QtSerialPort port(settings);
    Program program(settings, dialogs, port);
    // Messages are modal to the main window once it exists.
    dialogs.setParent(&program.form1());
    // Every window of the program, message boxes too, carries the main window's icon.
    QApplication::setWindowIcon(program.form1().windowIcon());

    program.form1().show();
    return app.exec();
}

}  // namespace kr3::console

int main(int argc, char** argv) { return kr3::console::ProgramMain(argc, argv); }
