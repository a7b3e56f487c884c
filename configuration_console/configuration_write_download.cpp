#include "configuration_console/configuration_write_download.h"

#include "configuration_console/main_window.h"
#include "transducer_link/transducer_link.h"

namespace kr3::console {

// Placeholders until the link's download is in this build: a fit that cannot
// run fails, so the write ends before it asks for confirmation.
bool FitSplineForWrite(TForm1& form) {
    form.workArea().DataError = 1;
    return false;
}

LinearizationCheck SplineTableCheck(TForm1&, const IntervalTable& table) { return IntervalTableCheck(table); }

void PrepareSplineTableForWrite(TForm1&, IntervalTable&) {}

bool FitPolynomialForWrite(TForm1& form) {
    form.workArea().DataError = 1;
    return false;
}

LinearizationCheck PolynomialCheck(TForm1&) { return LinearizationCheck::NotStorable; }

void WritePolynomialForWrite(TForm1&, link::TransducerLink& transducer) { transducer.LinkError = 1; }

}  // namespace kr3::console
