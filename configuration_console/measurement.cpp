// Measuring the input and the two-point pH calibration: the electrode's
// voltage in two buffers gives the line from pH to volts, the wanted range in
// pH is converted along it, and the range in volts is written as an
// unlinearized configuration by the configuration write.

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <optional>
#include <string>
#include <variant>

#include "configuration_console/entry_rules.h"
#include "configuration_console/focus_exit.h"
#include "configuration_console/main_window.h"
#include "configuration_console/measurement_rules.h"
#include "platform/number_text.h"
#include "transducer_link/device_float.h"
#include "transducer_link/memory_map.h"

namespace kr3::console {

namespace {

namespace ram = link::ram;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// "Změřit", "Změřit dolní bod" and "Změřit horní bod": one read of the
// measurement block, the input value shown in the button's own field. While
// another exchange waits for its reply the link refuses this one, and the
// field keeps its text, as after any failed exchange (the link has shown its
// own message where it has one).
void MeasureInto(TForm1& w, QLineEdit* field) {
    if (!w.Form2) return;
    link::TransducerLink& transducer = *w.Form2;
    const link::SequenceOnOnePort onePort(transducer);
    if (!link::ReadRamBlock(transducer, ram::MeasurementRead)) return;
    link::DeviceFloatCodec codec;
    const float value = codec.ReplyFloat(transducer.RxData, link::ReplyPosition(ram::kMeasuredValueOffset));
    field->setText(Text(ThreeDecimalText(value)));
}

// The parse handler of every calibration field. A refused text keeps the
// value it had, and the caller goes on with it: the operator has been told
// and has the field to correct.
void ParseCalibrationField(TForm1& w, QLineEdit* field, long double& value) {
    if (field->text().isEmpty()) return;
    std::string text = field->text().toStdString();
    w.UpravaFormatu(text);
    field->setText(Text(text));
    try {
        value = platform::StrToFloat(text);
    } catch (const platform::ConversionError&) {
        w.dialogs().showMessage(kBadCalibrationValueText);
        w.ReturnFocusTo(field);
    }
}

// While the conversion or the write parses its fields itself, a refusal moves
// the focus from one field into another. That move is the operation's own
// doing, not the operator leaving a field: the field left must not be parsed
// and refused a second time.
class ExitHandlersHeld {
public:
    explicit ExitHandlersHeld(FocusExitFilter& filter) : filter_(&filter) { filter_->setEnabled(false); }
    ~ExitHandlersHeld() {
        if (filter_) filter_->setEnabled(true);
    }
    ExitHandlersHeld(const ExitHandlersHeld&) = delete;
    ExitHandlersHeld& operator=(const ExitHandlersHeld&) = delete;

private:
    QPointer<FocusExitFilter> filter_;
};

QLineEdit* FieldOf(TForm1& w, CalibrationField field) {
    switch (field) {
    case CalibrationField::EdCalLow: return w.Kal.EdCalLow;
    case CalibrationField::EdMeasLowVal: return w.Kal.EdMeasLowVal;
    case CalibrationField::EdLowLim: return w.Kal.EdLowLim;
    case CalibrationField::EdLowLimV: return w.Kal.EdLowLimV;
    case CalibrationField::EdHighLimV: return w.Kal.EdHighLimV;
    case CalibrationField::None: return nullptr;
    }
    return nullptr;
}

void Refuse(TForm1& w, const CalibrationRefusal& refusal) {
    w.dialogs().showMessage(refusal.message);
    if (QLineEdit* field = FieldOf(w, refusal.focus)) w.ReturnFocusTo(field);
}

// The choice as the configuration read shows one: the list's item follows the
// text, so that leaving the combo box later does not "activate" another item.
void ShowUnlinearized(QComboBox* combo) {
    const QString choice = QString::fromUtf8(kUnlinearized);
    combo->setCurrentIndex(combo->findText(choice));
    combo->setEditText(choice);
}

// Puts the range in volts into "Konfigurace" for the write; false when it
// was refused and there is nothing to write.
bool PrepareCalibratedRange(TForm1& w) {
    const ExitHandlersHeld held(w.exitHandlers());
    if (const std::optional<CalibrationRefusal> missing =
            MissingVoltLimit(w.Kal.EdLowLimV->text().isEmpty(), w.Kal.EdHighLimV->text().isEmpty())) {
        Refuse(w, *missing);
        return false;
    }
    w.EdLowLimVExit();
    w.EdHighLimVExit();
    const CalibrationOutcome outcome = RangeToWrite(w.Calibration.LimLowV, w.Calibration.LimHighV);
    if (const auto* refusal = std::get_if<CalibrationRefusal>(&outcome)) {
        Refuse(w, *refusal);
        return false;
    }
    const VoltRange& range = std::get<VoltRange>(outcome);
    w.Konf.Pocatek->setText(Text(ThreeDecimalText(range.low)));
    w.Konf.Konec->setText(Text(ThreeDecimalText(range.high)));
    // A measuring range in volts is the input itself: no linearization. The
    // change handler is not run; the write checks the choice as it stands.
    ShowUnlinearized(w.Konf.Linearizace);
    // The write's own checks and questions refer to the fields of this tab,
    // and it stays in front however the write ends.
    w.PageControl1->setCurrentWidget(w.TabSheet1);
    return true;
}

}  // namespace

void TForm1::ButMeasClick() { MeasureInto(*this, Konf.ZoZmHodn); }
void TForm1::ButMeasLowCalClick() { MeasureInto(*this, Kal.EdMeasLowVal); }
void TForm1::ButMeasHighCalClick() { MeasureInto(*this, Kal.EdMeasHighVal); }

void TForm1::EdCalLowExit() { ParseCalibrationField(*this, Kal.EdCalLow, Calibration.CalLow); }
void TForm1::EdCalHighExit() { ParseCalibrationField(*this, Kal.EdCalHigh, Calibration.CalHigh); }
void TForm1::EdMeasLowValExit() { ParseCalibrationField(*this, Kal.EdMeasLowVal, Calibration.MeasLow); }
void TForm1::EdMeasHighValExit() { ParseCalibrationField(*this, Kal.EdMeasHighVal, Calibration.MeasHigh); }
void TForm1::EdLowLimExit() { ParseCalibrationField(*this, Kal.EdLowLim, Calibration.LimLow); }
void TForm1::EdHighLimExit() { ParseCalibrationField(*this, Kal.EdHighLim, Calibration.LimHigh); }
void TForm1::EdLowLimVExit() { ParseCalibrationField(*this, Kal.EdLowLimV, Calibration.LimLowV); }
void TForm1::EdHighLimVExit() { ParseCalibrationField(*this, Kal.EdHighLimV, Calibration.LimHighV); }

void TForm1::ButAcountClick() {
    const ExitHandlersHeld held(exitHandlers());
    EdCalLowExit();
    EdCalHighExit();
    EdMeasLowValExit();
    EdMeasHighValExit();
    EdLowLimExit();
    EdHighLimExit();
    const CalibrationOutcome outcome = ConvertRangeToVolts(Calibration);
    if (const auto* refusal = std::get_if<CalibrationRefusal>(&outcome)) {
        Refuse(*this, *refusal);
        return;
    }
    // Only the texts: the values in volts follow when their fields are parsed.
    const VoltRange& volts = std::get<VoltRange>(outcome);
    Kal.EdLowLimV->setText(Text(ThreeDecimalText(volts.low)));
    Kal.EdHighLimV->setText(Text(ThreeDecimalText(volts.high)));
}

void TForm1::Button1Click() {
    // Pressed while another sequence waits, it would put a range into
    // "Konfigurace" that no write then sends: the fields must keep showing
    // what the transducer holds.
    if (transducerBusy()) return;
    // The write runs with the exit handlers back on: its checks move the
    // focus as the operator's own would.
    if (PrepareCalibratedRange(*this)) PoslatClick();
}

}  // namespace kr3::console
