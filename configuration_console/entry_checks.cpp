// Checks of the "Konfigurace" entries, run when the operator leaves a field and
// again by the write and the configuration file. They are warnings: a refused
// entry gets its message and the focus back, but the typed text and the number
// taken from it stay in use; only Testvyplneni stops its caller.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <optional>
#include <string>
#include <utility>

#include "configuration_console/entry_rules.h"
#include "configuration_console/main_window.h"
#include "linearization/points_dialog.h"
#include "platform/number_text.h"
#include "transducer_link/device_float.h"

namespace kr3::console {

namespace {

std::string textOf(const QLineEdit* field) { return field->text().toStdString(); }
std::string textOf(const QComboBox* field) { return field->currentText().toStdString(); }
void setTextOf(QComboBox* field, const std::string& text) { field->setEditText(QString::fromStdString(text)); }

// The number of a range or damping field, or nothing when the text is none.
std::optional<long double> numberOf(const std::string& text) {
    try {
        return platform::StrToFloat(text);
    } catch (const platform::ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace

void TForm1::UpravaFormatu(std::string& text) {
    Entry.DotDecimalLocale = ProbeDotDecimalLocale();
    text = RewriteSeparators(std::move(text), Entry.DotDecimalLocale);
}

void TForm1::vyber_souboru() {
    if (Form4) Form4->vyber_souboru();
}

// --- Linearization choice ---

void TForm1::LinearizaceChange() {
    // The first letter decides: the text is completed as soon as it is typed.
    const std::string completed = CompleteLinearizationChoice(textOf(Konf.Linearizace));
    if (transducerBusy() && ClassifyLinearizationChoice(completed) == LinearizationChoice::FromFile) {
        // "ze souboru" offers the point file's dialog, which must not open
        // above a waiting exchange: the choice shown before it stays.
        const QString shown = QString::fromStdString(Entry.LinearizationShown);
        Konf.Linearizace->setCurrentIndex(Konf.Linearizace->findText(shown));
        Konf.Linearizace->setEditText(shown);
        return;
    }
    if (completed != textOf(Konf.Linearizace)) setTextOf(Konf.Linearizace, completed);
    // The list's current item follows the text. Otherwise the combo box, on
    // losing the focus (to the file dialog, or the operator's Tab), would find
    // the text among its items and "activate" it, running this handler a
    // second time and offering the file dialog again.
    if (const int item = Konf.Linearizace->findText(Konf.Linearizace->currentText()); item >= 0)
        Konf.Linearizace->setCurrentIndex(item);

    switch (ClassifyLinearizationChoice(textOf(Konf.Linearizace))) {
    case LinearizationChoice::Linearized:
    case LinearizationChoice::Unlinearized:
        // Taken also when typed during a wait: a later pick of "ze souboru" goes back to it.
        Entry.LinearizationShown = textOf(Konf.Linearizace);
        Konf.Label4->setText(QStringLiteral("Měřicí rozsah výstupu"));
        return;
    case LinearizationChoice::FromFile:
        Konf.Label4->setText(QStringLiteral("Měřicí rozsah po linearizaci"));
        // The range is now in the units of the file's required values.
        Konf.Label8->clear();
        Konf.Label9->clear();
        vyber_souboru();
        if (Lin.FileOk == 0) {
            // No usable file: the choice is withdrawn, and from now on it
            // can only be typed.
            Konf.Linearizace->clear();
            Konf.Linearizace->setEditText(QString());
        }
        Entry.LinearizationFileChosen = 1;
        return;
    case LinearizationChoice::Invalid:
        Konf.Linearizace->setEditText(QString());
        dialogs().showMessage("špatně zadaný způsob linearizace");
        return;
    }
}

// --- Range ---

void TForm1::TestMez() {
    Entry.StartOutOfRange = 0;
    Entry.EndOutOfRange = 0;
    // A linearization from a file leaves the range in the unknown unit of the
    // required values (the unit labels are empty for it), a sensor's in °C;
    // every other range is the input's volts, whatever interval a check made
    // with another choice set.
    const RangeAllowance allowance = AllowedRangeFor(textOf(Konf.Linearizace), Lin);
    Entry.RangeUnitText = allowance.unit;
    // With no point loaded there is no interval of required values to hold
    // the range to: nothing is out of range, and the interval stays as it
    // was. The write then reports the missing points.
    if (!allowance.interval) return;
    Entry.AllowedLow = allowance.interval->low;
    Entry.AllowedHigh = allowance.interval->high;
    TestMez1();
}

void TForm1::TestMez1() {
    const AllowedInterval interval{Entry.AllowedLow, Entry.AllowedHigh};
    Entry.AllowedReversed = IntervalReversed(interval);
    if (!Konf.Pocatek->text().isEmpty() && OutsideInterval(Config.RangeStart, interval)) Entry.StartOutOfRange = 1;
    if (!Konf.Konec->text().isEmpty() && OutsideInterval(Config.RangeEnd, interval)) Entry.EndOutOfRange = 1;
}

void TForm1::TestRozpeti() {
    Entry.SpanTooSmall = 0;
    if (Konf.Pocatek->text().isEmpty() || Konf.Konec->text().isEmpty()) return;
    Entry.SpanTooSmall = SpanBelowMinimum(Config.RangeStart, Config.RangeEnd, Entry.MinimumSpan) ? 1 : 0;
}

namespace {

struct RangeFieldTexts {
    const char* conversionError;
    const char* intervalBegins;
};
constexpr RangeFieldTexts kStartTexts{"Špatně zadaná dolní mez.", "Dolní hodnota rozsahu musí být v intervalu "};
constexpr RangeFieldTexts kEndTexts{"Špatně zadaná horní mez", "Horní hodnota rozsahu musí být v intervalu "};

// PocatekExit and KonecExit: the same steps on their own field, number, flag
// and texts. Each refusal puts the focus back, and the later tests still run
// on the number in use, so one exit may show up to three messages.
void RangeFieldExit(TForm1& w, QLineEdit* field, long double& value, const uint8_t& outOfRange,
                    const RangeFieldTexts& texts) {
    if (field->text().isEmpty()) return;
    std::string text = textOf(field);
    w.UpravaFormatu(text);
    field->setText(QString::fromStdString(text));
    if (const std::optional<long double> number = numberOf(text)) {
        value = *number;
    } else {
        w.dialogs().showMessage(texts.conversionError);
        w.ReturnFocusTo(field);
    }
    w.TestMez();
    if (outOfRange == 1) {
        w.dialogs().showMessage(
            IntervalMessage(texts.intervalBegins, {w.Entry.AllowedLow, w.Entry.AllowedHigh}, w.Entry.RangeUnitText));
        w.ReturnFocusTo(field);
    }
    w.TestRozpeti();
    if (w.Entry.SpanTooSmall == 1) {
        w.dialogs().showMessage(SpanMessage(w.Entry.MinimumSpan, w.Entry.RangeUnitText));
        w.ReturnFocusTo(field);
    }
}

}  // namespace

void TForm1::PocatekExit() {
    RangeFieldExit(*this, Konf.Pocatek, Config.RangeStart, Entry.StartOutOfRange, kStartTexts);
}

void TForm1::KonecExit() { RangeFieldExit(*this, Konf.Konec, Config.RangeEnd, Entry.EndOutOfRange, kEndTexts); }

// --- Fault current ---

void TForm1::ChybProudExit() {
    const std::string text = textOf(Konf.ChybProud);
    // An empty choice is the completeness test's business.
    if (text.empty() || IsFaultCurrentChoice(text)) return;
    dialogs().showMessage("Špatně zadaná volba chybového proudu");
    Konf.ChybProud->setEditText(QString());
    ReturnFocusTo(Konf.ChybProud);
}

// --- Damping ---

void TForm1::TlumeniExit() {
    if (Konf.Tlumeni->text().isEmpty()) return;
    std::string text = textOf(Konf.Tlumeni);
    UpravaFormatu(text);
    Konf.Tlumeni->setText(QString::fromStdString(text));
    if (const std::optional<long double> number = numberOf(text)) {
        Config.DampingTime = *number;
    } else {
        // The time constant in use stays, and the coefficient follows it.
        dialogs().showMessage("špatně zadaná časová konstanta tlumení");
        ReturnFocusTo(Konf.Tlumeni);
    }
    if (DampingTimeOutOfLimits(Config.DampingTime)) {
        dialogs().showMessage("Povolená mez pro konstantu tlumení je 0.1 až 100 s");
        ReturnFocusTo(Konf.Tlumeni);
    }
    // A time no single holds has no copy to send: the write refuses it before "Stop".
    Config.DampingTimeSingle = link::NarrowToSingleOrNaN(Config.DampingTime);
    Config.FilterCoefficient = DampingFilterCoefficient(Config.DampingTime);
}

void TForm1::ReturnFocusTo(QWidget* field) {
    for (int page = 0; page < PageControl1->count(); ++page) {
        if (PageControl1->widget(page)->isAncestorOf(field)) {
            PageControl1->setCurrentIndex(page);
            break;
        }
    }
    field->setFocus();
}

// --- Completeness ---

void TForm1::Testvyplneni() {
    struct Required {
        bool missing;
        const char* message;
        QWidget* focus;  // nothing: the focus stays where it is
    };
    const bool fromFile = textOf(Konf.Linearizace) == kFromFile;
    const Required tests[] = {
        {Konf.Linearizace->currentText().isEmpty(), "Není zadán způsob linearizace",
         Konf.Linearizace->isEnabled() ? Konf.Linearizace : nullptr},
        {Konf.Pocatek->text().isEmpty(), "Není zadána dolní mez rozsahu", Konf.Pocatek},
        {Konf.Konec->text().isEmpty(), "Není zadána horní mez rozsahu", Konf.Konec},
        {Konf.Tlumeni->text().isEmpty(), "Není zadána časová konstanta tlumení", Konf.Tlumeni},
        {Konf.ChybProud->currentText().isEmpty(), "Není zadána volba chybového proudu", Konf.ChybProud},
        {fromFile && OpenDialog1.fileName.empty(), "Není vybrán soubor pro linearizaci.", nullptr},
    };
    for (const Required& test : tests) {
        if (!test.missing) continue;
        dialogs().showMessage(test.message);
        if (test.focus) ReturnFocusTo(test.focus);
        Entry.EntryIncomplete = 1;
        return;
    }
}

}  // namespace kr3::console
