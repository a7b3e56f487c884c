#pragma once
// The write's side of the linearization download: the fits it starts before
// the confirmation, the check of what they computed, and the transfer of their
// results after "Stop". Kept in one place so that the write itself does not
// depend on how the download hands the results over.

#include "configuration_console/configuration_write_rules.h"
#include "configuration_console/interval_table.h"

namespace kr3::link {
class TransducerLink;
}

namespace kr3::console {

class TForm1;

// The spline over the characteristic FitCurveType; true when it succeeded
// (DataError stayed 0; the fit has reported a failure itself).
bool FitSplineForWrite(TForm1& form);
// Whether the interval table that the last spline fit gives can be sent:
// `table` as it stands, with the fit copied in. Nothing is changed.
LinearizationCheck SplineTableCheck(TForm1& form, const IntervalTable& table);
// Copies the last spline fit into `table`.
void PrepareSplineTableForWrite(TForm1& form, IntervalTable& table);

// The least-squares polynomial through the point file; true when it succeeded.
bool FitPolynomialForWrite(TForm1& form);
// Whether every coefficient of the last polynomial fit can be sent.
LinearizationCheck PolynomialCheck(TForm1& form);
// The degree and the coefficients; the caller reads LinkError afterwards.
void WritePolynomialForWrite(TForm1& form, link::TransducerLink& transducer);

}  // namespace kr3::console
