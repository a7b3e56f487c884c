// The QSerialPort driver on a pseudo-terminal: line settings, exclusive
// opening, modem lines that do not exist, received bytes in portions the link
// can count, and the line on standard error when a device cannot be opened.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "platform/qt_serial_port.h"
#include "platform/settings_store.h"
#include "support/memory_settings_store.h"
#include "support/link_on_simulator.h"

namespace kr3::platform {
namespace {

using Bytes = std::vector<uint8_t>;

// A pseudo-terminal pair; the test plays the device on the master side. The
// slave stays open here too, so that the port's closing never hangs it up.
class Pty {
public:
    Pty() {
        char name[128] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) path_ = name;
        if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& path() const { return path_; }
    // The device goes away: the port's side hangs up.
    void closeMaster() {
        ::close(master_);
        master_ = -1;
    }
    int slave() const { return slave_; }
    void write(const Bytes& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Waits (with a ceiling) until `count` bytes wait to be read on the port's side.
    bool waitUntilPending(int count) const {
        QElapsedTimer clock;
        clock.start();
        int pending = 0;
        while (ioctl(slave_, FIONREAD, &pending) == 0 && pending < count && clock.elapsed() < 10000) usleep(1000);
        return pending >= count;
    }
    // What the program wrote, waiting up to timeoutMs for `count` bytes.
    Bytes read(std::size_t count, int timeoutMs = 10000) const {
        Bytes got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < count && clock.elapsed() < timeoutMs) {
            uint8_t buffer[512];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0)
                got.insert(got.end(), buffer, buffer + n);
            else
                usleep(1000);
        }
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Standard error goes to a temporary file from construction until text().
class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        if (file_ == nullptr) return;
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() {
        restore();
        if (file_ != nullptr) std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written meanwhile; standard error is back where it was.
    std::string text() {
        restore();
        std::string written;
        if (file_ == nullptr) return "(no temporary file for standard error)";
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) written.push_back(static_cast<char>(c));
        return written;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    std::FILE* file_;
    int saved_ = -1;
};

// What opening COMn writes on standard error.
std::string StderrOfOpening(QtSerialPort& port, int comNumber) {
    StderrCapture capture;
    port.open(comNumber);
    return capture.text();
}

std::string FailureLine(int comNumber, const std::string& device, const std::string& reason) {
    return "kr3: COM" + std::to_string(comNumber) + " (" + device + ") cannot be opened: " + reason + "\n";
}

class QtSerialPortOnPty : public ::testing::Test {
protected:
    QtSerialPortOnPty() {
        test::EnsureQtApplication();
        settings.setValue("Ports/Com2", pty.path());
    }

    // Runs the event loop until `done` or the time is up (a ceiling only).
    static void SpinUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    Pty pty;
    MemorySettingsStore settings;
    QtSerialPort port{settings};
};

TEST_F(QtSerialPortOnPty, OpensTheConfiguredDeviceWithTheTransducersLine) {
    ASSERT_FALSE(pty.path().empty());
    port.open(2);
    ASSERT_TRUE(port.isOpen()) << port.lastError();
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B2400);
    EXPECT_EQ(cfgetispeed(&t), B2400);
    // Odd parity: a Linux pseudo-terminal carries no parity bit and clears
    // PARENB itself, but keeps PARODD as the driver set it.
    EXPECT_TRUE(t.c_cflag & PARODD);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
    port.close();
    EXPECT_FALSE(port.isOpen());
}

TEST_F(QtSerialPortOnPty, ModemLinesThatDoNotExistAreNoError) {
    port.open(2);
    ASSERT_TRUE(port.isOpen());
    port.setDTR(true);
    port.setRTS(true);
    EXPECT_TRUE(port.isOpen());
    const Bytes request{0xFF, 0xFF, 0x82, 1, 2, 3};
    EXPECT_EQ(port.sendBytes(request.data(), static_cast<int>(request.size())), 6);
    EXPECT_EQ(pty.read(6), request);
}

TEST_F(QtSerialPortOnPty, BytesWaitingAtOpeningAreDiscarded) {
    // Raw, as the port sets it, so that bytes without a line end count as waiting.
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave(), &t), 0);
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &t), 0);
    pty.write({1, 2, 3});
    // The terminal hands written bytes on in the background: open only once
    // they wait on the port's side.
    ASSERT_TRUE(pty.waitUntilPending(3));
    port.open(2);
    ASSERT_TRUE(port.isOpen());
    Bytes received;
    port.onReceiveData = [&](const uint8_t* data, int n) { received.insert(received.end(), data, data + n); };
    // A byte written after the opening arrives; anything kept from before
    // would arrive ahead of it.
    pty.write({0x55});
    SpinUntil([&] { return !received.empty(); });
    EXPECT_EQ(received, Bytes{0x55});
}

TEST_F(QtSerialPortOnPty, LargeReadsArriveInPortionsOfAtMost255) {
    port.open(2);
    ASSERT_TRUE(port.isOpen());
    Bytes received;
    std::vector<int> portions;
    port.onReceiveData = [&](const uint8_t* data, int n) {
        portions.push_back(n);
        received.insert(received.end(), data, data + n);
    };
    Bytes sent(700);
    std::iota(sent.begin(), sent.end(), 0);
    pty.write(sent);
    SpinUntil([&] { return received.size() >= sent.size(); });
    EXPECT_EQ(received, sent);
    for (int n : portions) EXPECT_LE(n, 255);
}

TEST_F(QtSerialPortOnPty, OpenedExclusively) {
    port.open(2);
    ASSERT_TRUE(port.isOpen());
    QtSerialPort other(settings);
    other.open(2);
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(other.lastError().empty());
    port.close();
    // Closed again, the device can be opened by anyone, over and over.
    for (int i = 0; i < 3; ++i) {
        other.open(2);
        EXPECT_TRUE(other.isOpen()) << other.lastError();
        other.close();
    }
}

TEST_F(QtSerialPortOnPty, DeviceThatGoesAwayLeavesThePortClosed) {
    port.open(2);
    ASSERT_TRUE(port.isOpen());
    pty.closeMaster();
    SpinUntil([&] { return !port.isOpen(); });
    EXPECT_FALSE(port.isOpen());
    const uint8_t b = 0;
    EXPECT_EQ(port.sendBytes(&b, 1), 0);
}

TEST_F(QtSerialPortOnPty, OpeningAnOpenPortDoesNothing) {
    port.open(2);
    ASSERT_TRUE(port.isOpen());
    settings.setValue("Ports/Com2", "/dev/kr3-no-such-device");
    port.open(2);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(QtSerialPortOnPty, MissingDeviceIsNotOpen) {
    settings.setValue("Ports/Com3", "/dev/kr3-no-such-device");
    port.open(3);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.lastError().empty());
    const uint8_t b = 0;
    EXPECT_EQ(port.sendBytes(&b, 1), 0);
    port.close();  // nothing open: nothing happens
}

TEST_F(QtSerialPortOnPty, MissingDeviceIsToldOnStandardError) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string device = folder.filePath("ttyKR3").toStdString();
    settings.setValue("Ports/Com3", device);
    EXPECT_EQ(StderrOfOpening(port, 3), FailureLine(3, device, "No such file or directory"));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(QtSerialPortOnPty, DeviceWithoutPermissionIsToldOnStandardError) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens a device whatever its permissions";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string device = folder.filePath("ttyKR3").toStdString();
    const int fd = ::open(device.c_str(), O_CREAT | O_WRONLY, 0);
    ASSERT_GE(fd, 0);
    ::close(fd);
    settings.setValue("Ports/Com3", device);
    EXPECT_EQ(StderrOfOpening(port, 3), FailureLine(3, device, "Permission denied"));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(QtSerialPortOnPty, DeviceLockedByAnotherPortIsToldAsInUse) {
    port.open(2);
    ASSERT_TRUE(port.isOpen());
    QtSerialPort other(settings);
    EXPECT_EQ(StderrOfOpening(other, 2),
              FailureLine(2, pty.path(), "in use by another program (its lock file is held)"));
    EXPECT_FALSE(other.isOpen());
}

TEST_F(QtSerialPortOnPty, DeviceHeldExclusivelyByAnotherProgramIsToldAsInUse) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens a device held exclusively";
    // Another program that opened the device without a lock file but asked
    // for exclusive use.
    ASSERT_EQ(ioctl(pty.slave(), TIOCEXCL), 0);
    EXPECT_EQ(StderrOfOpening(port, 2),
              FailureLine(2, pty.path(), "in use by another program (Device or resource busy)"));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(QtSerialPortOnPty, SuccessfulOpeningWritesNothingOnStandardError) {
    EXPECT_EQ(StderrOfOpening(port, 2), "");
    EXPECT_TRUE(port.isOpen()) << port.lastError();
}

TEST_F(QtSerialPortOnPty, SendOnClosedPortWritesNothing) {
    const uint8_t b = 0x55;
    EXPECT_EQ(port.sendBytes(&b, 1), 0);
}

TEST(QtSerialPortNames, DevicePathsFromTheSettings) {
    MemorySettingsStore settings;
    QtSerialPort port(settings);
#ifdef Q_OS_WIN
    EXPECT_EQ(port.deviceName(1), "COM1");
    EXPECT_EQ(port.deviceName(8), "COM8");
#else
    EXPECT_EQ(port.deviceName(1), "/dev/ttyS0");
    EXPECT_EQ(port.deviceName(8), "/dev/ttyS7");
    settings.setValue("Ports/Com4", "/dev/ttyUSB0");
    EXPECT_EQ(port.deviceName(4), "/dev/ttyUSB0");
    settings.setValue("Ports/Com5", "");
    EXPECT_EQ(port.deviceName(5), "/dev/ttyS4");
#endif
    EXPECT_EQ(PortSettingKey(3), "Ports/Com3");
}

}  // namespace
}  // namespace kr3::platform
