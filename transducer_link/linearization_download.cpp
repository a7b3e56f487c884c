/*
 * Moves a fitted linearization towards the transducer. The two start functions hand the work area
 * to the fits, and their results come back through tables owned by the caller. A polynomial is
 * then sent at once, frame by frame, through the link's shared TxData, whereas a spline is only
 * copied into the interval table without any traffic. Both paths bound the degree or interval
 * count before using it as an index.
 */
#include "transducer_link/linearization_download.h"

#include "linearization/spline_fit.h"
#include "transducer_link/device_float.h"
#include "transducer_link/memory_map.h"
#include "transducer_link/link_channel.h"

namespace kr3::link {

static_assert(kIntervalRecordCount == lin::kSplineIntervals);
static_assert(kIntervalRecordCount == eeprom::kIntervalRecordCount);

void StartSplineFit(lin::LinearizationWorkArea& work, lin::SplineTables& spline, platform::OperatorDialogs& dialogs,
                    const std::string& backupFileName) {
    lin::RunSplineFit(work, spline, dialogs, backupFileName);
}

void StartPolynomialFit(lin::LinearizationWorkArea& work, lin::PolynomialTables& polynomial,
                        lin::Characteristics& characteristics, platform::OperatorDialogs& dialogs,
                        const std::string& linearizationChoice) {
    lin::RunPolynomialFit(work, polynomial, characteristics, dialogs, linearizationChoice);
}

void WritePolynomial(LinkChannel& link, const lin::LinearizationWorkArea& work,
                     const lin::PolynomialTables& polynomial) {
    const int32_t n = work.PolynomialDegree;
    // Indexing a row past the table would send memory that is no coefficient.
    if (n > lin::kMaxFitDegree) {
        link.LinkError = 1;
        return;
    }
    // For 0..20 the mask changes nothing; a degree of -1 goes out as 255 and ends the transfer
    // after this one frame.
    link.TxData[1] = static_cast<uint8_t>(n & 0xFF);
    // A negative degree has no coefficients to follow its degree byte.
    if (!WriteBlock(link, eeprom::PolynomialDegreeWrite) || n < 0) return;

    const auto& row = polynomial.PolynomialCoefficients[static_cast<size_t>(n)];
    DeviceFloatCodec codec;
    // The row holds the coefficient of x^j at index j, so it is read backwards. For n = 2, row[2]
    // goes to 128, row[1] to 132 and row[0] to 136.
    for (int32_t k = 0; k <= n; ++k) {
        codec.SingleToDevice(NarrowToSingleOrNaN(row[static_cast<size_t>(n - k)]));
        codec.PutDeviceFloat(link.TxData, 1);
        if (!WriteBlock(link, eeprom::PolynomialCoefficientWrite(k))) return;
    }
}

bool PrepareSplineIntervals(const lin::SplineTables& spline, IntervalTable& table,
                            platform::OperatorDialogs& dialogs) {
    const int32_t n = spline.SplineIntervalCount;
    if (n < 1 || n > kIntervalRecordCount) {
        dialogs.showMessage(kBadIntervalCountMessage);
        return false;
    }
    // The bound is inclusive because n intervals have n + 1 knots. With n = 5, Records[5].Knot
    // closes interval 4 and LastKnot keeps its old value.
    for (int32_t i = 0; i <= n; ++i) {
        const float knot = NarrowToSingleOrNaN(spline.SplineKnots[static_cast<size_t>(i)]);
        // The end knot of a full table has no record of its own.
        if (i == kIntervalRecordCount)
            table.LastKnot = knot;
        else
            table.Records[static_cast<size_t>(i)].Knot = knot;
    }
    for (int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        IntervalRecord& record = table.Records[k];
        record.CubicCoef = NarrowToSingleOrNaN(spline.SplineD[k]);
        record.QuadraticCoef = NarrowToSingleOrNaN(spline.SplineC[k]);
        record.LinearCoef = NarrowToSingleOrNaN(spline.SplineB[k]);
        record.ValueAtKnot = NarrowToSingleOrNaN(spline.SplineA[k]);
    }
    return true;
}

}  // namespace kr3::link
