// The configuration text file: "Uložit" keeps the texts of the "Konfigurace"
// fields in a file, "Přečíst" puts a file's values back into the fields and
// runs each field's own check on them, so that a loaded configuration is
// judged exactly like a typed one. Nothing here talks to the transducer.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "configuration_console/configuration_file_format.h"
#include "configuration_console/configuration_file_io.h"
#include "configuration_console/entry_rules.h"
#include "configuration_console/focus_exit.h"
#include "configuration_console/main_window.h"
#include "configuration_console/sequence_guard.h"
#include "linearization/file_replace.h"

namespace kr3::console {

namespace {

constexpr const char* kDataErrorMessage = "Chyba v datech souboru.";
constexpr const char* kUnwritableTextMessage =
    "Konfiguraci nelze uložit: pole obsahuje znak, který nelze do souboru zapsat.";

std::string ioErrorMessage(int errorNumber) { return "Chyba c. " + std::to_string(errorNumber); }

QString q(const std::string& text) { return QString::fromStdString(text); }

ConfigurationTexts fieldTexts(const TForm1& w) {
    ConfigurationTexts texts;
    texts.rangeStart = w.Konf.Pocatek->text().toStdString();
    texts.rangeEnd = w.Konf.Konec->text().toStdString();
    texts.unit = w.Konf.Label8->text().toStdString();
    texts.linearization = w.Konf.Linearizace->currentText().toStdString();
    texts.damping = w.Konf.Tlumeni->text().toStdString();
    texts.faultCurrent = w.Konf.ChybProud->currentText().toStdString();
    return texts;
}

// The load runs the fields' checks itself, and their focus moves (a refused
// field takes the focus back) are its own doing: a field losing the focus to
// them must not run its check once more, with the same message again.
class ExitChecksHeld {
public:
    explicit ExitChecksHeld(FocusExitFilter& filter) : filter_(filter) { filter_.setEnabled(false); }
    ~ExitChecksHeld() { filter_.setEnabled(true); }
    ExitChecksHeld(const ExitChecksHeld&) = delete;
    ExitChecksHeld& operator=(const ExitChecksHeld&) = delete;

private:
    FocusExitFilter& filter_;
};

// One pass of the file into the fields, in the order of its lines. Setting a
// text runs no check by itself; each check runs here, right after its field.
// The range checks that end a complete pass run only with `rangeChecks`.
void applyPass(TForm1& w, const ConfigurationPass& pass, bool rangeChecks) {
    if (pass.rangeStart) {
        w.Config.RangeStart = pass.rangeStart->value;
        w.Konf.Pocatek->setText(q(pass.rangeStart->text));
    }
    if (pass.rangeEnd) {
        w.Config.RangeEnd = pass.rangeEnd->value;
        w.Konf.Konec->setText(q(pass.rangeEnd->text));
    }
    if (pass.linearizationReached) {
        if (pass.linearization) w.Konf.Linearizace->setEditText(q(*pass.linearization));
        w.LinearizaceChange();
    }
    if (pass.damping) {
        w.Konf.Tlumeni->setText(q(*pass.damping));
        w.TlumeniExit();
    }
    if (pass.faultCurrent) {
        w.Konf.ChybProud->setEditText(q(*pass.faultCurrent));
        w.ChybProudExit();
    }
    if (pass.complete && rangeChecks) {
        w.PocatekExit();
        w.KonecExit();
    }
}

}  // namespace

void TForm1::UlosoubClick() {
    if (transducerBusy()) return;
    const ButtonDisabledWhileRunning running(Konf.Ulosoub);
    Entry.EntryIncomplete = 0;
    Testvyplneni();
    if (Entry.EntryIncomplete == 1) return;

    const std::optional<std::string> chosen = dialogs().chooseSaveFile(SaveDialog1);
    if (!chosen) return;
    SaveDialog1.fileName = *chosen;

    const std::optional<std::string> bytes = ConfigurationFileBytes(fieldTexts(*this));
    if (!bytes) {
        dialogs().showMessage(kUnwritableTextMessage);
        return;
    }
    // Either the whole file is there afterwards or the one from before is.
    // Where the folder takes no new file, the file is written where it lies,
    // and its old content, read first, is written back if the new one fails.
    if (const int error = lin::ReplaceFileContents(*chosen, *bytes); error != 0) {
        dialogs().showMessage(ioErrorMessage(error));
        return;
    }
    Lin.FileOk = 1;
}

void TForm1::ctisoubClick() {
    if (transducerBusy()) return;
    const std::optional<std::string> chosen = dialogs().chooseOpenFile(OpenDialog2);
    if (!chosen) return;
    OpenDialog2.fileName = *chosen;
    const ButtonDisabledWhileRunning running(Konf.ctisoub);

    // The range texts get the separator the fields' checks use.
    const char separator = ProbeDotDecimalLocale() == 1 ? '.' : ',';
    const ConfigurationReading reading = ReadConfigurationFile(*chosen, separator);
    if (reading.end == ConfigurationReadEnd::CannotOpen) {
        dialogs().showMessage(ioErrorMessage(reading.errorNumber));
        return;
    }
    {
        const ExitChecksHeld held(exitHandlers());
        // The pass before a later one has just checked the range. A later pass
        // that put no value into the fields, such as the one finding a foreign
        // line after a whole configuration, would check the same fields again
        // and show the same warnings once more; so would each line after the
        // file went wrong. They check nothing: each warning of a load shows once.
        bool first = true;
        for (const ConfigurationPass& pass : reading.passes) {
            applyPass(*this, pass, first || pass.rangeStart.has_value());
            first = false;
        }
    }
    switch (reading.end) {
    case ConfigurationReadEnd::ReadError:
        // Said at once; the pass it cut short ran no range checks.
        dialogs().showMessage(kDataErrorMessage);
        Lin.FileOk = 0;
        return;
    case ConfigurationReadEnd::IoError: dialogs().showMessage(ioErrorMessage(reading.errorNumber)); break;
    case ConfigurationReadEnd::EndOfFile: Lin.FileOk = 1; break;
    case ConfigurationReadEnd::CannotOpen: return;
    }
    if (reading.dataError) dialogs().showMessage(kDataErrorMessage);
}

}  // namespace kr3::console
