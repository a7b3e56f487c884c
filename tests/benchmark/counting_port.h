#pragma once
// The serial port of the whole-sequence benchmarks, counting the bytes that go
// each way in every exchange.

#include <utility>
#include <vector>

#include "platform/qt_serial_port.h"
#include "platform/settings_store.h"

namespace kr3::benchmark {

// The serial port with a count of the bytes of each exchange: a send opens a
// new exchange's record (a repeated attempt would open another), received
// bytes go to the record of the exchange that sent last.
class CountingPort : public platform::SerialPort {
public:
    explicit CountingPort(platform::SettingsStore& settings) : inner_(settings) {
        inner_.onReceiveData = [this](const uint8_t* data, int size) {
            if (!exchanges_.empty()) exchanges_.back().replyBytes += size;
            deliver(data, size);
        };
    }
    void open(int comNumber) override { inner_.open(comNumber); }
    bool isOpen() const override { return inner_.isOpen(); }
    int sendBytes(const uint8_t* data, int count) override {
        exchanges_.push_back({count, 0});
        return inner_.sendBytes(data, count);
    }
    void discardInput() override { inner_.discardInput(); }
    void setDTR(bool on) override { inner_.setDTR(on); }
    void setRTS(bool on) override { inner_.setRTS(on); }
    void close() override { inner_.close(); }

    struct Counted {
        int requestBytes;
        int replyBytes;
    };
    std::vector<Counted> takeExchanges() { return std::exchange(exchanges_, {}); }

private:
    platform::QtSerialPort inner_;
    std::vector<Counted> exchanges_;
};

}  // namespace kr3::benchmark
