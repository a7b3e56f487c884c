#pragma once
// The serial port as the link needs it: always 2400 Bd, odd parity, 8 data bits,
// 1 stop bit, no flow control, opened for one exchange and closed after it.
// Received bytes are handed over on the GUI thread, at most 255 at a time.

#include <cstdint>
#include <functional>

namespace kr3::platform {

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // comNumber 1..8 (COM1..COM8). Opens exclusively and empties both queues;
    // does nothing when already open. Whether it worked is told by isOpen().
    virtual void open(int comNumber) = 0;
    virtual bool isOpen() const = 0;
    // The number of bytes written; 0 when closed or nothing could be written.
    virtual int sendBytes(const uint8_t* data, int count) = 0;
    // Drops every received byte not yet handed over, in the driver and in the
    // device's input queue: whatever comes in before a request is no reply to it.
    virtual void discardInput() = 0;
    // Devices that have no modem lines (a pseudo-terminal) ignore these.
    virtual void setDTR(bool on) = 0;
    virtual void setRTS(bool on) = 0;
    virtual void close() = 0;

    // Set by the link; called with each delivery of received bytes.
    std::function<void(const uint8_t* data, int size)> onReceiveData;

protected:
    // Hands received bytes to onReceiveData in portions the link can count.
    void deliver(const uint8_t* data, int size) const;
};

// The link counts a delivery in 8 bits, so no delivery is larger than this.
inline constexpr int kMaxDelivery = 255;

// Calls sink with consecutive portions of at most kMaxDelivery bytes.
template <typename Sink>
void DeliverInPortions(const uint8_t* data, int size, Sink&& sink) {
    for (int done = 0; done < size;) {
        const int portion = size - done < kMaxDelivery ? size - done : kMaxDelivery;
        sink(data + done, portion);
        done += portion;
    }
}

inline void SerialPort::deliver(const uint8_t* data, int size) const {
    if (!onReceiveData) return;
    DeliverInPortions(data, size, [this](const uint8_t* portion, int n) {
        // The receiver may drop its handler while it handles a portion.
        if (onReceiveData) onReceiveData(portion, n);
    });
}

}  // namespace kr3::platform
