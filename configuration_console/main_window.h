#pragma once

// The main window: the four tabs through which every workflow of the console is
// driven, the two progress bars, the brand, and the link's view of the window.
// Its workflows are methods of this class, each in the source file of its own
// workflow; this header is the one place that lists the components.

#include <QWidget>

#include <cstdint>
#include <string>

#include "configuration_console/calibration_state.h"
#include "configuration_console/configuration_write.h"
#include "configuration_console/limit_comparator_state.h"
#include "configuration_console/window_state.h"
#include "configuration_console/window_tabs.h"
#include "linearization/characteristics.h"
#include "linearization/spline_backup.h"
#include "linearization/spline_tables.h"
#include "linearization/work_area.h"
#include "platform/operator_dialogs.h"
#include "platform/settings_store.h"
#include "transducer_link/transducer_link.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace kr3::lin {
class TForm4;
}

namespace kr3::platform {
class RadioGroup;
}

namespace kr3::console {

class FocusExitFilter;
class TForm5;

class TForm1 : public QWidget, public link::LinkUi {
    Q_OBJECT
public:
    TForm1(platform::OperatorDialogs& dialogs, platform::SettingsStore& settings, QWidget* parent = nullptr);
    ~TForm1() override;

    // The link; set by the start-up once it exists.
    link::TransducerLink* Form2 = nullptr;
    // The information window; set by the start-up once it exists.
    TForm5* Form5 = nullptr;
    // The points dialog; set by the start-up once it exists.
    lin::TForm4* Form4 = nullptr;

    lin::LinearizationWorkArea& workArea() { return Lin; }
    lin::SplineTables& splineTables() { return Spline; }
    lin::Characteristics& characteristics() { return Characteristic; }
    platform::OperatorDialogs& dialogs() { return dialogs_; }
    FocusExitFilter& exitHandlers() { return *exitFilter_; }

    // link::LinkUi
    int selectedPortIndex() const override;
    void selectPortIndex(int index) override;
    void setTransferPosition(int position) override;

    // --- Start-up and brand ---
    void FormCreate();
    void ButtonVLClick();
    void ButtonQKClick();
    // Shows the information window modally. Nothing in the program calls it.
    void InformaceClick();
    // The operator chose a port on "Komunikace".
    void SetComClick();
    // True while an exchange waits for the transducer's reply. The operator's
    // clicks then run inside that wait, and a control that would open a box
    // of its own (a file dialog, the calibration's write) starts nothing: the
    // box would hold the waiting sequence for as long as it stays open.
    bool transducerBusy() const;

    // --- Entry checks ---
    void LinearizaceChange();
    void PocatekExit();
    void KonecExit();
    void TlumeniExit();
    void ChybProudExit();

    // --- Configuration read and write ---
    void PrecistClick();
    void PoslatClick();
    // The write's range blocks, from the range ends and the range texts.
    void zadHodPuvodni();
    // The console's record of the configuration in six frames; stops at the first failure.
    void ZapisKonfigurace();

    // --- Configuration text file ---
    void UlosoubClick();
    void ctisoubClick();

    // --- User note ---
    void Prec_PoznClick();
    void Uloz_PoznClick();

    // --- Measurement and two-point calibration ---
    void ButMeasClick();
    void ButMeasLowCalClick();
    void ButMeasHighCalClick();
    void ButAcountClick();
    void Button1Click();
    void EdCalLowExit();
    void EdCalHighExit();
    void EdMeasLowValExit();
    void EdMeasHighValExit();
    void EdLowLimExit();
    void EdHighLimExit();
    void EdLowLimVExit();
    void EdHighLimVExit();

    // --- Limit comparators ---
    void EMezsep1Exit();
    void EMezroz1Exit();
    void EZpoSep1Exit();
    void EZpoRoz1Exit();
    void EMezsep2Exit();
    void EMezroz2Exit();
    void Ezposep2Exit();
    void Ezporoz2Exit();
    void Preckomp1Click();
    void Preckomp2Click();
    void Ulozkomp1Click();
    void Ulozkomp2Click();

    // --- Entry checks (entry_checks.cpp) ---
    // Rewrites the decimal separators of a typed number to the locale's.
    void UpravaFormatu(std::string& text);
    // Lets the operator choose a point file and shows it in Form4.
    void vyber_souboru();
    void TestMez();
    void TestMez1();
    void TestRozpeti();
    void Testvyplneni();
    // Puts the focus back into a field whose entry was refused, bringing its
    // page to the front first: the operator has to see what to correct, and
    // keys typed next must not go into a field on a hidden page.
    void ReturnFocusTo(QWidget* field);

    // --- Configuration read (configuration_read.cpp) ---
    void cteni_mezi();
    void vypocet_inverz();

    // --- User note (user_note.cpp) ---
    uint8_t str1ToZnak(const std::string& oneCharacter);
    void zapis_uz_pozn();
    void cteni_uz_pozn();

    // --- State, one struct per workflow ---
    EntryCheckState Entry;
    ConfigurationValues Config;
    NoteState Note;
    LimitComparatorState Comparators;
    CalibrationState Calibration;
    ConfigurationWriteState Write;

    // Brand of the build: BrandVL the maker's, BrandQK the branded firm's.
    uint8_t BrandVL = 0;
    uint8_t BrandQK = 0;

    // File dialogs; their start folders come from the brand.
    platform::FileDialogOptions OpenDialog1;  // linearization point file
    platform::FileDialogOptions OpenDialog2;  // configuration file
    platform::FileDialogOptions SaveDialog1;  // configuration file

    // --- Components ---
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QProgressBar* Prenos = nullptr;
    QProgressBar* Transfer1 = nullptr;

    // The controls of each tab, built by the tab's own file.
    ConfigurationTab Konf;
    CalibrationTab Kal;
    CommunicationTab Kom;
    RelayTab Rele;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildConfigurationTab();
    void buildCalibrationTab();
    void buildCommunicationTab();
    void buildRelayTab();
    void buildProgressBars();
    void connectHandlers();
    void placeProgressBars();

    platform::OperatorDialogs& dialogs_;
    platform::SettingsStore& settings_;
    FocusExitFilter* exitFilter_;
    // The one work area of the linearization, shared by reference for the run.
    lin::LinearizationWorkArea Lin;
    // The spline's tables and the sensor characteristics, beside the work area
    // for the whole run; the read, the write and the calibration convert through it.
    lin::SplineTables Spline;
    lin::Characteristics Characteristic{Lin, Spline, dialogs_, lin::SplineBackupFileName(settings_)};
};

}  // namespace kr3::console
