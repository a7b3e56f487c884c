/*
 * Builds the expected request lists and drives the program against the simulator. Bytes the link
 * sends pass through HookedPort, which can damage them and then reports the send; the constructor
 * turns that report into a number relative to the last clearRecords and hands it to onSend. The
 * simulator records what arrives, and WireOf reduces that record to the form ReadSequence and
 * WriteSequence produce, so a test can compare the two with ==.
 */
#include "e2e/console_on_simulator.h"

#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include <ostream>

#include "configuration_console/main_window.h"
#include "simulator/sim_image.h"
#include "support/link_on_simulator.h"

namespace kr3::test {

link::LinkTimings ConsoleTestTimings() { return FastLinkTimings(); }

std::ostream& operator<<(std::ostream& os, const Wire& wire) {
    return os << wire.command << ' ' << wire.address << '/' << int(wire.length);
}

std::vector<Wire> ReadSequence(bool fileLine) {
    std::vector<Wire> wire{Read(262, 2), Read(400, 4), Read(408, 4), Read(363, 4),
                           Read(348, 1), Read(424, 4), Read(340, 8)};
    if (fileLine) wire.push_back(Read(1024, 16));
    // Four reads of 15 bytes cover 512 to 571 without a gap, the same 60 bytes that setNote fills.
    for (const Wire& tail : {Read(28, 4), Read(512, 15), Read(527, 15), Read(542, 15), Read(557, 15)})
        wire.push_back(tail);
    return wire;
}

std::vector<Wire> WriteSequence(LinData data) {
    std::vector<Wire> wire{Read(268, 2), Read(262, 2), kStop,       Read(36, 16), Write(52, 16), Write(363, 4),
                           Write(68, 4), Write(0, 12),  Write(12, 12), Write(24, 4), Write(28, 8),  Write(96, 4),
                           Write(100, 12), Write(112, 4), Write(448, 8)};
    if (data == LinData::Table) {
        // Twenty blocks of 20 bytes: k = 0 starts at 608 and k = 19 at 988, ending at 1007, so the
        // write at 1008 follows on directly.
        for (int k = 0; k < 20; ++k) wire.push_back(Write(static_cast<uint32_t>(608 + 20 * k), 20));
        wire.push_back(Write(1008, 4));
    }
    for (const Wire& tail : {Write(606, 1), Write(113, 1), Write(32, 4), Write(400, 4), Write(339, 13), Write(416, 8),
                             Write(354, 13), Write(424, 4), kReset, kContinue})
        wire.push_back(tail);
    return wire;
}

std::vector<Wire> WireOf(const sim::TransducerSimulator& sim) {
    std::vector<Wire> result;
    for (const sim::Exchange& exchange : sim.exchanges())
        result.push_back({exchange.name, exchange.address, exchange.length});
    return result;
}

void HoldModalBox(int ms) {
    QDialog box;
    box.setModal(true);
    // With the box as context, the timer dies with it if the box closes sooner; otherwise reject()
    // ends exec().
    QTimer::singleShot(ms, &box, &QDialog::reject);
    box.exec();
}

std::string SimulatorImagePath(const std::string& file) {
    const std::string here = __FILE__;
    // Cuts at the last "e2e/", so a directory of that name higher up in the path does no harm.
    return here.substr(0, here.rfind("e2e/")) + "simulator/" + file;
}

HookedPort::HookedPort(platform::SettingsStore& settings) : inner_(settings) {
    inner_.onReceiveData = [this](const uint8_t* data, int size) { deliver(data, size); };
}

int HookedPort::sendBytes(const uint8_t* data, int count) {
    int sent = 0;
    if (damageSend && count > 0 && damageSend(sends_)) {
        // The caller's buffer is const, so the inversion is done on a copy and a repeat from the
        // same buffer goes out intact.
        std::vector<uint8_t> damaged(data, data + count);
        damaged.back() = static_cast<uint8_t>(~damaged.back());
        sent = inner_.sendBytes(damaged.data(), count);
    } else {
        sent = inner_.sendBytes(data, count);
    }
    if (afterSend) afterSend(sends_);
    // Counted only after both hooks have run, so damageSend and afterSend get the same number for
    // one send.
    ++sends_;
    return sent;
}

ConsoleOnSimulator::ConsoleOnSimulator(link::LinkTimings timings, sim::Options options, bool realTimeOut)
    : sim(options) {
    fixture = std::make_unique<ProgramFixture>();
    fixture->settings.setValue("Ports/Com1", sim.devicePath());
    port = std::make_unique<HookedPort>(fixture->settings);
    port->afterSend = [this](int send) {
        sendsSeen_ = send + 1;
        // With sendBase_ at 5, the port's send 7 reaches onSend as 2.
        if (onSend) onSend(send - sendBase_);
    };
    fixture->start(*port, timings);
    if (!realTimeOut) timeOut_ = std::make_unique<ReplyTimeOutFromSimulator>(sim, *port, link());
    QObject::connect(form().Prenos, &QProgressBar::valueChanged, [this](int value) { progress.push_back(value); });
}

ConsoleOnSimulator::~ConsoleOnSimulator() {
    // The program holds the port: it goes first, after what watches both.
    timeOut_.reset();
    fixture.reset();
    port.reset();
}

std::vector<Wire> ConsoleOnSimulator::wire() const { return WireOf(sim); }

bool ConsoleOnSimulator::allRequestsValid() const {
    for (const sim::Exchange& exchange : sim.exchanges())
        if (!exchange.valid || !exchange.complete) return false;
    return true;
}

void ConsoleOnSimulator::dropRepliesWhen(std::function<bool(const sim::Exchange&)> match) {
    sim.injectFaultWhen(std::move(match), sim::Fault::NoReply, 0);
}

void ConsoleOnSimulator::dropRepliesTo(uint32_t address) {
    dropRepliesWhen([address](const sim::Exchange& e) { return e.address == address; });
}

void ConsoleOnSimulator::setFloat(uint16_t address, float value) {
    const auto bytes = sim::EncodeDeviceFloat(value);
    sim.setEeprom(address, {bytes.begin(), bytes.end()});
}

void ConsoleOnSimulator::setNote(const std::string& utf8) {
    // The text must be encodable, since the result is dereferenced unchecked. The resize below
    // pads short text and also cuts anything beyond 60 bytes.
    std::vector<uint8_t> bytes = *sim::EncodeText1250(utf8);
    bytes.resize(60, ' ');
    sim.setEeprom(512, bytes);
}

void ConsoleOnSimulator::whileWaitingFor(int send, std::function<void()> action) {
    // Takes the place of any earlier onSend and stays set: after clearRecords the numbers restart,
    // and the action runs again at the same number.
    onSend = [send, action](int sent) {
        // A zero timer runs from the first pass of the link's nested event
        // loop: the request is out and the exchange waits for its reply.
        if (sent == send) QTimer::singleShot(0, action);
    };
}

void ConsoleOnSimulator::clearRecords() {
    sim.clearExchanges();
    dialogs().clear();
    // Must come before progress.clear(): a change to 100 emits valueChanged, which would otherwise
    // leave a 100 at the head of the new record.
    form().Prenos->setValue(100);
    progress.clear();
    // The port's own counter runs on; moving the base makes the next send number 0.
    sendBase_ = sendsSeen_;
}

}  // namespace kr3::test
