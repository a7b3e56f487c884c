#pragma once
// The real link talking to the simulated transducer over a pseudo-terminal:
// simulator, settings (COM1 = the simulator's device), Qt serial port, a link
// UI that only remembers what it was told, scripted operator dialogs and short
// link timings. Tests of anything that transfers blocks build one of these.
//
// The reply time-out of the rigs is a ceiling only: the simulator tells when
// no reply the link would accept comes for the request in flight, and the
// link's reply timer is then run out at once. No case hangs on whether the
// machine answers within a short time-out.

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt_serial_port.h"
#include "support/scripted_dialogs.h"
#include "platform/settings_store.h"
#include "support/memory_settings_store.h"
#include "simulator/transducer_simulator.h"
#include "transducer_link/transducer_link.h"

namespace kr3::test {

// The link's nested wait needs an event loop; creates a QCoreApplication when
// the test program has no application object yet.
void EnsureQtApplication();

// Short pauses and a reply time-out that only a hung exchange reaches: a
// missing reply ends its attempt through ReplyTimeOutFromSimulator.
link::LinkTimings FastLinkTimings();

// Runs the link's reply timer out as soon as the simulator has shown that no
// reply the link would accept comes for the request in flight: the request
// was damaged, its reply was dropped or delayed, or the reply is one the link
// rejects before its check byte and the link has taken all of it in.
class ReplyTimeOutFromSimulator {
public:
    ReplyTimeOutFromSimulator(sim::TransducerSimulator& sim, platform::SerialPort& port, link::TransducerLink& link);
    ~ReplyTimeOutFromSimulator();
    ReplyTimeOutFromSimulator(const ReplyTimeOutFromSimulator&) = delete;
    ReplyTimeOutFromSimulator& operator=(const ReplyTimeOutFromSimulator&) = delete;

private:
    struct Relay;
    void recorded(const sim::Exchange& exchange);
    void runOutWhenAllTakenIn();

    sim::TransducerSimulator& sim_;
    platform::SerialPort& port_;
    link::TransducerLink& link_;
    QObject context_;  // the simulator's news reach the GUI thread through it
    std::shared_ptr<Relay> relay_;
    // Bytes of the replies that come while the link waits, and the bytes the
    // port has handed to the link.
    std::size_t replied_ = 0;
    std::size_t received_ = 0;
    bool noAcceptedReply_ = false;
};

class RecordingLinkUi : public link::LinkUi {
public:
    int selectedPortIndex() const override { return portIndex; }
    void selectPortIndex(int index) override { portIndex = index; }
    void setTransferPosition(int position) override { transferPositions.push_back(position); }

    int portIndex = 0;
    std::vector<int> transferPositions;
};

struct LinkOnSimulator {
    explicit LinkOnSimulator(link::LinkTimings timings = FastLinkTimings(), sim::Options options = {});

    // The requests of one command, in order ("WriteEEPROM", "ReadEEPROM", ...).
    std::vector<sim::Exchange> requests(const std::string& name) const;
    // Address and length of each such request, e.g. {{0, 12}, {12, 12}}.
    std::vector<std::pair<uint32_t, uint8_t>> frames(const std::string& name) const;
    // Makes the simulator drop every reply to the request that `match` picks,
    // through all of the link's attempts.
    void dropRepliesWhen(std::function<bool(const sim::Exchange&)> match);

    sim::TransducerSimulator sim;
    platform::MemorySettingsStore settings;
    platform::ScriptedDialogs dialogs;
    RecordingLinkUi ui;
    link::LinkTimings timings;
    platform::QtSerialPort port;
    link::TransducerLink link;
    ReplyTimeOutFromSimulator timeOut{sim, port, link};
};

}  // namespace kr3::test
