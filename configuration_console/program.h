#pragma once
// Start-up: the program's four windows, created in their fixed order and alive
// for the whole run. The main window comes first because the link selects the
// port choice on it and the information window reads its brand.

#include <memory>

#include "platform/operator_dialogs.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "transducer_link/transducer_link.h"

namespace kr3::lin {
class TForm4;
}

namespace kr3::console {

class TForm1;
class TForm5;

class Program {
public:
    Program(platform::SettingsStore& settings, platform::OperatorDialogs& dialogs, platform::SerialPort& port,
            link::LinkTimings timings = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TForm1& form1() { return *form1_; }
    link::TransducerLink& form2() { return *form2_; }
    lin::TForm4& form4() { return *form4_; }
    TForm5& form5() { return *form5_; }

private:
    // Destroyed in reverse: the windows that refer to the main window go first.
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<link::TransducerLink> form2_;
    std::unique_ptr<lin::TForm4> form4_;
    std::unique_ptr<TForm5> form5_;
};

}  // namespace kr3::console
