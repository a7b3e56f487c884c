/*
 * Turns the transducer's two calibration points and a measuring range into the scaling of the
 * current output, and sends that scaling and two mode bytes to EEPROM. ReadOutputCalibration must
 * end in Computed before WriteOutputScaling, which sends whatever Offset4mA and Gain the shared
 * OutputCalibration holds. Computation is kept apart from traffic: ComputeOutputScaling touches
 * neither link nor dialogs and reports failure as an empty result. The write functions return
 * nothing, so their outcome is found in LinkError.
 */
#include "transducer_link/output_scaling.h"

#include "platform/operator_dialogs.h"
#include "transducer_link/memory_map.h"
#include "transducer_link/link_channel.h"

namespace kr3::link {

namespace {

// Written as "inside the window" so that a value that is no number at all is
// replaced too.
bool Within(float value, float low, float high) { return value >= low && value <= high; }

// The range ends go into the scaling frame as they are; equal ends have no gain.
bool UsableRange(float rangeStart, float rangeEnd) {
    // A difference with NaN in it also compares unequal to zero, so the two FitsDeviceFloat tests
    // are what turn such ends away.
    return FitsDeviceFloat(rangeStart) && FitsDeviceFloat(rangeEnd) &&
           static_cast<long double>(rangeEnd) - static_cast<long double>(rangeStart) != 0.0L;
}

void WriteModeByte(LinkChannel& link, Frame frame, uint8_t value) {
    link.TxData[1] = value;
    WriteBlock(link, frame);
}

// No exchange has failed here, so LinkError is set by hand to stop callers that test only that
// flag.
void Refuse(LinkChannel& link, platform::OperatorDialogs& dialogs, const char* message) {
    dialogs.showMessage(message);
    link.LinkError = 1;
}

// Whether the scaling failed because of what the transducer holds rather than
// the range typed: its converter values are no number it could have stored.
bool CalibrationUnusable(const OutputCalibration& calibration) {
    return !FitsDeviceFloat(calibration.F1) || !FitsDeviceFloat(calibration.F2);
}

}  // namespace

// Changes its arguments in place, so the caller goes on with the nominal values. The limits
// themselves pass: I1 = 5.0 is kept, 5.1 becomes 4.0 with a warning.
std::vector<std::string> CheckCurrents(float& I1, float& I2) {
    std::vector<std::string> warnings;
    if (!Within(I1, 3.0f, 5.0f)) {
        warnings.emplace_back(kBadI1Message);
        I1 = kNominalI1;
    }
    if (!Within(I2, 18.0f, 22.0f)) {
        warnings.emplace_back(kBadI2Message);
        I2 = kNominalI2;
    }
    return warnings;
}

std::optional<ScalingResult> ComputeOutputScaling(float F1, float F2, float I1, float I2, float rangeStart,
                                                  float rangeEnd) {
    const long double f1 = F1, f2 = F2, i1 = I1, i2 = I2;
    if (!UsableRange(rangeStart, rangeEnd)) return std::nullopt;
    const long double span = static_cast<long double>(rangeEnd) - static_cast<long double>(rangeStart);
    const long double currentSpan = i2 - i1;
    // After CheckCurrents the currents are at least 13 mA apart; this guards calls that bring
    // unchecked currents.
    if (currentSpan == 0.0L) return std::nullopt;

    // Extends the line through both points to 4 mA, then spreads the steps of the 16 mA span over
    // the range. With F1 = 2000 at 5 mA, F2 = 18000 at 21 mA and a range of 0..100, offset is 2000
    // + 16000 * (-1) / 16 = 1000 and gain is 16000 / 100 * 16 / 16 = 160.
    const long double offset = f1 + (f2 - f1) * (4.0L - i1) / currentSpan;
    const long double gain = (f2 - f1) / span * 16.0L / currentSpan;
    const auto offset4mA = ToDeviceSingle(offset);
    const auto singleGain = ToDeviceSingle(gain);
    if (!offset4mA || !singleGain) return std::nullopt;
    return ScalingResult{*offset4mA, *singleGain};
}

OutputCalibrationRead ReadOutputCalibration(LinkChannel& link, platform::OperatorDialogs& dialogs,
                                            OutputCalibration& calibration, float rangeStart, float rangeEnd) {
    // Equal or unusable ends are known before any traffic: refuse them without touching the transducer.
    if (!UsableRange(rangeStart, rangeEnd)) {
        Refuse(link, dialogs, kUnusableRangeMessage);
        return OutputCalibrationRead::Refused;
    }

    if (!ReadBlock(link, eeprom::OutputCalibrationRead)) return OutputCalibrationRead::ReadFailed;

    DeviceFloatCodec codec;
    // From here on F1..I2 are the new constants even if the scaling is refused below; Offset4mA
    // and Gain change only after it succeeds.
    calibration.F1 = codec.ReplyFloat(link.RxData, ReplyPosition(eeprom::kF1Offset));
    calibration.F2 = codec.ReplyFloat(link.RxData, ReplyPosition(eeprom::kF2Offset));
    calibration.I1 = codec.ReplyFloat(link.RxData, ReplyPosition(eeprom::kI1Offset));
    calibration.I2 = codec.ReplyFloat(link.RxData, ReplyPosition(eeprom::kI2Offset));

    for (const std::string& warning : CheckCurrents(calibration.I1, calibration.I2)) dialogs.showMessage(warning);

    const auto scaling = ComputeOutputScaling(calibration.F1, calibration.F2, calibration.I1, calibration.I2,
                                              rangeStart, rangeEnd);
    if (!scaling) {
        Refuse(link, dialogs, CalibrationUnusable(calibration) ? kUnusableCalibrationMessage : kUnusableRangeMessage);
        return OutputCalibrationRead::Refused;
    }
    calibration.Offset4mA = scaling->Offset4mA;
    calibration.Gain = scaling->Gain;
    return OutputCalibrationRead::Computed;
}

void FillOutputScalingFrame(const OutputCalibration& calibration, float rangeStart, float rangeEnd,
                            TxPayload& TxData) {
    DeviceFloatCodec codec;
    // The 1 is added because payload data starts at TxData[1]; the four reals stand at 1, 5, 9 and
    // 13 and fill the 16 bytes of OutputScalingWrite.
    codec.PutSingle(TxData, 1 + eeprom::kOffset4mAOffset, calibration.Offset4mA);
    codec.PutSingle(TxData, 1 + eeprom::kGainOffset, calibration.Gain);
    codec.PutSingle(TxData, 1 + eeprom::kScalingRangeStartOffset, rangeStart);
    codec.PutSingle(TxData, 1 + eeprom::kScalingRangeEndOffset, rangeEnd);
}

void WriteOutputScaling(LinkChannel& link, const OutputCalibration& calibration, float rangeStart,
                        float rangeEnd) {
    FillOutputScalingFrame(calibration, rangeStart, rangeEnd, link.TxData);
    WriteBlock(link, eeprom::OutputScalingWrite);
}

void WriteLinearizationMode(LinkChannel& link, LinearizationMode mode) {
    // The enumerator's number is the byte stored in the transducer, so renumbering the enum would
    // change what is written.
    WriteModeByte(link, eeprom::LinearizationModeWrite, static_cast<uint8_t>(mode));
}

void WriteFailureCurrentMode(LinkChannel& link, FailureCurrentMode mode) {
    WriteModeByte(link, eeprom::FailureCurrentModeWrite, static_cast<uint8_t>(mode));
}

}  // namespace kr3::link
