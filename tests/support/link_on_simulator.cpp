/*
 * Joins the real link to the simulator and cuts short the wait for a reply that will not be
 * accepted. Two flows meet in ReplyTimeOutFromSimulator: exchanges posted from the simulator's
 * thread raise the expected byte count, and data from the port raises the received count. The
 * check runs after either one, so they may arrive in any order.
 */
#include "support/link_on_simulator.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <mutex>

namespace kr3::test {

namespace {

// Returning the store lets the constructor below write the device name before the port is built
// from it.
platform::MemorySettingsStore& WireComOne(platform::MemorySettingsStore& settings, const std::string& device) {
    settings.setValue("Ports/Com1", device);
    return settings;
}

}  // namespace

void EnsureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    // QCoreApplication keeps references to argc and argv, so both must live as long as it does.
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
    timings.replyTimeoutMs = 60000;
    return timings;
}

// The simulator's thread posts through it; it goes quiet before the GUI-side
// object it posts to is gone.
struct ReplyTimeOutFromSimulator::Relay {
    std::mutex mutex;
    ReplyTimeOutFromSimulator* target = nullptr;
};

ReplyTimeOutFromSimulator::ReplyTimeOutFromSimulator(sim::TransducerSimulator& sim, platform::SerialPort& port,
                                                     link::TransducerLink& link)
    : sim_(sim), port_(port), link_(link), relay_(std::make_shared<Relay>()) {
    relay_->target = this;
    // The handler owns a share of the relay, so the mutex outlives this object if the simulator
    // calls late. The lock is held across the posting, so context_ cannot go in the middle of it;
    // calls still queued are dropped with context_.
    sim_.setObserver([relay = relay_](const sim::Exchange& exchange) {
        const std::lock_guard lock(relay->mutex);
        if (relay->target == nullptr) return;
        ReplyTimeOutFromSimulator* target = relay->target;
        QMetaObject::invokeMethod(&target->context_, [target, exchange] { target->recorded(exchange); },
                                  Qt::QueuedConnection);
    });
    // Counted on the way from the port to the link.
    auto toLink = port_.onReceiveData;
    // The check follows toLink, so the link has had the last bytes before its timer is run out.
    port_.onReceiveData = [this, toLink](const uint8_t* data, int size) {
        received_ += static_cast<std::size_t>(size);
        if (toLink) toLink(data, size);
        runOutWhenAllTakenIn();
    };
}

ReplyTimeOutFromSimulator::~ReplyTimeOutFromSimulator() {
    const std::lock_guard lock(relay_->mutex);
    relay_->target = nullptr;
}

void ReplyTimeOutFromSimulator::recorded(const sim::Exchange& exchange) {
    using sim::Fault;
    // A late reply comes after the link has given up on it (and its bytes, lost
    // to the closed port, are never counted).
    if (!exchange.late) replied_ += exchange.reply.size();
    const Fault f = exchange.fault;
    noAcceptedReply_ = !exchange.valid || exchange.late || f == Fault::NoReply || f == Fault::ForeignAddress ||
                       f == Fault::WrongDelimiter || f == Fault::GarbageBefore;
    runOutWhenAllTakenIn();
}

void ReplyTimeOutFromSimulator::runOutWhenAllTakenIn() {
    // Both totals run on over all exchanges. With 8 bytes replied and 5 received the call returns,
    // and the next 3 bytes let it through. Clearing the flag makes it act once per exchange.
    if (!noAcceptedReply_ || received_ < replied_) return;
    noAcceptedReply_ = false;
    // Only a waiting attempt has its timer running.
    if (link_.Timer2->isActive()) link_.Timer2->start(0);
}

// Members are built in the order the header declares them, application and simulator first, so
// FormCreate runs when port, link and timeOut all exist.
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
