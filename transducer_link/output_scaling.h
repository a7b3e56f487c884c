#pragma once
// The current output's scaling for a measuring range, computed from the two
// calibration points the transducer keeps, and the two mode bytes the
// configuration write sends with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transducer_link/device_float.h"

namespace kr3::platform {
class OperatorDialogs;
}

namespace kr3::link {

class LinkChannel;

// F1..I2 as last read from the transducer (converter values and the currents in
// mA they produce), Offset4mA and Gain as last computed from them. All zero
// until the first successful read.
struct OutputCalibration {
    float F1 = 0.0f;
    float F2 = 0.0f;
    float I1 = 0.0f;
    float I2 = 0.0f;
    float Offset4mA = 0.0f;
    float Gain = 0.0f;
};

inline constexpr const char* kBadI1Message = "špatně přečtená konstanta I1 z převodníku";
inline constexpr const char* kBadI2Message = "špatně přečtená konstanta I2 z převodníku";
// A range whose ends are equal (or so close that the gain does not fit a single),
// or whose ends or gain the transducer's real cannot carry (2^126 or more,
// infinity, NaN), has no output scaling.
inline constexpr const char* kUnusableRangeMessage = "Pro zadaný rozsah nelze vypočítat nastavení proudového výstupu.";
// The range itself is usable but the converter values read from the transducer
// (an erased or damaged calibration block) give no scaling it could store.
inline constexpr const char* kUnusableCalibrationMessage =
    "Z kalibračních konstant přečtených z převodníku nelze vypočítat nastavení proudového výstupu.";

inline constexpr float kNominalI1 = 4.0f;
inline constexpr float kNominalI2 = 20.0f;

// Replaces a current outside its window (I1 3..5 mA, I2 18..22 mA) by its
// nominal value and returns the warnings, the one for I1 first.
std::vector<std::string> CheckCurrents(float& I1, float& I2);

struct ScalingResult {
    float Offset4mA;
    float Gain;
};

// The converter value at 4 mA and the converter steps per unit of the range,
// computed in extended precision and narrowed to single. Nothing when the range
// ends are equal, or a range end or a result is no value that the transducer's
// real carries (FitsDeviceFloat); no division by zero then.
std::optional<ScalingResult> ComputeOutputScaling(float F1, float F2, float I1, float I2, float rangeStart,
                                                  float rangeEnd);

// How ReadOutputCalibration ended.
enum class OutputCalibrationRead {
    Computed,    // Offset4mA and Gain hold the scaling for the range
    ReadFailed,  // the exchange failed, and the link has said why
    Refused,     // the range or the constants read give no scaling, and the operator has been told
};

// Reads EEPROM 36/16 into F1..I2, warns about and replaces bad currents, and
// computes Offset4mA and Gain for the range (start at 4 mA, end at 20 mA).
// A failed read leaves every value as it was. A range that has no scaling is
// refused with kUnusableRangeMessage and LinkError = 1, so a caller that stops
// on LinkError writes nothing; equal or unusable ends are refused before
// anything is sent. Read constants F1, F2 that are no usable number, or that
// give a scaling the transducer cannot store, are refused the same way with
// kUnusableCalibrationMessage (Offset4mA and Gain unchanged). The result tells
// a refusal, after which the transducer still answers, from a failed read.
[[nodiscard]] OutputCalibrationRead ReadOutputCalibration(LinkChannel& link, platform::OperatorDialogs& dialogs,
                                                          OutputCalibration& calibration, float rangeStart,
                                                          float rangeEnd);

// TxData[1..16]: Offset4mA, Gain, range start, range end.
void FillOutputScalingFrame(const OutputCalibration& calibration, float rangeStart, float rangeEnd,
                            TxPayload& TxData);
// One "WriteEEPROM" of 52/16 with the values of the last computation.
void WriteOutputScaling(LinkChannel& link, const OutputCalibration& calibration, float rangeStart,
                        float rangeEnd);

// EEPROM 606: how the transducer linearizes its input.
enum class LinearizationMode : uint8_t {
    None = 0,           // "nelinearizováno"
    Polynomial = 1,     // polynomial from EEPROM 127
    IntervalTable = 2,  // interval table at EEPROM 608..1011
};
void WriteLinearizationMode(LinkChannel& link, LinearizationMode mode);

// EEPROM 113: how the current output signals a fault.
enum class FailureCurrentMode : uint8_t {
    Underscale = 8,  // "podproud"
    Overscale = 4,   // "nadproud"
    Off = 0,         // "vyřazen"
};
void WriteFailureCurrentMode(LinkChannel& link, FailureCurrentMode mode);

}  // namespace kr3::link
