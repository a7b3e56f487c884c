// Handlers of the main window whose workflows are not in this build yet. Each
// control is wired to its handler already; the handler does nothing until its
// workflow moves it into the workflow's own source file.

#include "configuration_console/main_window.h"

namespace kr3::console {

// Configuration text file
void TForm1::UlosoubClick() {}
void TForm1::ctisoubClick() {}

// Limit comparators
void TForm1::EMezsep1Exit() {}
void TForm1::EMezroz1Exit() {}
void TForm1::EZpoSep1Exit() {}
void TForm1::EZpoRoz1Exit() {}
void TForm1::EMezsep2Exit() {}
void TForm1::EMezroz2Exit() {}
void TForm1::Ezposep2Exit() {}
void TForm1::Ezporoz2Exit() {}
void TForm1::Preckomp1Click() {}
void TForm1::Preckomp2Click() {}
void TForm1::Ulozkomp1Click() {}
void TForm1::Ulozkomp2Click() {}

}  // namespace kr3::console
