// Handlers of the main window whose workflows are not in this build yet. Each
// control is wired to its handler already; the handler does nothing until its
// workflow moves it into the workflow's own source file.

#include "configuration_console/main_window.h"

namespace kr3::console {


// Measurement and two-point calibration
void TForm1::ButMeasClick() {}
void TForm1::ButMeasLowCalClick() {}
void TForm1::ButMeasHighCalClick() {}
void TForm1::ButAcountClick() {}
void TForm1::Button1Click() {}
void TForm1::EdCalLowExit() {}
void TForm1::EdCalHighExit() {}
void TForm1::EdMeasLowValExit() {}
void TForm1::EdMeasHighValExit() {}
void TForm1::EdLowLimExit() {}
void TForm1::EdHighLimExit() {}
void TForm1::EdLowLimVExit() {}
void TForm1::EdHighLimVExit() {}

}  // namespace kr3::console
