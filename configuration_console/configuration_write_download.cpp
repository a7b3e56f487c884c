/*
 * Ties the configuration write to the linearization fits and to the transfer of their results.
 * Everything passes through state held by the form: DataError and the polynomial degree in the
 * work area, the numbers in the spline and polynomial tables. The checks and the later transfer
 * read that same state, so they belong after the matching fit.
 */
#include "configuration_console/configuration_write_download.h"

#include <QComboBox>

#include "configuration_console/main_window.h"
#include "transducer_link/device_float.h"
#include "transducer_link/linearization_download.h"
#include "transducer_link/transducer_link.h"

namespace kr3::console {

namespace {

bool Succeeded(TForm1& form) { return form.workArea().DataError == 0; }

}  // namespace

bool FitSplineForWrite(TForm1& form) {
    link::StartSplineFit(form.workArea(), form.splineTables(), form.dialogs(),
                         form.characteristics().splineBackupFileName());
    return Succeeded(form);
}

LinearizationCheck SplineTableCheck(TForm1& form, const link::IntervalTable& table) {
    // PrepareSplineIntervals fills the table it is given, so it gets a copy and the caller's table
    // keeps its contents whatever the check finds.
    link::IntervalTable candidate = table;
    if (!link::PrepareSplineIntervals(form.splineTables(), candidate, form.dialogs()))
        return LinearizationCheck::CountRefused;
    return IntervalTableCheck(candidate);
}

void PrepareSplineTableForWrite(TForm1& form, link::IntervalTable& table) {
    // The count was accepted before "Stop"; the fit has not run since.
    link::PrepareSplineIntervals(form.splineTables(), table, form.dialogs());
}

bool FitPolynomialForWrite(TForm1& form) {
    link::StartPolynomialFit(form.workArea(), form.Write.polynomial, form.characteristics(), form.dialogs(),
                             form.Konf.Linearizace->currentText().toStdString());
    return Succeeded(form);
}

LinearizationCheck PolynomialCheck(TForm1& form) {
    const int32_t n = form.workArea().PolynomialDegree;
    // The degree becomes a row index below, so a value outside the table has to be turned away
    // first.
    if (n < 0 || n > lin::kMaxFitDegree) return LinearizationCheck::NotStorable;
    const auto& row = form.Write.polynomial.PolynomialCoefficients[static_cast<size_t>(n)];
    // Degree n has n + 1 coefficients, hence the inclusive bound: degree 3 checks entries 0 to 3.
    for (int32_t k = 0; k <= n; ++k)
        if (!FitsDeviceSingle(row[static_cast<size_t>(k)])) return LinearizationCheck::NotStorable;
    return LinearizationCheck::Storable;
}

void WritePolynomialForWrite(TForm1& form, link::TransducerLink& transducer) {
    link::WritePolynomial(transducer, form.workArea(), form.Write.polynomial);
}

}  // namespace kr3::console
