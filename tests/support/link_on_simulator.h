#pragma once
// The real link talking to the simulated transducer over a pseudo-terminal:
// simulator, settings (COM1 = the simulator's device), Qt serial port, a link
// UI that only remembers what it was told, scripted operator dialogs and short
// link timings. Tests of anything that transfers blocks build one of these.

#include <cstdint>
#include <functional>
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

// Short pauses and a 150 ms reply time-out: a missing reply costs about half a
// second instead of almost four.
link::LinkTimings FastLinkTimings();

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
};

}  // namespace kr3::test
