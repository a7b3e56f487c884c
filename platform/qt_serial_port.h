#pragma once
// The serial port on QSerialPort. COMn is the port named "COMn" on Windows; on
// Linux it is the device path kept in the setting "Ports/Com<n>", by default
// /dev/ttyS<n-1> (the usual COM1 = ttyS0 numbering).

#include <QObject>

#include <memory>
#include <string>

#include "platform/serial_port.h"
#include "platform/settings_store.h"

class QSerialPort;

namespace kr3::platform {

// The settings key that names the device of COMn on Linux.
std::string PortSettingKey(int comNumber);

class QtSerialPort : public QObject, public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPort(SettingsStore& settings, QObject* parent = nullptr);
    ~QtSerialPort() override;

    // The device that COMn opens on this system.
    std::string deviceName(int comNumber) const;

    void open(int comNumber) override;
    bool isOpen() const override;
    int sendBytes(const uint8_t* data, int count) override;
    void discardInput() override;
    void setDTR(bool on) override;
    void setRTS(bool on) override;
    void close() override;

    // Why the last opening failed (empty after a successful one), as also written
    // on standard error with the COM number and the device.
    const std::string& lastError() const { return lastError_; }

private:
    void takeReceivedBytes();

    SettingsStore& settings_;
    std::unique_ptr<QSerialPort> port_;
    std::string lastError_;
};

}  // namespace kr3::platform
