// "Přečíst z převodníku": the configuration stored in the transducer, shown on
// "Konfigurace", with the codes the next write needs.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "configuration_console/characteristic_inverse.h"
#include "configuration_console/configuration_decoding.h"
#include "configuration_console/main_window.h"
#include "configuration_console/sequence_guard.h"
#include "linearization/characteristics.h"
#include "platform/number_text.h"
#include "transducer_link/device_float.h"
#include "transducer_link/memory_map.h"

namespace kr3::console {

namespace {

namespace ee = link::eeprom;
using link::ReplyPosition;

// The progress bar's stand after each step of the read.
constexpr int kAfterConfigurationBytes = 12;
constexpr int kAfterOldTypeBytes = 25;
constexpr int kAfterDamping = 38;
constexpr int kAfterSpanFifth = 50;
constexpr int kAfterTypeBytes = 62;
constexpr int kAfterRange = 75;
constexpr int kAfterSetupFloat = 88;
constexpr int kReadComplete = 100;

// Significant digits of a range as stored, and of a range converted back
// into the characteristic's argument.
constexpr int kStoredRangeDigits = 10;
constexpr int kConvertedRangeDigits = 15;

// The range end's place in the 340/8 frame, and the start's.
constexpr uint16_t kEndInRangeFrame = 0;
constexpr uint16_t kStartInRangeFrame = ee::kStoredRangeStartOffset - ee::kStoredRangeEndOffset;

uint8_t ReplyByte(const link::TransducerLink& transducer, uint16_t offset) {
    return transducer.RxData[static_cast<size_t>(ReplyPosition(offset))];
}

// A real of the reply, decoded to a single and widened.
long double ReplyReal(const link::TransducerLink& transducer, uint16_t offset) {
    link::DeviceFloatCodec codec;
    return static_cast<long double>(codec.ReplyFloat(transducer.RxData, ReplyPosition(offset)));
}

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The combo box shows the text; set by code, it runs none of the operator's handlers.
void ShowChoice(QComboBox* combo, const std::string& text) {
    const QString shown = Text(text);
    combo->setCurrentIndex(combo->findText(shown));
    combo->setEditText(shown);
}

void ClearChoice(QComboBox* combo) {
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

QString General(long double value, int digits) { return Text(platform::FloatToStrGeneral(value, digits)); }

}  // namespace

void TForm1::PrecistClick() {
    const ButtonDisabledWhileRunning running(Konf.Precist);
    if (!Form2) return;
    link::TransducerLink& transducer = *Form2;
    const link::SequenceOnOnePort onePort(transducer);

    // Pressed while another sequence waits for the transducer (the note's
    // buttons stay live): the link refuses this read's first exchange, and the
    // fields and the progress bar stay with the sequence that is waiting.
    if (!transducer.exchangeInProgress()) {
        Prenos->setValue(0);
        Konf.Pocatek->clear();
        Konf.Konec->clear();
        ClearChoice(Konf.Linearizace);
        ClearChoice(Konf.ChybProud);
        Konf.Tlumeni->clear();
    }

    if (!link::ReadBlock(transducer, ee::FirmwareNumberRead)) return;
    Konf.Label14->setText(Text(FirmwareText(ReplyByte(transducer, 0))));

    if (!link::ReadBlock(transducer, ee::ConfigurationBytesTransfer)) return;
    Prenos->setValue(kAfterConfigurationBytes);
    if (const auto failureCurrent = FailureCurrentText(ReplyByte(transducer, ee::kFailureCurrentChoiceOffset)))
        ShowChoice(Konf.ChybProud, *failureCurrent);
    Config.InputRangeCode = ReplyByte(transducer, ee::kInputRangeCodeOffset);

    // An older copy of the type bytes; the read of 424 below replaces them.
    if (!link::ReadBlock(transducer, ee::TypeBytes408Read)) return;
    Prenos->setValue(kAfterOldTypeBytes);
    Config.InputTypeCode = ReplyByte(transducer, ee::kInputTypeCodeOffset);
    Lin.SplineCurveType = ReplyByte(transducer, ee::kSplineCurveTypeOffset);
    Lin.CharacteristicType = ReplyByte(transducer, ee::kCharacteristicTypeOffset);

    if (!link::ReadBlock(transducer, ee::DampingTimeTransfer)) return;
    Prenos->setValue(kAfterDamping);
    {
        link::DeviceFloatCodec codec;
        const float damping = codec.ReplyFloat(transducer.RxData, ReplyPosition(0));
        // The filter coefficient waits for TlumeniExit, which the write runs first.
        Config.DampingTime = static_cast<long double>(damping);
        std::string text = DampingTimeText(damping);
        UpravaFormatu(text);
        Konf.Tlumeni->setText(Text(text));
    }

    // One byte of the stored fifth of the span; the read does not use it.
    if (!link::ReadBlock(transducer, ee::StoredSpanFifthRead)) return;
    Prenos->setValue(kAfterSpanFifth);

    if (!link::ReadBlock(transducer, ee::TypeBytesTransfer)) return;
    Prenos->setValue(kAfterTypeBytes);
    Config.InputTypeCode = ReplyByte(transducer, ee::kInputTypeCodeOffset);
    Lin.SplineCurveType = ReplyByte(transducer, ee::kSplineCurveTypeOffset);
    Lin.CharacteristicType = ReplyByte(transducer, ee::kCharacteristicTypeOffset);
    if (const auto linearization = StoredLinearizationFor(ReplyByte(transducer, ee::kLinearizationSourceOffset))) {
        ShowChoice(Konf.Linearizace, linearization->text);
        Lin.LinearizationSource = linearization->source;
        // The next write offers the point file first: the program has none of its own yet.
        if (linearization->source == 4) Entry.LinearizationFileChosen = 0;
    }
    if (const auto unit = UnitLabelFor(Config.InputTypeCode)) {
        Konf.Label8->setText(Text(*unit));
        Konf.Label9->setText(Text(*unit));
    }

    cteni_mezi();
    if (transducer.LinkError != 0) return;
    Prenos->setValue(kAfterRange);

    // Read and decoded as the transducer keeps it; the program has no use for it.
    if (!link::ReadBlock(transducer, ee::SetupFloat28Read)) return;
    static_cast<void>(ReplyReal(transducer, 0));
    Prenos->setValue(kAfterSetupFloat);

    // The note's own progress steps would run the bar back from 88.
    Note.NoteProgressShown = 0;
    cteni_uz_pozn();
    if (transducer.LinkError == 0) Prenos->setValue(kReadComplete);
}

void TForm1::cteni_mezi() {
    if (!Form2) return;
    link::TransducerLink& transducer = *Form2;

    if (!link::ReadBlock(transducer, ee::StoredRangeEndsRead)) return;
    const long double storedEnd = ReplyReal(transducer, kEndInRangeFrame);
    const long double storedStart = ReplyReal(transducer, kStartInRangeFrame);
    Config.RangeStart = RoundToSixDecimals(storedStart);
    Config.RangeEnd = RoundToSixDecimals(storedEnd);

    if (Lin.LinearizationSource == 4) {
        if (!link::ReadBlock(transducer, ee::FileLineInverseRead)) return;
        Lin.FileLineInverse.C = ReplyReal(transducer, ee::kLineSlopeOffset);
        Lin.FileLineInverse.D = ReplyReal(transducer, ee::kLineInterceptOffset);
    }

    const int curve = Lin.CharacteristicType;
    const bool storedAsShown = Lin.SplineCurveType == Lin.CharacteristicType || curve == lin::kFileLineCurve;
    const bool searchable = InverseBounds(curve).has_value();
    // Codes 13, 15 and above 16 have no search interval: their range is shown
    // as stored rather than searched for over nothing.
    if (storedAsShown || !(searchable || curve == lin::kIdentityCurve)) {
        Konf.Pocatek->setText(General(Config.RangeStart, kStoredRangeDigits));
        Konf.Konec->setText(General(Config.RangeEnd, kStoredRangeDigits));
        return;
    }

    Lin.SwapAxes = false;
    Lin.FitState = 2;
    Lin.FitMode = 1;
    Lin.FitCurveType = curve;
    // A sensor's range is searched for from the value the transducer stores:
    // rounded to 6 decimals first, a thermocouple's volts would lose up to half
    // a microvolt, a hundredth of a degree that every read and write would add
    // to the range. A value that fits no search (an erased EEPROM) stays as
    // stored.
    const auto convert = [&](long double stored, long double rounded, long double& variable, QLineEdit* field) {
        if (!FitsSixDecimalRounding(stored)) {
            variable = stored;
            field->setText(General(stored, kStoredRangeDigits));
            return;
        }
        Config.InverseTarget = searchable ? stored : rounded;
        vypocet_inverz();
        variable = Config.InverseResult;
        field->setText(General(variable, kConvertedRangeDigits));
    };
    convert(storedStart, Config.RangeStart, Config.RangeStart, Konf.Pocatek);
    convert(storedEnd, Config.RangeEnd, Config.RangeEnd, Konf.Konec);
}

void TForm1::vypocet_inverz() {
    const std::optional<InverseInterval> bounds = InverseBounds(Lin.FitCurveType);
    // The identity needs no search; a code without a search interval has
    // nothing to search over. Either way the value stands as it is.
    if (!bounds) {
        Config.InverseResult = Config.InverseTarget;
        return;
    }
    const BisectionResult found = BisectCharacteristic(*bounds, Config.InverseTarget, [this](long double argument) {
        Lin.CharacteristicArgument = argument;
        Characteristic.EvaluateCharacteristic();
        return Lin.CharacteristicResult;
    });
    Config.InverseResult = RoundToThreeDecimals(found.argument);
}

}  // namespace kr3::console
