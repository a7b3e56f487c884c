#pragma once
// An in-process serial port whose behaviour a test scripts exactly: whether
// each opening works, what each send returns, and which bytes arrive after
// each send, in which portions. It records every call in order.
//
// Deliveries follow what happens, not the clock: a send's deliveries arrive
// one per pass of the event loop, in order, starting with the first pass of
// the link's wait, so a test's outcome does not hang on how fast the machine
// is. When a send's deliveries are done, timeOut runs: the fixture points it
// at the link's reply timer, which then runs out at once instead of after a
// time a loaded machine might overrun.

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace kr3::test {

using Bytes = std::vector<uint8_t>;

// A QObject only so that its timed deliveries die with it.
class ScriptedSerialPort : public QObject, public platform::SerialPort {
public:
    // Bytes that arrive in one delivery (split into portions of at most 255
    // bytes, as the real driver does), or an action taken at that point in
    // their place (the operator's click while the link waits).
    struct Delivery {
        Delivery(Bytes bytes, int afterMs = 0) : afterMs(afterMs), bytes(std::move(bytes)) {}
        static Delivery Action(std::function<void()> action) {
            Delivery d({});
            d.action = std::move(action);
            return d;
        }
        static Delivery Late(Bytes bytes, int sendsLater) {
            Delivery d(std::move(bytes));
            d.sendsLater = sendsLater;
            return d;
        }

        // Milliseconds after the previous delivery of the same send (or after
        // the send itself); 0 is the next pass of the event loop. Only the test
        // of the link's real timings waits for the clock.
        int afterMs = 0;
        Bytes bytes;
        std::function<void()> action;
        // Arrives in the wait of a later send instead, ahead of that send's own
        // deliveries: a reply that came too late for its own attempt.
        int sendsLater = 0;
    };
    using Reply = std::vector<Delivery>;

    // The reply to the next send that has none yet; an empty Reply is silence.
    void scriptReply(Reply reply) { replies_.push_back(std::move(reply)); }
    void scriptReply(Bytes bytes, int afterMs = 0) { scriptReply(Reply{Delivery(std::move(bytes), afterMs)}); }
    void scriptSilence() { replies_.emplace_back(); }
    // Asked for a reply when no scripted one is left; silence when unset.
    std::function<Reply(const Bytes& request)> responder;
    // Runs in the pass after the last delivery for a send, while that send is
    // the latest one and the port is still open: nothing more will come for it.
    std::function<void()> timeOut;

    // Results of the coming sends, in order; without one a send takes all bytes.
    void scriptSendResult(int result) { sendResults_.push_back(result); }
    // Results of the coming openings, in order; without one an opening works.
    void scriptOpen(bool works) { openResults_.push_back(works); }
    void failEveryOpen(bool fail) { failEveryOpen_ = fail; }

    // Bytes that arrive now, outside any script (from a test's own timer or signal).
    void deliverNow(const Bytes& bytes) { deliver(bytes.data(), static_cast<int>(bytes.size())); }
    // Sizes of the portions handed to the receiver so far.
    const std::vector<int>& deliveredPortions() const { return portions_; }

    void open(int comNumber) override;
    bool isOpen() const override { return open_; }
    int sendBytes(const uint8_t* data, int count) override;
    // Scripted bytes arrive after their send, never before the next one, so
    // there is nothing to drop; only counted (not in calls()).
    void discardInput() override { ++discards_; }
    int discards() const { return discards_; }
    void setDTR(bool on) override;
    void setRTS(bool on) override;
    void close() override;

    // What happened, in order: "open 1", "open 3 failed", "dtr", "rts", "send 17", "close".
    const std::vector<std::string>& calls() const { return calls_; }
    int countCalls(const std::string& prefix) const;
    const std::vector<Bytes>& sent() const { return sent_; }
    int sendCount() const { return static_cast<int>(sent_.size()); }
    int openedCom() const { return openedCom_; }

private:
    void schedule(Reply reply);
    void runFrom(std::shared_ptr<const Reply> steps, std::size_t next, int send, int generation);
    void deliver(const uint8_t* data, int size);

    bool open_ = false;
    int openedCom_ = 0;
    // Bumped at every closing: bytes on their way to a closed port are lost.
    int generation_ = 0;
    bool failEveryOpen_ = false;
    int discards_ = 0;
    std::deque<Reply> replies_;
    // Late deliveries by the number of the send whose wait they arrive in.
    std::map<int, Reply> late_;
    std::deque<int> sendResults_;
    std::deque<bool> openResults_;
    std::vector<std::string> calls_;
    std::vector<Bytes> sent_;
    std::vector<int> portions_;
};

// A reply frame as the transducer sends it: preamble, delimiter, address,
// command, count, data, check byte. `data` starts with the two status bytes.
struct ReplyShape {
    Bytes data;
    uint8_t command = 0x71;
    uint8_t delimiter = 0x86;
    Bytes preamble{0xFF, 0xFF};
    Bytes address;  // empty: the link's DeviceAddress (a long frame) or one byte 0 (short)
};
Bytes BuildReply(const ReplyShape& shape);
// A long reply with status bytes 0, 0 followed by the payload.
Bytes GoodReply(const Bytes& payload, uint8_t command = 0x71);

// The same bytes, one delivery per byte, each in a pass of its own.
ScriptedSerialPort::Reply OneBytePerDelivery(const Bytes& bytes);

}  // namespace kr3::test
