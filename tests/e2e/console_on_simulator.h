#pragma once
// The whole program on the simulated transducer: the real main window
// offscreen, scripted operator dialogs, and the simulator's pseudo-terminal
// opened through the real Qt serial port driver as COM1. Records the positions
// the progress bar `Prenos` passes through.

#include <QObject>
#include <QProgressBar>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt_serial_port.h"
#include "simulator/transducer_simulator.h"
#include "support/link_on_simulator.h"
#include "support/program_fixture.h"

namespace kr3::test {

// Short pauses; a missing reply ends its attempt as soon as the simulator has
// shown it (ReplyTimeOutFromSimulator), the time-out is a ceiling only.
link::LinkTimings ConsoleTestTimings();

// One exchange as a test names it: command, address, length.
struct Wire {
    std::string command;
    uint32_t address;
    uint8_t length;
    bool operator==(const Wire&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Wire& wire);
inline Wire Read(uint32_t address, uint8_t length) { return {"ReadEEPROM", address, length}; }
inline Wire Write(uint32_t address, uint8_t length) { return {"WriteEEPROM", address, length}; }
inline const Wire kStop{"Stop", 0, 0};
inline const Wire kReset{"Reset", 0, 0};
inline const Wire kContinue{"Continue", 0, 0};

// The exchanges of a complete read, in order; `fileLine` adds the read of the
// file line after the range.
std::vector<Wire> ReadSequence(bool fileLine = false);
// The exchanges of a complete write, in order; with Table, the interval table.
enum class LinData { None, Table };
std::vector<Wire> WriteSequence(LinData data = LinData::None);
// Every request `sim` received, in order.
std::vector<Wire> WireOf(const sim::TransducerSimulator& sim);

// The Qt serial port with a hook behind every send: a test acts there as the
// operator would while the link waits for the reply.
class HookedPort : public platform::SerialPort {
public:
    explicit HookedPort(platform::SettingsStore& settings);
    void open(int comNumber) override { inner_.open(comNumber); }
    bool isOpen() const override { return inner_.isOpen(); }
    int sendBytes(const uint8_t* data, int count) override;
    void discardInput() override { inner_.discardInput(); }
    void setDTR(bool on) override { inner_.setDTR(on); }
    void setRTS(bool on) override { inner_.setRTS(on); }
    void close() override { inner_.close(); }

    // Called right after each send (each attempt), counted from 0.
    std::function<void(int send)> afterSend;
    // When it says so for a send, the request goes out with its last CRC
    // byte inverted: the transducer rejects it unheard, as after a line fault.
    std::function<bool(int send)> damageSend;

private:
    platform::QtSerialPort inner_;
    int sends_ = 0;
};

// A modal box (a file dialog, a warning) held open for `ms` above whatever
// runs: a real dialog with its own event loop, as the operator's boxes have.
void HoldModalBox(int ms);

// The path of one of the simulator's image files (tests/simulator/).
std::string SimulatorImagePath(const std::string& file);

class ConsoleOnSimulator {
public:
    // With realTimeOut, every attempt waits for the link's own time-out, as
    // against a real transducer: for the tests of replies that come late.
    explicit ConsoleOnSimulator(link::LinkTimings timings = ConsoleTestTimings(), sim::Options options = {},
                                bool realTimeOut = false);
    ~ConsoleOnSimulator();

    sim::TransducerSimulator sim;
    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<HookedPort> port;

    console::TForm1& form() { return fixture->form1(); }
    link::TransducerLink& link() { return fixture->form2(); }
    platform::ScriptedDialogs& dialogs() { return fixture->dialogs; }

    // Every request the simulator received, in order; all of them must have
    // been valid frames.
    std::vector<Wire> wire() const;
    bool allRequestsValid() const;

    // The simulator drops every reply to the requests `match` picks, through
    // all of the link's attempts.
    void dropRepliesWhen(std::function<bool(const sim::Exchange&)> match);
    void dropRepliesTo(uint32_t address);

    void setFloat(uint16_t address, float value);
    void setNote(const std::string& utf8);  // filled up with blanks to 60 bytes

    // The positions Prenos took since the last clear, in order.
    std::vector<int> progress;
    // Called right after each request is sent (each attempt), with its number
    // counted from 0 after the last clearRecords; the exchange is in progress.
    std::function<void(int send)> onSend;
    // Runs `action` from the event loop of the link's wait for the reply to
    // the request sent `send`-th: as the operator's click while it waits.
    void whileWaitingFor(int send, std::function<void()> action);

    // Clears the record of exchanges, messages and progress positions, and
    // puts Prenos at 100 so that a sequence's first 0 shows.
    void clearRecords();

private:
    std::unique_ptr<ReplyTimeOutFromSimulator> timeOut_;
    int sendBase_ = 0;
    int sendsSeen_ = 0;
};

}  // namespace kr3::test
