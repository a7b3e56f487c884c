// The two limit comparators on "Relé": the checks of their entries, the save
// (or switch-off) of one comparator and its read. Both comparators run the same
// code; the table below is all that tells them apart.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "configuration_console/limit_comparator_rules.h"
#include "configuration_console/main_window.h"
#include "configuration_console/sequence_guard.h"
#include "platform/number_text.h"
#include "transducer_link/device_float.h"
#include "transducer_link/memory_map.h"

namespace kr3::console {

namespace {

namespace ee = link::eeprom;
using link::ReplyPosition;

// One comparator: where it lives in the transducer and which controls are its own.
struct ComparatorRow {
    int index;  // into the rules' texts, the state and the memory map
    link::Frame relayOutputsRead;
    int progressAfterRelayRead;
    // The save of comparator 2 withdraws its enable tick when the output is missing.
    bool untickWithoutOutput;
    QCheckBox* RelayTab::*enable;
    std::array<QLineEdit * RelayTab::*, 4> edits;  // in the order of kComparatorEntries
    QComboBox* RelayTab::*mode;
    QPushButton* RelayTab::*read;
    QPushButton* RelayTab::*save;
};

const std::array<ComparatorRow, kComparatorCount> kComparatorRows{{
    {0,
     ee::RelayOutputsPresentRead,
     25,
     false,
     &RelayTab::PovolKompar1,
     {&RelayTab::EMezsep1, &RelayTab::EMezroz1, &RelayTab::EZpoSep1, &RelayTab::EZpoRoz1},
     &RelayTab::RezimRele1,
     &RelayTab::Preckomp1,
     &RelayTab::Ulozkomp1},
    {1,
     ee::RelayOutputsPresentWideRead,
     20,
     true,
     &RelayTab::PovolKompar2,
     {&RelayTab::EMezsep2, &RelayTab::EMezroz2, &RelayTab::Ezposep2, &RelayTab::Ezporoz2},
     &RelayTab::RezimRele2,
     &RelayTab::Preckomp2,
     &RelayTab::Ulozkomp2},
}};

// The progress bar's stand after the steps of a save and of a read.
constexpr int kAfterDelays = 40;
constexpr int kAfterLimits = 60;
constexpr int kAfterControl = 80;
constexpr int kAfterReset = 100;
constexpr int kAfterReadRelayOutputs = 25;
constexpr int kAfterReadSwitchOnLimit = 25;
constexpr int kAfterReadSwitchOffLimit = 50;
constexpr int kAfterReadDelays = 75;
constexpr int kAfterReadControl = 100;

const ee::ComparatorLocations& LocationsOf(const ComparatorRow& row) {
    return ee::Comparators[static_cast<size_t>(row.index)];
}

link::Frame WholeBlock(const link::Block& block) { return {block.address, static_cast<uint8_t>(block.length)}; }
link::Frame LimitRead(const ComparatorRow& row, uint16_t offset) { return {LocationsOf(row).limits.at(offset), 4}; }

QLineEdit* EditOf(TForm1& w, const ComparatorRow& row, ComparatorEntry entry) {
    return w.Rele.*row.edits[static_cast<size_t>(EntryIndex(entry))];
}

ComparatorValues& ValuesOf(TForm1& w, const ComparatorRow& row) {
    return w.Comparators.comparator[static_cast<size_t>(row.index)];
}

// --- Exchanges ---

uint8_t FirstReplyByte(const link::TransducerLink& transducer) {
    return transducer.RxData[static_cast<size_t>(ReplyPosition(0))];
}

// A sequence started while another one waits for the transducer: the link
// would refuse each of its exchanges, so it starts none of them and leaves the
// fields and the progress bar to the sequence that is waiting.
bool RefusedWhileBusy(link::TransducerLink& transducer) {
    if (!transducer.exchangeInProgress()) return false;
    transducer.LinkError = 1;
    return true;
}

// --- Focus ---

// An entry refused: the focus goes back into its edit. The page is brought to
// the front only while its tab is offered: this build keeps "Relé" hidden and
// disabled, and a refusal must not put a page the program does not offer in
// front of the operator.
void ReturnFocus(TForm1& w, QWidget* field) {
    const int page = w.PageControl1->indexOf(w.TabSheet4);
    if (w.PageControl1->isTabVisible(page) && w.PageControl1->isTabEnabled(page)) {
        w.ReturnFocusTo(field);
    } else {
        field->setFocus();
    }
}

// --- Entry checks ---

void EntryExit(TForm1& w, const ComparatorRow& row, ComparatorEntry entry) {
    QLineEdit* field = EditOf(w, row, entry);
    if (field->text().isEmpty()) return;
    std::string text = field->text().toStdString();
    w.UpravaFormatu(text);
    field->setText(QString::fromStdString(text));
    const std::vector<std::string> messages = CheckComparatorEntry(
        row.index, entry, text, ValuesOf(w, row), w.Config.RangeStart, w.Config.RangeEnd, platform::DecimalSeparator());
    for (const std::string& message : messages) {
        w.dialogs().showMessage(message);
        ReturnFocus(w, field);
    }
}

// --- Save ---

// The first empty edit, in the order of the entries, is reported.
bool EditsFilled(TForm1& w, const ComparatorRow& row) {
    for (const ComparatorEntry entry : kComparatorEntries) {
        QLineEdit* field = EditOf(w, row, entry);
        if (!field->text().isEmpty()) continue;
        w.dialogs().showMessage(TextsOf(row.index).empty[static_cast<size_t>(EntryIndex(entry))]);
        ReturnFocus(w, field);
        return false;
    }
    return true;
}

// Delays, limits, then the control byte with the enable bit and the mode. The
// values are checked before anything goes out: once the first write has
// landed, a refusal would leave the comparator half saved.
void SaveAndEnable(TForm1& w, const ComparatorRow& row, link::TransducerLink& transducer) {
    const ComparatorTexts& texts = TextsOf(row.index);
    const ComparatorPayloadCheck check =
        ComparatorPayloadFor(row.index, ValuesOf(w, row), platform::DecimalSeparator());
    if (!check.payload) {
        w.dialogs().showMessage(check.message);
        ReturnFocus(w, EditOf(w, row, check.refused));
        return;
    }
    const ComparatorPayload& payload = *check.payload;

    if (!link::ReadBlock(transducer, row.relayOutputsRead)) return;
    w.Prenos->setValue(row.progressAfterRelayRead);
    if (!SaveFindsSwitchingOutput(row.index, FirstReplyByte(transducer))) {
        w.dialogs().showMessage(texts.noSwitchingOutput);
        if (row.untickWithoutOutput) (w.Rele.*row.enable)->setChecked(false);
        return;
    }
    if (!w.dialogs().confirm(texts.saveQuestion)) return;

    const ee::ComparatorLocations& where = LocationsOf(row);
    transducer.TxData[1 + ee::kSwitchOnDelayOffset] = payload.switchOnDelay;
    transducer.TxData[1 + ee::kSwitchOffDelayOffset] = payload.switchOffDelay;
    if (!link::WriteBlock(transducer, WholeBlock(where.delays))) return;
    w.Prenos->setValue(kAfterDelays);

    link::DeviceFloatCodec codec;
    codec.PutSingle(transducer.TxData, 1 + ee::kSwitchOnLimitOffset, payload.switchOnLimit);
    codec.PutSingle(transducer.TxData, 1 + ee::kSwitchOffLimitOffset, payload.switchOffLimit);
    if (!link::WriteBlock(transducer, WholeBlock(where.limits))) return;
    w.Prenos->setValue(kAfterLimits);

    // Only the enable and mode bits are ours: the rest goes back as it was read.
    if (!link::ReadBlock(transducer, WholeBlock(where.control))) return;
    transducer.TxData[1] =
        SwitchedOnControl(FirstReplyByte(transducer), (w.Rele.*row.mode)->currentText().toStdString());
    if (!link::WriteBlock(transducer, WholeBlock(where.control))) return;
    w.Prenos->setValue(kAfterControl);

    if (link::SendPlainCommand(transducer, "Reset")) w.Prenos->setValue(kAfterReset);
}

// Clears the enable bit, keeping the others. The transducer gets its "Reset"
// whether the operator confirms or not.
void SwitchOff(TForm1& w, const ComparatorRow& row, link::TransducerLink& transducer) {
    if (w.dialogs().confirm(TextsOf(row.index).switchOffQuestion)) {
        const link::Frame control = WholeBlock(LocationsOf(row).control);
        if (!link::ReadBlock(transducer, control)) return;
        transducer.TxData[1] = SwitchedOffControl(FirstReplyByte(transducer));
        if (!link::WriteBlock(transducer, control)) return;
        w.Prenos->setValue(kAfterControl);
    }
    if (link::SendPlainCommand(transducer, "Reset")) w.Prenos->setValue(kAfterReset);
}

void SaveClick(TForm1& w, const ComparatorRow& row) {
    const ButtonDisabledWhileRunning running(w.Rele.*row.save);
    if (!w.Form2 || RefusedWhileBusy(*w.Form2)) return;
    const link::SequenceOnOnePort onePort(*w.Form2);
    w.Prenos->setValue(0);
    if (!EditsFilled(w, row)) return;
    if ((w.Rele.*row.enable)->isChecked()) {
        SaveAndEnable(w, row, *w.Form2);
    } else {
        SwitchOff(w, row, *w.Form2);
    }
}

// --- Read ---

void ShowValue(QLineEdit* field, long double value) {
    field->setText(QString::fromStdString(ComparatorNumberText(value, platform::DecimalSeparator())));
}

// Shown from the single the transducer keeps, so 0.1 comes back as 0.1000000015.
bool ReadLimit(TForm1& w, const ComparatorRow& row, link::TransducerLink& transducer, ComparatorEntry entry,
               uint16_t offset, int progress) {
    if (!link::ReadBlock(transducer, LimitRead(row, offset))) return false;
    w.Prenos->setValue(progress);
    link::DeviceFloatCodec codec;
    long double& value = ValueOf(ValuesOf(w, row), entry);
    value = static_cast<long double>(codec.ReplyFloat(transducer.RxData, ReplyPosition(0)));
    ShowValue(EditOf(w, row, entry), value);
    return true;
}

void ShowMode(QComboBox* combo, const char* text) {
    const QString shown = QString::fromUtf8(text);
    combo->setCurrentIndex(combo->findText(shown));
    combo->setEditText(shown);
}

// Each edit is filled as its value arrives; a read that fails part-way leaves
// the rest empty rather than showing values the transducer does not hold.
void ReadClick(TForm1& w, const ComparatorRow& row) {
    const ButtonDisabledWhileRunning running(w.Rele.*row.read);
    if (!w.Form2 || RefusedWhileBusy(*w.Form2)) return;
    const link::SequenceOnOnePort onePort(*w.Form2);
    link::TransducerLink& transducer = *w.Form2;
    w.Prenos->setValue(0);
    for (const ComparatorEntry entry : kComparatorEntries) EditOf(w, row, entry)->clear();

    if (!link::ReadBlock(transducer, ee::RelayOutputsPresentRead)) return;
    w.Prenos->setValue(kAfterReadRelayOutputs);
    if (!ReadFindsSwitchingOutputs(FirstReplyByte(transducer))) {
        w.dialogs().showMessage(kNoSwitchingOutputsText);
        return;
    }

    if (!ReadLimit(w, row, transducer, ComparatorEntry::SwitchOnLimit, ee::kSwitchOnLimitOffset,
                   kAfterReadSwitchOnLimit))
        return;
    if (!ReadLimit(w, row, transducer, ComparatorEntry::SwitchOffLimit, ee::kSwitchOffLimitOffset,
                   kAfterReadSwitchOffLimit))
        return;

    const ee::ComparatorLocations& where = LocationsOf(row);
    if (!link::ReadBlock(transducer, WholeBlock(where.delays))) return;
    w.Prenos->setValue(kAfterReadDelays);
    ComparatorValues& values = ValuesOf(w, row);
    values.SwitchOnDelay = transducer.RxData[static_cast<size_t>(ReplyPosition(ee::kSwitchOnDelayOffset))];
    values.SwitchOffDelay = transducer.RxData[static_cast<size_t>(ReplyPosition(ee::kSwitchOffDelayOffset))];
    ShowValue(EditOf(w, row, ComparatorEntry::SwitchOnDelay), values.SwitchOnDelay);
    ShowValue(EditOf(w, row, ComparatorEntry::SwitchOffDelay), values.SwitchOffDelay);

    if (!link::ReadBlock(transducer, WholeBlock(where.control))) return;
    w.Prenos->setValue(kAfterReadControl);
    const uint8_t control = FirstReplyByte(transducer);
    (w.Rele.*row.enable)->setChecked(ControlEnabled(control));
    ShowMode(w.Rele.*row.mode, ControlModeText(control));
}

const ComparatorRow& Comparator1() { return kComparatorRows[0]; }
const ComparatorRow& Comparator2() { return kComparatorRows[1]; }

}  // namespace

void TForm1::EMezsep1Exit() { EntryExit(*this, Comparator1(), ComparatorEntry::SwitchOnLimit); }
void TForm1::EMezroz1Exit() { EntryExit(*this, Comparator1(), ComparatorEntry::SwitchOffLimit); }
void TForm1::EZpoSep1Exit() { EntryExit(*this, Comparator1(), ComparatorEntry::SwitchOnDelay); }
void TForm1::EZpoRoz1Exit() { EntryExit(*this, Comparator1(), ComparatorEntry::SwitchOffDelay); }
void TForm1::EMezsep2Exit() { EntryExit(*this, Comparator2(), ComparatorEntry::SwitchOnLimit); }
void TForm1::EMezroz2Exit() { EntryExit(*this, Comparator2(), ComparatorEntry::SwitchOffLimit); }
void TForm1::Ezposep2Exit() { EntryExit(*this, Comparator2(), ComparatorEntry::SwitchOnDelay); }
void TForm1::Ezporoz2Exit() { EntryExit(*this, Comparator2(), ComparatorEntry::SwitchOffDelay); }

void TForm1::Ulozkomp1Click() { SaveClick(*this, Comparator1()); }
void TForm1::Ulozkomp2Click() { SaveClick(*this, Comparator2()); }
void TForm1::Preckomp1Click() { ReadClick(*this, Comparator1()); }
void TForm1::Preckomp2Click() { ReadClick(*this, Comparator2()); }

}  // namespace kr3::console
