#include "support/link_on_simulator.h"

#include <QCoreApplication>

namespace kr3::test {

namespace {

platform::MemorySettingsStore& WireComOne(platform::MemorySettingsStore& settings, const std::string& device) {
    settings.setValue("Ports/Com1", device);
    return settings;
}

}  // namespace

void EnsureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "kr3-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

link::LinkTimings FastLinkTimings() {
    link::LinkTimings timings;
    timings.openPauseMs = 5;
    timings.sendPauseMs = 1;
    timings.retryPauseMs = 20;
    timings.replyTimeoutMs = 150;
    return timings;
}

LinkOnSimulator::LinkOnSimulator(link::LinkTimings linkTimings, sim::Options options)
    : sim((EnsureQtApplication(), options)),
      timings(linkTimings),
      port(WireComOne(settings, sim.devicePath())),
      link(ui, port, settings, dialogs, timings) {
    link.FormCreate();
}

std::vector<sim::Exchange> LinkOnSimulator::requests(const std::string& name) const {
    std::vector<sim::Exchange> picked;
    for (const sim::Exchange& exchange : sim.exchanges())
        if (exchange.name == name) picked.push_back(exchange);
    return picked;
}

std::vector<std::pair<uint32_t, uint8_t>> LinkOnSimulator::frames(const std::string& name) const {
    std::vector<std::pair<uint32_t, uint8_t>> result;
    for (const sim::Exchange& exchange : requests(name)) result.emplace_back(exchange.address, exchange.length);
    return result;
}

void LinkOnSimulator::dropRepliesWhen(std::function<bool(const sim::Exchange&)> match) {
    sim.injectFaultWhen(std::move(match), sim::Fault::NoReply, timings.attempts);
}

}  // namespace kr3::test
