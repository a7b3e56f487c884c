#include "platform/qt_serial_port.h"

#include <QSerialPort>

namespace kr3::platform {

QtSerialPort::QtSerialPort(SettingsStore& settings, QObject* parent)
    : QObject(parent), settings_(settings), port_(std::make_unique<QSerialPort>()) {}
QtSerialPort::~QtSerialPort() = default;
std::string QtSerialPort::deviceName(int comNumber) const { return "COM" + std::to_string(comNumber); }
void QtSerialPort::open(int) {}
bool QtSerialPort::isOpen() const { return false; }
int QtSerialPort::sendBytes(const uint8_t*, int) { return 0; }
void QtSerialPort::setDTR(bool) {}
void QtSerialPort::setRTS(bool) {}
void QtSerialPort::close() {}

}  // namespace kr3::platform
