// "Uložit vše do převodníku": the operator's entries turned into the
// transducer's whole configuration and written between "Stop" and
// "Reset"/"Continue". Everything the operator typed is checked, converted and
// taken aside before "Stop"; from there on only the transducer's answers end
// the write, and the fields the operator may still edit meanwhile change
// nothing of what is sent.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "configuration_console/configuration_write_download.h"
#include "configuration_console/configuration_write_rules.h"
#include "configuration_console/entry_rules.h"
#include "configuration_console/main_window.h"
#include "configuration_console/sequence_guard.h"
#include "configuration_console/straight_segments.h"
#include "linearization/characteristics.h"
#include "linearization/points_dialog.h"
#include "platform/number_text.h"
#include "platform/scoped_flag.h"
#include "transducer_link/default_image.h"
#include "transducer_link/device_float.h"
#include "transducer_link/memory_map.h"
#include "transducer_link/output_scaling.h"

namespace kr3::console {

namespace {

namespace ee = link::eeprom;

// The progress bar's stand after each step of the write.
constexpr int kAfterDamping = 4;
constexpr int kAfterFilterCoefficient = 9;
constexpr int kAfterDefaultImage = 26;
constexpr int kAfterSplineTable = 57;
constexpr int kAfterPolynomial = 61;
constexpr int kAfterModeUnlinearized = 65;
constexpr int kAfterModeLinearized = 70;
constexpr int kAfterModeFromFile = 74;
constexpr int kAfterFailureCurrent = 83;
constexpr int kAfterRecord = 87;
constexpr int kAfterNoteFlag = 91;
constexpr int kAfterReset = 96;
constexpr int kWriteComplete = 100;

// The points dialog's method for "ze souboru" that fits a polynomial; the
// other one, which the dialog keeps, lays straight segments through the points.
constexpr int kPolynomialMethod = 0;
constexpr int kDefaultPolynomialDegree = 6;
constexpr int kLowestChosenDegree = 3;
constexpr int kHighestChosenDegree = 8;

std::string TextOf(const QLineEdit* field) { return field->text().toStdString(); }
std::string TextOf(const QComboBox* field) { return field->currentText().toStdString(); }

std::optional<long double> NumberOf(const std::string& text) {
    try {
        return platform::StrToFloat(text);
    } catch (const platform::ConversionError&) {
        return std::nullopt;
    }
}

bool WriteReal(link::LinkChannel& transducer, link::Frame frame, float value) {
    link::DeviceFloatCodec codec;
    codec.PutSingle(transducer.TxData, 1, value);
    return link::WriteBlock(transducer, frame);
}

uint8_t ReplyByte(const link::TransducerLink& transducer, uint16_t offset) {
    return transducer.RxData[static_cast<size_t>(link::ReplyPosition(offset))];
}

// What the write sends after "Stop", taken aside before it.
struct WritePlan {
    LinearizationChoice choice = LinearizationChoice::Unlinearized;
    bool polynomial = false;  // "ze souboru" through the least-squares polynomial
    float rangeStart = 0;
    float rangeEnd = 0;
    float dampingTime = 0;
    float filterCoefficient = 0;
    link::FailureCurrentMode failureMode = link::FailureCurrentMode::Off;
};

class ConfigurationWrite {
public:
    ConfigurationWrite(TForm1& form, link::TransducerLink& transducer)
        : w_(form),
          t_(transducer),
          lin_(form.workArea()),
          state_(form.Write) {}

    void run() {
        if (prepare()) transfer();
    }

private:
    TForm1& w_;
    link::TransducerLink& t_;
    lin::LinearizationWorkArea& lin_;
    ConfigurationWriteState& state_;
    WritePlan plan_;
    TypedEntries entries_;

    void refuse(const std::string& message) { w_.dialogs().showMessage(message); }

    long double characteristicAt(long double argument) {
        lin_.CharacteristicArgument = argument;
        w_.characteristics().EvaluateCharacteristic();
        return lin_.CharacteristicResult;
    }

    // Steps up to the confirmation: nothing is written, and a refusal ends
    // the write before "Stop".
    bool prepare() {
        w_.TlumeniExit();
        w_.Entry.EntryIncomplete = 0;
        w_.Testvyplneni();
        if (w_.Entry.EntryIncomplete == 1) return false;
        w_.PocatekExit();
        w_.KonecExit();

        if (TextOf(w_.Konf.Linearizace) == kFromFile && w_.Entry.LinearizationFileChosen == 0) {
            // This press only offers the point file; the next one writes.
            w_.LinearizaceChange();
            w_.Entry.LinearizationFileChosen = 1;
            w_.Prenos->setValue(0);
            return false;
        }

        if (!takeEntries()) return false;
        if (const auto refusal = RefusalOfSensorRange(plan_.choice, lin_.SplineCurveType, lin_.CharacteristicType,
                                                      w_.Config.RangeStart, w_.Config.RangeEnd)) {
            refuse(*refusal);
            return false;
        }
        orderRange();
        if (!chooseInputRange()) return false;
        state_.RangeInputTypeCode =
            plan_.choice == LinearizationChoice::FromFile ? w_.Config.InputTypeCode : kVoltageRangeInputType;
        w_.zadHodPuvodni();
        if (const auto refusal = RefusalOfRangeBlocks(state_.record.blocks)) {
            refuse(*refusal);
            return false;
        }
        setSourceTypes();

        if (!checkTransducerType() || !readFirmware()) return false;
        if (!prepareLinearization()) return false;
        completeRecord();
        return w_.dialogs().confirm(kConfirmWriteQuestion);
    }

    bool takeEntries() {
        entries_.damping = NumberOf(TextOf(w_.Konf.Tlumeni));
        entries_.rangeStart = NumberOf(TextOf(w_.Konf.Pocatek));
        entries_.rangeEnd = NumberOf(TextOf(w_.Konf.Konec));
        entries_.dampingTime = w_.Config.DampingTimeSingle;
        entries_.filterCoefficient = w_.Config.FilterCoefficient;
        entries_.failureCurrent = TextOf(w_.Konf.ChybProud);
        entries_.linearization = TextOf(w_.Konf.Linearizace);
        if (const auto refusal = RefusalOfEntries(entries_)) {
            refuse(*refusal);
            return false;
        }
        plan_.choice = ClassifyLinearizationChoice(entries_.linearization);
        plan_.polynomial = plan_.choice == LinearizationChoice::FromFile && w_.Form4 &&
                           w_.Form4->Zpus_lin->itemIndex() == kPolynomialMethod;
        plan_.rangeStart = static_cast<float>(w_.Config.RangeStart);
        plan_.rangeEnd = static_cast<float>(w_.Config.RangeEnd);
        plan_.dampingTime = w_.Config.DampingTimeSingle;
        plan_.filterCoefficient = w_.Config.FilterCoefficient;
        const FailureCurrentCodes failureCurrent = *FailureCurrentCodesFor(entries_.failureCurrent);
        plan_.failureMode = static_cast<link::FailureCurrentMode>(failureCurrent.mode);
        return true;
    }

    void orderRange() {
        const OrderedRange range = OrderRange(w_.Config.RangeStart, w_.Config.RangeEnd);
        lin_.RangeLow = range.RangeLow;
        lin_.RangeHigh = range.RangeHigh;
        state_.RangeInverted = range.RangeInverted;
    }

    bool chooseInputRange() {
        switch (plan_.choice) {
        case LinearizationChoice::FromFile: {
            lin_.CharacteristicType = lin::kFileLineCurve;
            // An input value no single holds overdrives every input range.
            const float atStart = link::NarrowToSingleOrNaN(characteristicAt(w_.Config.RangeStart));
            state_.NeededInputSpan = LargerMagnitude(atStart, characteristicAt(w_.Config.RangeEnd));
            break;
        }
        case LinearizationChoice::Unlinearized:
            lin_.SplineCurveType = lin::kIdentityCurve;
            lin_.CharacteristicType = lin::kIdentityCurve;
            state_.NeededInputSpan = LargerMagnitude(w_.Config.RangeStart, w_.Config.RangeEnd);
            break;
        case LinearizationChoice::Linearized:
        case LinearizationChoice::Invalid:
            // The range is in the characteristic's argument; the input sees
            // its values. A characteristic whose values are no volts gives
            // the input nothing to measure by, and takes the lowest range,
            // whatever an earlier write chose.
            state_.NeededInputSpan = 0;
            if (CharacteristicGivesVolts(lin_.CharacteristicType))
                state_.NeededInputSpan =
                    LargerMagnitude(characteristicAt(w_.Config.RangeStart), characteristicAt(w_.Config.RangeEnd));
            break;
        }
        const std::optional<uint8_t> code = InputRangeCodeFor(state_.NeededInputSpan);
        if (!code) {
            refuse(kOverdrivenInputMessage);
            return false;
        }
        w_.Config.InputRangeCode = *code;
        return true;
    }

    void setSourceTypes() {
        if (plan_.choice == LinearizationChoice::Unlinearized) {
            lin_.SplineCurveType = lin::kIdentityCurve;
            lin_.LinearizationSource = kNoLinearizationSource;
        } else if (plan_.choice == LinearizationChoice::FromFile) {
            lin_.SplineCurveType = lin::kIdentityCurve;
            lin_.LinearizationSource = kFileLinearizationSource;
        }
    }

    bool checkTransducerType() {
        if (!link::ReadBlock(t_, ee::TransducerTypeIdRead)) return false;
        if (!IsKr3Transducer(ReplyByte(t_, 0), ReplyByte(t_, 1))) {
            refuse(kNotKr3Message);
            return false;
        }
        return true;
    }

    bool readFirmware() {
        if (!link::ReadBlock(t_, ee::FirmwareNumberRead)) return false;
        w_.Konf.Label14->setText(QString::fromStdString(WriteFirmwareText(ReplyByte(t_, 1))));
        return true;
    }

    bool prepareLinearization() {
        switch (plan_.choice) {
        case LinearizationChoice::Linearized:
            lin_.SwapAxes = false;
            lin_.FitMode = 1;
            lin_.FitState = 2;
            lin_.FitCurveType = lin_.SplineCurveType;
            lin_.LinearizationSource = kSplineLinearizationSource;
            if (!FitSplineForWrite(w_)) return false;
            return acceptLinearization(SplineTableCheck(w_, state_.table));
        case LinearizationChoice::FromFile:
            if (plan_.polynomial) {
                lin_.SwapAxes = false;
                lin_.FitMode = 1;
                lin_.FitState = 1;
                lin_.FitCurveType = lin::kFileLineCurve;
                lin_.FitStep = std::fabs(lin_.RangeHigh - lin_.RangeLow) / 100;
                lin_.LinearizationSource = kFileLinearizationSource;
                const int chosen = lin_.SelectedDegree;
                lin_.RequestedDegree =
                    chosen >= kLowestChosenDegree && chosen <= kHighestChosenDegree ? chosen : kDefaultPolynomialDegree;
                if (!FitPolynomialForWrite(w_)) return false;
                return acceptLinearization(PolynomialCheck(w_));
            }
            ComputeStraightSegments(lin_, state_.table, w_.dialogs());
            if (lin_.DataError == 1) return false;
            return acceptLinearization(IntervalTableCheck(state_.table));
        case LinearizationChoice::Unlinearized:
        case LinearizationChoice::Invalid: return true;
        }
        return true;
    }

    // A linearization whose numbers the transducer's real cannot carry is
    // refused here, where nothing has been written yet.
    bool acceptLinearization(LinearizationCheck check) {
        if (check == LinearizationCheck::Storable) return true;
        // A refused interval count has been reported by the download already.
        if (check == LinearizationCheck::NotStorable) refuse(kLinearizationNotStorable);
        return false;
    }

    void completeRecord() {
        ConfigurationRecord& record = state_.record;
        record.FailureCurrentChoice = FailureCurrentCodesFor(entries_.failureCurrent)->choice;
        record.InputRangeCode = w_.Config.InputRangeCode;
        record.RangeInputTypeCode = state_.RangeInputTypeCode;
        record.TypedDampingTime = static_cast<float>(*entries_.damping);
        record.InputTypeCode = w_.Config.InputTypeCode;
        record.SplineCurveType = lin_.SplineCurveType;
        record.CharacteristicType = lin_.CharacteristicType;
        record.LinearizationSource = lin_.LinearizationSource;
    }

    // From "Stop" on, every step ends only on a failed exchange.
    void transfer() {
        w_.Prenos->setValue(0);
        link::SetDefaultImage(state_.image, w_.Config.InputRangeCode);
        if (!link::SendPlainCommand(t_, "Stop")) return;
        if (!writeOutputScaling()) return;
        if (!WriteReal(t_, ee::DampingTimeTransfer, plan_.dampingTime)) return;
        w_.Prenos->setValue(kAfterDamping);
        if (!WriteReal(t_, ee::FilterCoefficientWrite, plan_.filterCoefficient)) return;
        w_.Prenos->setValue(kAfterFilterCoefficient);
        link::WriteDefaultImage(t_, state_.image);
        if (t_.LinkError != 0) return;
        w_.Prenos->setValue(kAfterDefaultImage);
        if (!writeLinearization()) return;
        link::WriteFailureCurrentMode(t_, plan_.failureMode);
        if (t_.LinkError != 0) return;
        w_.Prenos->setValue(kAfterFailureCurrent);
        w_.ZapisKonfigurace();
        if (t_.LinkError != 0) return;
        w_.Prenos->setValue(kAfterRecord);
        w_.Note.NoteProgressShown = 0;
        w_.Prenos->setValue(kAfterNoteFlag);
        if (!link::SendPlainCommand(t_, "Reset")) return;
        w_.Prenos->setValue(kAfterReset);
        // The transducer runs again whatever this answer says.
        link::SendPlainCommand(t_, "Continue");
        w_.Prenos->setValue(kWriteComplete);
    }

    bool writeOutputScaling() {
        switch (link::ReadOutputCalibration(t_, w_.dialogs(), state_.calibration, plan_.rangeStart, plan_.rangeEnd)) {
        case link::OutputCalibrationRead::Computed: break;
        case link::OutputCalibrationRead::ReadFailed: return false;
        case link::OutputCalibrationRead::Refused:
            // The constants read give no scaling for the range, and nothing
            // has been written yet: the transducer goes on with its old
            // configuration.
            if (link::SendPlainCommand(t_, "Reset")) link::SendPlainCommand(t_, "Continue");
            return false;
        }
        link::WriteOutputScaling(t_, state_.calibration, plan_.rangeStart, plan_.rangeEnd);
        return t_.LinkError == 0;
    }

    bool writeLinearization() {
        link::LinearizationMode mode = link::LinearizationMode::None;
        int progress = kAfterModeUnlinearized;
        switch (plan_.choice) {
        case LinearizationChoice::Linearized:
            PrepareSplineTableForWrite(w_, state_.table);
            link::WriteIntervalTable(t_, state_.table);
            if (t_.LinkError != 0) return false;
            w_.Prenos->setValue(kAfterSplineTable);
            mode = link::LinearizationMode::IntervalTable;
            progress = kAfterModeLinearized;
            break;
        case LinearizationChoice::FromFile:
            if (plan_.polynomial) {
                WritePolynomialForWrite(w_, t_);
                if (t_.LinkError != 0) return false;
                w_.Prenos->setValue(kAfterPolynomial);
                mode = link::LinearizationMode::Polynomial;
            } else {
                link::WriteIntervalTable(t_, state_.table);
                if (t_.LinkError != 0) return false;
                mode = link::LinearizationMode::IntervalTable;
            }
            progress = kAfterModeFromFile;
            break;
        case LinearizationChoice::Unlinearized:
        case LinearizationChoice::Invalid: break;
        }
        link::WriteLinearizationMode(t_, mode);
        if (t_.LinkError != 0) return false;
        w_.Prenos->setValue(progress);
        return true;
    }
};

}  // namespace

void TForm1::PoslatClick() {
    // Pressed while another sequence waits for the transducer, the write would
    // run its checks and questions above that wait; it is refused before it
    // touches anything, the button included. Write.running also covers a
    // write's own boxes, such as its confirmation.
    if (Write.running || transducerBusy()) return;
    const platform::ScopedFlag running(Write.running);
    const ButtonDisabledWhileRunning disabled(Konf.Poslat);
    if (!Form2) return;
    const link::SequenceOnOnePort onePort(*Form2);
    try {
        ConfigurationWrite(*this, *Form2).run();
    } catch (const std::exception& error) {
        // An error raised inside a step ends the write there with its message.
        dialogs_.showMessage(error.what());
    }
}

void TForm1::zadHodPuvodni() {
    const OrderedRange range{Lin.RangeLow, Lin.RangeHigh, Write.RangeInverted};
    const long double typedStart = platform::StrToFloat(Konf.Pocatek->text().toStdString());
    const long double typedEnd = platform::StrToFloat(Konf.Konec->text().toStdString());
    RangeBlocks blocks = PrepareRangeBlocks(range, typedStart, typedEnd);
    if (ClassifyLinearizationChoice(Konf.Linearizace->currentText().toStdString()) == LinearizationChoice::Linearized &&
        ReadInvertsStoredRange(Lin.SplineCurveType, Lin.CharacteristicType)) {
        // The read shows such a range through the inverse of the
        // characteristic: it has to find the characteristic's values here.
        const auto valueAt = [this](long double argument) {
            Lin.CharacteristicArgument = argument;
            Characteristic.EvaluateCharacteristic();
            // One that no single holds is refused with the range blocks.
            return link::NarrowToSingleOrNaN(Lin.CharacteristicResult);
        };
        blocks.StoredRangeStart = valueAt(Config.RangeStart);
        blocks.StoredRangeEnd = valueAt(Config.RangeEnd);
    }
    Write.record.blocks = blocks;
}

void TForm1::ZapisKonfigurace() {
    if (!Form2) return;
    link::TransducerLink& transducer = *Form2;
    for (int k = 0; k < kConfigurationRecordFrameCount; ++k) {
        FillConfigurationRecordFrame(Write.record, k, transducer.TxData);
        // A frame after a failed one would land in a transducer whose state we no longer know.
        if (!link::WriteBlock(transducer, ConfigurationRecordFrames[static_cast<size_t>(k)])) return;
    }
}

}  // namespace kr3::console
