#include "support/scripted_serial_port.h"

#include <QTimer>

#include "transducer_link/frames.h"

namespace kr3::test {

void ScriptedSerialPort::open(int comNumber) {
    if (open_) return;
    bool works = !failEveryOpen_;
    if (!openResults_.empty()) {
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
    if (result == 0) return 0;
    sent_.emplace_back(data, data + count);
    if (!replies_.empty()) {
        schedule(replies_.front());
        replies_.pop_front();
    } else if (responder) {
        schedule(responder(sent_.back()));
    }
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
    for (const auto& call : calls_)
        if (call.rfind(prefix, 0) == 0) ++n;
    return n;
}

void ScriptedSerialPort::schedule(const Reply& reply) {
    const int generation = generation_;
    for (const Delivery& delivery : reply) {
        // Arrives on the event loop even with afterMs 0, as a real port's
        // bytes do: never inside the send itself.
        QTimer::singleShot(delivery.afterMs, Qt::PreciseTimer, this, [this, generation, bytes = delivery.bytes] {
            if (open_ && generation == generation_) deliver(bytes.data(), static_cast<int>(bytes.size()));
        });
    }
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

ScriptedSerialPort::Reply OneBytePerDelivery(const Bytes& bytes, int firstMs, int gapMs) {
    ScriptedSerialPort::Reply reply;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        reply.push_back({firstMs + static_cast<int>(i) * gapMs, Bytes{bytes[i]}});
    return reply;
}

}  // namespace kr3::test
