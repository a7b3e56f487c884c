/*
 * Plays a scripted conversation over a serial port and logs it. A send takes its reply from the
 * scripted queue, or from responder when the queue is empty, and schedule merges it with the late
 * deliveries due for that send. runFrom then walks the steps, one single-shot timer each, and ends
 * with timeOut. close raises generation_, which turns timers still pending into no-ops. BuildReply
 * and its helpers make the frame bytes that such replies carry.
 */
#include "support/scripted_serial_port.h"

#include <QTimer>

#include "transducer_link/frames.h"

namespace kr3::test {

void ScriptedSerialPort::open(int comNumber) {
    if (open_) return;
    bool works = !failEveryOpen_;
    if (!openResults_.empty()) {
        // A scripted result outranks failEveryOpen_, so a chosen opening can still succeed while
        // the others fail.
        works = openResults_.front();
        openResults_.pop_front();
    }
    calls_.push_back("open " + std::to_string(comNumber) + (works ? "" : " failed"));
    if (!works) return;
    open_ = true;
    openedCom_ = comNumber;
}

int ScriptedSerialPort::sendBytes(const uint8_t* data, int count) {
    calls_.push_back("send " + std::to_string(count));
    if (!open_) return 0;
    int result = count;
    if (!sendResults_.empty()) {
        result = sendResults_.front();
        sendResults_.pop_front();
    }
    // A send that takes nothing is not added to sent_ and uses up no reply, so the script stays in
    // step with the sends that went out.
    if (result == 0) return 0;
    sent_.emplace_back(data, data + count);
    Reply reply;
    if (!replies_.empty()) {
        reply = std::move(replies_.front());
        replies_.pop_front();
    } else if (responder) {
        reply = responder(sent_.back());
    }
    schedule(std::move(reply));
    return result;
}

void ScriptedSerialPort::setDTR(bool on) { calls_.push_back(on ? "dtr" : "dtr off"); }
void ScriptedSerialPort::setRTS(bool on) { calls_.push_back(on ? "rts" : "rts off"); }

void ScriptedSerialPort::close() {
    calls_.push_back("close");
    open_ = false;
    ++generation_;
}

int ScriptedSerialPort::countCalls(const std::string& prefix) const {
    int n = 0;
    // Matches at position 0 only; "dtr" therefore counts "dtr off" too.
    for (const auto& call : calls_)
        if (call.rfind(prefix, 0) == 0) ++n;
    return n;
}

void ScriptedSerialPort::schedule(Reply reply) {
    const int send = sendCount();
    Reply steps;
    if (auto late = late_.find(send); late != late_.end()) {
        steps = std::move(late->second);
        late_.erase(late);
    }
    for (Delivery& delivery : reply) {
        if (delivery.sendsLater > 0) {
            // With sendsLater 1, a delivery scripted for send 2 is kept under 3 and put ahead of
            // send 3's own steps.
            const int later = send + delivery.sendsLater;
            delivery.sendsLater = 0;
            late_[later].push_back(std::move(delivery));
        } else {
            steps.push_back(std::move(delivery));
        }
    }
    runFrom(std::make_shared<const Reply>(std::move(steps)), 0, send, generation_);
}

void ScriptedSerialPort::runFrom(std::shared_ptr<const Reply> steps, std::size_t next, int send, int generation) {
    // Everything arrives from the event loop, as a real port's bytes do: never
    // inside the send itself. Bytes on their way to a closed port are lost.
    if (next == steps->size()) {
        // A newer send makes this timeout stale, though it does not stop the older send's
        // remaining deliveries.
        QTimer::singleShot(0, this, [this, send, generation] {
            if (timeOut && open_ && generation == generation_ && send == sendCount()) timeOut();
        });
        return;
    }
    QTimer::singleShot((*steps)[next].afterMs, Qt::PreciseTimer, this, [this, steps, next, send, generation] {
        // After a close and a reopening open_ is true again; only the generation tells that these
        // bytes belonged to the earlier opening.
        if (!open_ || generation != generation_) return;
        const Delivery& delivery = (*steps)[next];
        if (delivery.action)
            delivery.action();
        else
            deliver(delivery.bytes.data(), static_cast<int>(delivery.bytes.size()));
        // Queued after the receiver has run, so the next afterMs counts from the end of this
        // delivery.
        runFrom(steps, next + 1, send, generation);
    });
}

void ScriptedSerialPort::deliver(const uint8_t* data, int size) {
    platform::DeliverInPortions(data, size, [this](const uint8_t* portion, int n) {
        portions_.push_back(n);
        if (onReceiveData) onReceiveData(portion, n);
    });
}

Bytes BuildReply(const ReplyShape& shape) {
    Bytes frame = shape.preamble;
    const std::size_t delimiterPos = frame.size();
    frame.push_back(shape.delimiter);
    const bool shortFrame = shape.delimiter == 0x06 || shape.delimiter == 0x01;
    if (!shape.address.empty())
        frame.insert(frame.end(), shape.address.begin(), shape.address.end());
    else if (shortFrame)
        frame.push_back(0x00);
    else
        frame.insert(frame.end(), link::DeviceAddress.begin(), link::DeviceAddress.end());
    frame.push_back(shape.command);
    frame.push_back(static_cast<uint8_t>(shape.data.size()));
    frame.insert(frame.end(), shape.data.begin(), shape.data.end());
    uint8_t check = 0;
    // The check byte leaves out the preamble. For GoodReply with an empty payload it is 0x86 ^
    // 0x80 ^ 0x71 ^ 0x02 = 0x75.
    for (std::size_t i = delimiterPos; i < frame.size(); ++i) check ^= frame[i];
    frame.push_back(check);
    return frame;
}

Bytes GoodReply(const Bytes& payload, uint8_t command) {
    ReplyShape shape;
    shape.command = command;
    shape.data = {0x00, 0x00};
    shape.data.insert(shape.data.end(), payload.begin(), payload.end());
    return BuildReply(shape);
}

ScriptedSerialPort::Reply OneBytePerDelivery(const Bytes& bytes) {
    ScriptedSerialPort::Reply reply;
    for (uint8_t byte : bytes) reply.emplace_back(Bytes{byte});
    return reply;
}

}  // namespace kr3::test
