#include "transducer_link/transducer_link.h"

namespace kr3::link {

TransducerLink::TransducerLink(LinkUi& ui, platform::SerialPort& port, platform::SettingsStore& settings,
                               platform::OperatorDialogs& dialogs, LinkTimings timings, QObject* parent)
    : QObject(parent), ui_(ui), port_(port), settings_(settings), dialogs_(dialogs), timings_(timings) {}

TransducerLink::~TransducerLink() = default;

void TransducerLink::FormCreate() {
    ui_.selectPortIndex(0);
    if (const auto kept = settings_.value(platform::kComPortKey)) {
        for (int k = 1; k <= 8; ++k)
            if (*kept == "Com" + std::to_string(k)) ui_.selectPortIndex(k - 1);
    }
    PortOpen = 0;
}

void TransducerLink::PrepareCommand(const std::string&, int32_t, uint8_t) {}
void TransducerLink::SendCommand() { LinkError = 1; }
void TransducerLink::ReadKonst(uint16_t address, uint8_t len) {
    PrepareCommand("ReadEEPROM", address, len);
    SendCommand();
}
void TransducerLink::ReadVar(uint16_t address, uint8_t len) {
    PrepareCommand("ReadRAM", address, len);
    SendCommand();
}
void TransducerLink::SetComClick() {
    PortOpen = 0;
    PortChanged = 1;
}

}  // namespace kr3::link
