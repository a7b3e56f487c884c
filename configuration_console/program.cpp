#include "configuration_console/program.h"

#include "configuration_console/information_window.h"
#include "configuration_console/main_window.h"
#include "linearization/points_dialog.h"

namespace kr3::console {

Program::Program(platform::SettingsStore& settings, platform::OperatorDialogs& dialogs, platform::SerialPort& port,
                 link::LinkTimings timings) {
    form1_ = std::make_unique<TForm1>(dialogs, settings);
    form2_ = std::make_unique<link::TransducerLink>(*form1_, port, settings, dialogs, timings);
    form1_->Form2 = form2_.get();
    form2_->FormCreate();
    // Top-level windows of their own: as children of the main window their
    // components would turn up among the main window's by name.
    form4_ = std::make_unique<lin::TForm4>(form1_->workArea(), dialogs, nullptr);
    // The point file is chosen through the main window's own file dialog: its
    // title, filter, brand folder and the name that the completeness test asks for.
    form4_->setOpenDialog(form1_->OpenDialog1);
    form4_->setMainWindow(form1_.get());
    form1_->Form4 = form4_.get();
    form5_ = std::make_unique<TForm5>(*form1_, nullptr);
    form1_->Form5 = form5_.get();
}

Program::~Program() {
    form1_->Form5 = nullptr;
    form1_->Form4 = nullptr;
    form1_->Form2 = nullptr;
}

}  // namespace kr3::console
