#pragma once
// The link's side of the transducer's linearization: the polynomial goes
// straight into EEPROM 127 (degree) and 128 onwards (one real per coefficient,
// highest power first); the spline is copied into the interval table, which
// the configuration write then sends record by record.

#include <string>

#include "configuration_console/interval_table.h"
#include "linearization/characteristics.h"
#include "linearization/polynomial_fit.h"
#include "linearization/spline_backup.h"
#include "linearization/spline_tables.h"
#include "linearization/work_area.h"
#include "platform/operator_dialogs.h"
#include "platform/settings_store.h"

namespace kr3::link {

class TransducerLink;

inline constexpr const char* kBadIntervalCountMessage = "Nepřípustný počet intervalů pro linearizační funkci.";

// The fits, started by the configuration write once it has set their inputs
// in the work area (FitMode, FitState, the range, the curve types). A failure
// is shown by the fit itself and left in DataError.
void StartSplineFit(lin::LinearizationWorkArea& work, lin::SplineTables& spline, platform::OperatorDialogs& dialogs,
                    const std::string& backupFileName);
inline void StartSplineFit(lin::LinearizationWorkArea& work, lin::SplineTables& spline,
                           platform::OperatorDialogs& dialogs, const platform::SettingsStore& settings) {
    StartSplineFit(work, spline, dialogs, lin::SplineBackupFileName(settings));
}
// `linearizationChoice`: the text the linearization combo box shows, which
// decides whether the fit reports its deviation.
void StartPolynomialFit(lin::LinearizationWorkArea& work, lin::PolynomialTables& polynomial,
                        lin::Characteristics& characteristics, platform::OperatorDialogs& dialogs,
                        const std::string& linearizationChoice);

// Writes the degree (its low byte) to 127, then the coefficients of row
// PolynomialDegree, highest power first, to 128, 132, ... as transducer reals
// narrowed to nearest single: n + 2 frames for degree n, the degree frame alone
// for a negative degree. The first exchange that leaves LinkError set ends it,
// so nothing after a failed frame reaches the transducer; the caller tests
// LinkError. A degree above 20 has no row to send: nothing is sent and
// LinkError is 1.
void WritePolynomial(TransducerLink& link, const lin::LinearizationWorkArea& work,
                     const lin::PolynomialTables& polynomial);

// Copies the last spline fit into the interval table: knots 0..n into the Knot
// fields of records 0..n (knot 20 into LastKnot), the coefficients of
// intervals 0..n-1 into their records, every value narrowed to nearest single.
// Records n + 1..19, and all but the Knot of record n, keep what they held.
// A count outside 1..20 is refused with kBadIntervalCountMessage, leaving the
// table alone; the result says whether the table was filled.
bool PrepareSplineIntervals(const lin::SplineTables& spline, console::IntervalTable& table,
                            platform::OperatorDialogs& dialogs);

}  // namespace kr3::link
