#include "platform/qt_serial_port.h"

#include <QByteArray>
#include <QSerialPort>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kr3::platform {

namespace {

// Setting up a port that is already configured this way costs nothing, and a
// device that cannot do one of these (a pseudo-terminal has no modem lines,
// some adapters refuse some ioctls) still carries bytes: failures of the line
// settings are not failures of the opening.
void ConfigureLine(QSerialPort& port) {
    port.setBaudRate(QSerialPort::Baud2400);
    port.setParity(QSerialPort::OddParity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}

// Why the device could not be opened, in words the technician can act on.
// For the device's own refusals (missing, not permitted, held exclusively)
// QSerialPort passes on the system's text; when another program holds the
// device's lock file it says only "Permission error while locking the device",
// which reads like missing rights.
std::string OpeningFailureReason(const QSerialPort& port) {
    const QString text = port.errorString();
    if (port.error() == QSerialPort::PermissionError) {
        if (text == QSerialPort::tr("Permission error while locking the device"))
            return "in use by another program (its lock file is held)";
        // Another program opened it and set TIOCEXCL.
        if (text == QString::fromLocal8Bit(std::strerror(EBUSY)))
            return "in use by another program (" + text.toStdString() + ")";
    }
    return text.toStdString();
}

}  // namespace

std::string PortSettingKey(int comNumber) { return "Ports/Com" + std::to_string(comNumber); }

QtSerialPort::QtSerialPort(SettingsStore& settings, QObject* parent)
    : QObject(parent), settings_(settings), port_(std::make_unique<QSerialPort>()) {
    connect(port_.get(), &QSerialPort::readyRead, this, &QtSerialPort::takeReceivedBytes);
    // A device that went away (an unplugged USB adapter, a hung-up terminal)
    // leaves a dead handle that reports itself readable for ever: QSerialPort
    // then raises a read error at every turn of the event loop and the CPU
    // spins. Close it, so that isOpen() tells the truth and the next exchange
    // opens the device afresh once it is back.
    connect(port_.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && port_->isOpen())
            port_->close();
    });
}

QtSerialPort::~QtSerialPort() {
    if (port_->isOpen()) port_->close();
}

std::string QtSerialPort::deviceName(int comNumber) const {
#ifdef Q_OS_WIN
    return "COM" + std::to_string(comNumber);
#else
    if (auto device = settings_.value(PortSettingKey(comNumber)); device && !device->empty()) return *device;
    return "/dev/ttyS" + std::to_string(comNumber - 1);
#endif
}

void QtSerialPort::open(int comNumber) {
    if (port_->isOpen()) return;
    lastError_.clear();
    const std::string device = deviceName(comNumber);
    port_->setPortName(QString::fromStdString(device));
    ConfigureLine(*port_);
    // QSerialPort opens exclusively: on Windows the handle is not shared, on
    // Unix it takes the device's lock file and sets TIOCEXCL.
    if (!port_->open(QIODevice::ReadWrite)) {
        lastError_ = OpeningFailureReason(*port_);
        port_->clearError();
        // The operator's box names only COMn; the device behind it and the
        // system's reason go to standard error, where the technician who set
        // up the port looks for them.
        std::fprintf(stderr, "kr3: COM%d (%s) cannot be opened: %s\n", comNumber, device.c_str(), lastError_.c_str());
        return;
    }
    // Settings given before open() are applied by it; apply them again in
    // case the device reset any of them while opening.
    ConfigureLine(*port_);
    port_->clear(QSerialPort::AllDirections);
    // DTR on, RTS off at opening, as the transducer's cable expects until the
    // link raises both.
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(false);
    port_->clearError();
}

bool QtSerialPort::isOpen() const { return port_->isOpen(); }

int QtSerialPort::sendBytes(const uint8_t* data, int count) {
    if (!port_->isOpen() || data == nullptr || count <= 0) return 0;
    port_->clearError();
    const qint64 accepted = port_->write(reinterpret_cast<const char*>(data), count);
    if (accepted <= 0) return 0;
    // Hand the bytes to the driver now, without blocking: a request is a few
    // dozen bytes and the driver's queue takes kilobytes. Whatever it does not
    // take at once goes out from the event loop of the link's wait.
    port_->flush();
    const auto error = port_->error();
    if (error == QSerialPort::WriteError || error == QSerialPort::ResourceError ||
        error == QSerialPort::NotOpenError) {
        port_->clearError();
        return 0;
    }
    return static_cast<int>(accepted);
}

void QtSerialPort::discardInput() {
    if (!port_->isOpen()) return;
    // Both the bytes QSerialPort has read ahead and the ones still in the
    // device's queue.
    port_->clear(QSerialPort::Input);
    port_->clearError();
}

void QtSerialPort::setDTR(bool on) {
    if (!port_->isOpen()) return;
    port_->setDataTerminalReady(on);
    port_->clearError();  // no modem lines on this device: not an error
}

void QtSerialPort::setRTS(bool on) {
    if (!port_->isOpen()) return;
    port_->setRequestToSend(on);
    port_->clearError();
}

void QtSerialPort::close() {
    if (port_->isOpen()) port_->close();
    port_->clearError();
}

void QtSerialPort::takeReceivedBytes() {
    const QByteArray bytes = port_->readAll();
    deliver(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(bytes.size()));
}

}  // namespace kr3::platform
