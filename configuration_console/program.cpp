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
    form4_->setTransducerBusy([form1 = form1_.get()] { return form1->transducerBusy(); });
    form1_->Form4 = form4_.get();
    form5_ = std::make_unique<TForm5>(*form1_, nullptr);
    form1_->Form5 = form5_.get();
    // Closing the main window ends the program. The other windows have no
    // parent, so Qt would otherwise keep running while one of them is shown
    // (the points dialog is not modal and often is), with the main window gone.
    for (QWidget* other : {static_cast<QWidget*>(form4_.get()), static_cast<QWidget*>(form5_.get())})
        other->setAttribute(Qt::WA_QuitOnClose, false);
}

Program::~Program() {
    form1_->Form5 = nullptr;
    form1_->Form4 = nullptr;
    form1_->Form2 = nullptr;
}

}  // namespace kr3::console
