#pragma once
// The link to the transducer: builds request frames, runs one exchange at a
// time over the serial port (open, send up to three times, wait for the reply,
// close), parses the reply byte by byte and keeps the outcome in its flags.

#include <QObject>

#include <array>
#include <cstdint>
#include <string>

#include "platform/operator_dialogs.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"

namespace kr3::link {

// What the link reads from and shows on the main window.
class LinkUi {
public:
    virtual ~LinkUi() = default;
    virtual int selectedPortIndex() const = 0;    // SetCom.ItemIndex, 0..7
    virtual void selectPortIndex(int index) = 0;  // SetCom.ItemIndex :=
    virtual void setTransferPosition(int position) = 0;  // Transfer1.Position :=
};

struct LinkTimings {
    int openPauseMs = 50;       // after raising DTR and RTS
    int sendPauseMs = 1;        // after each send
    int retryPauseMs = 200;     // after an attempt without a complete reply
    int replyTimeoutMs = 1000;  // Timer2
    int attempts = 3;
};

class TransducerLink : public QObject {
    Q_OBJECT
public:
    TransducerLink(LinkUi& ui, platform::SerialPort& port, platform::SettingsStore& settings,
                   platform::OperatorDialogs& dialogs, LinkTimings timings = {}, QObject* parent = nullptr);
    ~TransducerLink() override;

    // Start-up: clears the byte queue, selects the port kept in "ComPort", PortOpen := 0.
    void FormCreate();

    void PrepareCommand(const std::string& name, int32_t value, uint8_t len);
    void SendCommand();
    void ReadKonst(uint16_t address, uint8_t len);
    void ReadVar(uint16_t address, uint8_t len);
    void SetComClick();

    // Request payload, positions 0..50 (a write's data at 1..Len).
    std::array<uint8_t, 51> TxData{};
    // Reply data, positions 1..51 (1 and 2 are the status bytes); index 0 unused.
    std::array<uint8_t, 52> RxData{};

    uint8_t LinkError = 0;
    uint8_t PortOpen = 0;
    uint8_t PortChanged = 0;
    uint8_t TimedOut = 0;
    uint8_t ReplyComplete = 0;

private:
    LinkUi& ui_;
    platform::SerialPort& port_;
    platform::SettingsStore& settings_;
    platform::OperatorDialogs& dialogs_;
    LinkTimings timings_;
};

}  // namespace kr3::link
