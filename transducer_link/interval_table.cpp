/*
 * Sends a linearization table to the transducer's EEPROM, record by record. Each record is encoded
 * into link.TxData over the one before, so it must be written before the next is filled in.
 */
#include "transducer_link/interval_table.h"

#include "transducer_link/link_channel.h"

namespace kr3::link {

void FillIntervalRecordFrame(const IntervalRecord& record, TxPayload& TxData) {
    DeviceFloatCodec codec;
    codec.PutSingle(TxData, 1 + eeprom::kKnotOffset, record.Knot);
    codec.PutSingle(TxData, 1 + eeprom::kCubicCoefOffset, record.CubicCoef);
    codec.PutSingle(TxData, 1 + eeprom::kQuadraticCoefOffset, record.QuadraticCoef);
    codec.PutSingle(TxData, 1 + eeprom::kLinearCoefOffset, record.LinearCoef);
    codec.PutSingle(TxData, 1 + eeprom::kValueAtKnotOffset, record.ValueAtKnot);
}

void WriteIntervalTable(LinkChannel& link, const IntervalTable& table) {
    for (int k = 0; k < kIntervalRecordCount; ++k) {
        FillIntervalRecordFrame(table.Records[static_cast<size_t>(k)], link.TxData);
        // After a failure the later records and LastKnot are not sent, so the table in the EEPROM
        // may be part new, part old.
        if (!WriteBlock(link, eeprom::IntervalRecordWrite(k))) return;
    }
    DeviceFloatCodec codec;
    codec.PutSingle(link.TxData, 1, table.LastKnot);
    WriteBlock(link, eeprom::LastKnotWrite);
}

}  // namespace kr3::link
