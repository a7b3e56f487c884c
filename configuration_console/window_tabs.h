#pragma once
// The main window's controls, one struct per tab. Each tab's file builds its
// struct; the workflows reach a control through its tab (`Konf.Pocatek`).
// Every control carries its name as its Qt object name, so tests and tools
// find it by that name whatever struct holds it.

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kr3::platform {
class RadioGroup;
}

namespace kr3::console {

// The tab "Konfigurace": the input and its range, the transducer and file actions,
// the measurement field and the user note.
struct ConfigurationTab {
    QLabel* Konfigurace = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label15 = nullptr;
    QComboBox* Linearizace = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Pocatek = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Konec = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* Tlumeni = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ChybProud = nullptr;
    QPushButton* Poslat = nullptr;
    QPushButton* Precist = nullptr;
    QLabel* Label12 = nullptr;
    QPushButton* Ulosoub = nullptr;
    QPushButton* ctisoub = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* ZoZmHodn = nullptr;
    QLabel* Label11 = nullptr;
    QPushButton* ButMeas = nullptr;
    QLabel* Label43 = nullptr;
    QLineEdit* EditUzPozn = nullptr;
    QPushButton* Prec_Pozn = nullptr;
    QPushButton* Uloz_Pozn = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* IMAGE1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Firma = nullptr;
    QLabel* Label23 = nullptr;
    QPushButton* ButtonVL = nullptr;
    QPushButton* ButtonQK = nullptr;
    QLabel* LabelPrenos1 = nullptr;
};

// The tab "Kalibrace": the two calibration points and the range they give.
struct CalibrationTab {
    QLabel* Kalibrace = nullptr;
    QGroupBox* CalPointsGroup = nullptr;  // "Kalibrační body"
    QLineEdit* EdCalLow = nullptr;
    QLineEdit* EdCalHigh = nullptr;
    QLineEdit* EdMeasLowVal = nullptr;
    QPushButton* ButMeasLowCal = nullptr;
    QLineEdit* EdMeasHighVal = nullptr;
    QPushButton* ButMeasHighCal = nullptr;
    QGroupBox* CalRangeGroup = nullptr;  // "Měřicí rozsah"
    QLineEdit* EdLowLim = nullptr;
    QLineEdit* EdHighLim = nullptr;
    QLineEdit* EdLowLimV = nullptr;
    QLineEdit* EdHighLimV = nullptr;
    QPushButton* ButAcount = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* LabelPrenos2 = nullptr;
};

// The tab "Komunikace": the choice of the serial port.
struct CommunicationTab {
    platform::RadioGroup* SetCom = nullptr;
};

// The tab "Relé": the two limit comparators.
struct RelayTab {
    QGroupBox* Komparator1 = nullptr;
    QCheckBox* PovolKompar1 = nullptr;
    QLineEdit* EMezsep1 = nullptr;
    QLineEdit* EMezroz1 = nullptr;
    QLineEdit* EZpoSep1 = nullptr;
    QLineEdit* EZpoRoz1 = nullptr;
    QComboBox* RezimRele1 = nullptr;
    QPushButton* Preckomp1 = nullptr;
    QPushButton* Ulozkomp1 = nullptr;
    QGroupBox* Komparator2 = nullptr;
    QCheckBox* PovolKompar2 = nullptr;
    QLineEdit* EMezsep2 = nullptr;
    QLineEdit* EMezroz2 = nullptr;
    QLineEdit* Ezposep2 = nullptr;
    QLineEdit* Ezporoz2 = nullptr;
    QComboBox* RezimRele2 = nullptr;
    QPushButton* Preckomp2 = nullptr;
    QPushButton* Ulozkomp2 = nullptr;
    QLabel* LabelPrenos4 = nullptr;
};

}  // namespace kr3::console
