#include "configuration_console/main_window.h"
#include "configuration_console/widget_style.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "configuration_console/focus_exit.h"
#include "configuration_console/information_window.h"
#include "platform/radio_group.h"

// The logo and the icon are compiled into this library so that every program
// linking the main window (the tests too) shows them.
static void initConsoleResources() { Q_INIT_RESOURCE(console_resources); }

namespace kr3::console {

namespace {

constexpr int kPageMargin = 12;
constexpr int kBandHeight = 20;      // the progress bars' strip at the bottom of a page
constexpr int kTransferWidth = 100;  // the link's small bar
constexpr int kBandGap = 8;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text = {}) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// A choice that may also be typed; the typed text stays text and never becomes
// an item of the list, and no completion runs behind the handlers' backs.
QComboBox* makeCombo(QWidget* parent, const char* name, const QStringList& items, int visibleItems) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->addItems(items);
    combo->setMaxVisibleItems(visibleItems);
    return combo;
}

// One row of the input group: caption, field and, where it has one, its unit.
void addFieldRow(QGridLayout* grid, int row, QLabel* caption, QWidget* field, QLabel* unit = nullptr) {
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    if (unit) grid->addWidget(unit, row, 2);
}

QLabel* makeTitle(QWidget* parent, const char* name, const QString& text) {
    QLabel* title = makeLabel(parent, name, text);
    SetBold(title, 1.6);
    SetTextColour(title, Qt::red);
    return title;
}

// The folder a file dialog of the brand starts in. The program neither creates
// nor checks it: a missing folder only means the dialog starts elsewhere.
std::string brandFolder(const char* brand, const char* sub) {
#ifdef Q_OS_WIN
    return std::string("C:\\") + brand + "_kr3\\" + sub;
#else
    return QDir::homePath().toStdString() + "/" + brand + "_kr3/" + sub;
#endif
}

// The file dialogs of a brand start in the brand's folders.
void setBrandFolders(TForm1& w, const char* brand) {
    w.OpenDialog1.initialFolder = brandFolder(brand, "linearizace");
    w.OpenDialog2.initialFolder = brandFolder(brand, "konfigurace");
    w.SaveDialog1.initialFolder = brandFolder(brand, "konfigurace");
}

// The bottom strip of a page: the "Přenos" label sits just left of the place
// where the window's small bar lies over the page.
QHBoxLayout* transferBand(QWidget* page, const char* labelName, QLabel*& label) {
    auto* band = new QHBoxLayout;
    band->addStretch();
    label = makeLabel(page, labelName, QStringLiteral("Přenos"));
    label->setFixedHeight(kBandHeight);
    band->addWidget(label);
    band->addSpacing(kBandGap + kTransferWidth);
    return band;
}

// A sunken-free panel around one group of controls.
QFrame* framed(QWidget* parent, const char* name, QLayout* content) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setLayout(content);
    return frame;
}

QVBoxLayout* pageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    return layout;
}

// A page of the window's tabs; the tab widget owns it.
QWidget* addPage(QTabWidget* tabs, const char* name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tabs->addTab(page, caption);
    return page;
}

// The keyboard's way through a page, in the order given.
void setTabChain(std::initializer_list<QWidget*> chain) {
    const std::vector<QWidget*> widgets(chain);
    for (std::size_t k = 1; k < widgets.size(); ++k) QWidget::setTabOrder(widgets[k - 1], widgets[k]);
}

}  // namespace

TForm1::TForm1(platform::OperatorDialogs& dialogs, platform::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), settings_(settings), exitFilter_(new FocusExitFilter(this)) {
    initConsoleResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(QIcon(QStringLiteral(":/kr3.png")));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(4, 4, 4, 4);
    windowLayout->addWidget(PageControl1);

    buildConfigurationTab();
    buildCalibrationTab();
    buildCommunicationTab();
    buildRelayTab();
    buildProgressBars();
    connectHandlers();

    OpenDialog1.title = "Linearizační soubor";
    OpenDialog1.filter = "*.txt|*.txt|*.*|*.*";
    SaveDialog1.filter = "*.txt|*.txt|*.*|*.*";
    SaveDialog1.defaultExtension = "txt";
    SaveDialog1.confirmOverwrite = false;

    PageControl1->setCurrentWidget(TabSheet1);
    resize(768, 568);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TForm1::~TForm1() {
    // Fields lose the focus while the window goes; no handler may run then.
    exitFilter_->setEnabled(false);
}

void TForm1::buildConfigurationTab() {
    TabSheet1 = addPage(PageControl1, "TabSheet1", QStringLiteral("Konfigurace"));
    QWidget* page = TabSheet1;
    QVBoxLayout* layout = pageLayout(page);

    // Title and brand.
    auto* header = new QHBoxLayout;
    Konfigurace = makeTitle(page, "Konfigurace", QStringLiteral("Konfigurace"));
    header->addWidget(Konfigurace, 0, Qt::AlignTop);
    header->addStretch();
    ButtonVL = makeButton(page, "ButtonVL", QStringLiteral("VL"));
    ButtonQK = makeButton(page, "ButtonQK", QStringLiteral("QK"));
    ButtonVL->setFixedWidth(32);
    ButtonQK->setFixedWidth(32);
    header->addWidget(ButtonVL, 0, Qt::AlignTop);
    header->addWidget(ButtonQK, 0, Qt::AlignTop);
    IMAGE1 = makeLabel(page, "IMAGE1", {});
    IMAGE1->setPixmap(QPixmap(QStringLiteral(":/velnor_logo.png")));
    IMAGE1->setScaledContents(true);
    IMAGE1->setFixedSize(105, 33);
    header->addWidget(IMAGE1, 0, Qt::AlignTop);
    Firma = makeLabel(page, "Firma", QStringLiteral("QUORVEL"));
    SetBold(Firma, 1.6);
    SetTextColour(Firma, Qt::blue);
    header->addWidget(Firma, 0, Qt::AlignTop);
    auto* brandText = new QVBoxLayout;
    brandText->setSpacing(2);
    Label5 = makeLabel(page, "Label5", QStringLiteral("VELNOR © 2006"));
    SetBold(Label5);
    Label23 = makeLabel(page, "Label23", QStringLiteral("verze 4.2"));
    SetBold(Label23);
    brandText->addWidget(Label5);
    brandText->addWidget(Label23);
    header->addSpacing(8);
    header->addLayout(brandText);
    layout->addLayout(header);
    layout->addSpacing(8);

    // Left: the input and its range; right: the transducer and file actions.
    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    auto* input = new QGridLayout;
    input->setHorizontalSpacing(8);
    input->setVerticalSpacing(12);
    Label2 = makeLabel(page, "Label2", QStringLiteral("Vstup"));
    SetBold(Label2);
    Label3 = makeLabel(page, "Label3", QStringLiteral("Napětí (max. rozsah -0.5 ... +1 V)"));
    SetBold(Label3);
    SetTextColour(Label3, Qt::blue);
    input->addWidget(Label2, 0, 0);
    input->addWidget(Label3, 0, 1, 1, 2);

    Label15 = makeLabel(page, "Label15", QStringLiteral("Linearizace"));
    Linearizace = makeCombo(page, "Linearizace",
                            {QStringLiteral("nelinearizováno"), QStringLiteral("ze souboru")}, 4);
    Linearizace->setCurrentIndex(-1);
    Linearizace->setEditText(QString());
    input->addWidget(Label15, 1, 0);
    input->addWidget(Linearizace, 1, 1, 1, 2);

    Label4 = makeLabel(page, "Label4", QStringLiteral("Měřicí rozsah"));
    SetBold(Label4);
    input->addWidget(Label4, 2, 0, 1, 3);
    input->setRowMinimumHeight(2, 28);
    input->setAlignment(Label4, Qt::AlignBottom | Qt::AlignLeft);

    Label6 = makeLabel(page, "Label6", QStringLiteral("Počátek"));
    Pocatek = makeEdit(page, "Pocatek");
    Label8 = makeLabel(page, "Label8", QStringLiteral("V"));
    addFieldRow(input, 3, Label6, Pocatek, Label8);

    Label7 = makeLabel(page, "Label7", QStringLiteral("Konec"));
    Konec = makeEdit(page, "Konec");
    Label9 = makeLabel(page, "Label9", QStringLiteral("V"));
    addFieldRow(input, 4, Label7, Konec, Label9);

    Label16 = makeLabel(page, "Label16", QStringLiteral("Tlumení"));
    Tlumeni = makeEdit(page, "Tlumeni", QStringLiteral("1"));
    Label17 = makeLabel(page, "Label17", QStringLiteral("s"));
    addFieldRow(input, 5, Label16, Tlumeni, Label17);

    Label1 = makeLabel(page, "Label1", QStringLiteral("Chybový proud"));
    ChybProud = makeCombo(page, "ChybProud",
                          {QStringLiteral("nadproud"), QStringLiteral("podproud"), QStringLiteral("vyřazen")}, 3);
    ChybProud->setCurrentIndex(0);
    addFieldRow(input, 6, Label1, ChybProud);
    input->setColumnMinimumWidth(1, 170);
    input->setColumnMinimumWidth(2, 16);
    input->setRowStretch(7, 1);
    body->addWidget(framed(page, "InputFrame", input), 3);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(12);
    auto* transducer = new QVBoxLayout;
    transducer->setSpacing(8);
    Precist = makeButton(page, "Precist", QStringLiteral("&Přečíst z převodníku"));
    Poslat = makeButton(page, "Poslat", QStringLiteral("&Uložit vše do převodníku"));
    transducer->addWidget(Precist);
    transducer->addWidget(Poslat);
    actions->addWidget(framed(page, "TransducerFrame", transducer));

    Label12 = makeLabel(page, "Label12", QStringLiteral("Konfigurace ze souboru"));
    Ulosoub = makeButton(page, "Ulosoub", QStringLiteral("Uložit"));
    ctisoub = makeButton(page, "ctisoub", QStringLiteral("Přečíst"));
    auto* file = new QVBoxLayout;
    file->addWidget(Label12);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(Ulosoub);
    fileRow->addWidget(ctisoub);
    file->addLayout(fileRow);
    actions->addWidget(framed(page, "FileFrame", file));

    Label10 = makeLabel(page, "Label10", QStringLiteral("Naměřená hodnota"));
    ZoZmHodn = makeEdit(page, "ZoZmHodn");
    ZoZmHodn->setFocusPolicy(Qt::ClickFocus);  // a display field: Tab passes it by
    Label11 = makeLabel(page, "Label11", QStringLiteral("V"));
    ButMeas = makeButton(page, "ButMeas", QStringLiteral("Změřit"));
    auto* measure = new QVBoxLayout;
    measure->addWidget(Label10);
    auto* measureRow = new QHBoxLayout;
    measureRow->addWidget(ZoZmHodn, 1);
    measureRow->addWidget(Label11);
    measureRow->addWidget(ButMeas);
    measure->addLayout(measureRow);

    // Never shown: the read and the write keep the firmware number here.
    Label13 = makeLabel(page, "Label13", QStringLiteral("č. firmware"));
    Label14 = makeLabel(page, "Label14", QStringLiteral("0"));
    for (QLabel* hidden : {Label13, Label14}) {
        hidden->setEnabled(false);
        hidden->setVisible(false);
        measure->addWidget(hidden);
    }
    actions->addWidget(framed(page, "MeasureFrame", measure));
    actions->addStretch();
    body->addLayout(actions, 2);
    layout->addLayout(body);
    layout->addSpacing(12);

    auto* note = new QHBoxLayout;
    Label43 = makeLabel(page, "Label43", QStringLiteral("Uživatelská poznámka"));
    EditUzPozn = makeEdit(page, "EditUzPozn");
    EditUzPozn->setMaxLength(60);
    Prec_Pozn = makeButton(page, "Prec_Pozn", QStringLiteral("Přečíst"));
    Uloz_Pozn = makeButton(page, "Uloz_Pozn", QStringLiteral("Uložit"));
    note->addWidget(Label43);
    note->addWidget(EditUzPozn, 1);
    note->addWidget(Prec_Pozn);
    note->addWidget(Uloz_Pozn);
    layout->addWidget(framed(page, "NoteFrame", note));
    layout->addStretch();
    layout->addLayout(transferBand(page, "LabelPrenos1", LabelPrenos1));

    Label15->setBuddy(Linearizace);
    Label6->setBuddy(Pocatek);
    Label7->setBuddy(Konec);
    Label16->setBuddy(Tlumeni);
    Label1->setBuddy(ChybProud);
    Label10->setBuddy(ZoZmHodn);
    Label43->setBuddy(EditUzPozn);

    setTabChain({Linearizace, Pocatek, Konec, Tlumeni, ChybProud, Precist, Poslat, Ulosoub, ctisoub, ButMeas,
                 EditUzPozn, Prec_Pozn, Uloz_Pozn});
}

void TForm1::buildCalibrationTab() {
    TabSheet2 = addPage(PageControl1, "TabSheet2", QStringLiteral("Kalibrace"));
    QWidget* page = TabSheet2;
    QVBoxLayout* layout = pageLayout(page);

    Kalibrace = makeTitle(page, "Kalibrace", QStringLiteral("Kalibrace"));
    layout->addWidget(Kalibrace);
    layout->addSpacing(4);

    // One row of a calibration grid: caption, hint, field, note, example, button.
    struct Row {
        QGridLayout* grid;
        QWidget* box;
        int row = 0;
        QLineEdit* add(const char* caption, const char* captionText, const char* hint, const char* hintText,
                       const char* field, const QString& start, const char* note, const char* noteText,
                       const char* example = nullptr, const char* exampleText = nullptr) {
            QLabel* first = makeLabel(box, caption, QString::fromUtf8(captionText));
            QLabel* second = makeLabel(box, hint, QString::fromUtf8(hintText));
            QLineEdit* edit = makeEdit(box, field, start);
            QLabel* third = makeLabel(box, note, QString::fromUtf8(noteText));
            grid->addWidget(first, row, 0);
            grid->addWidget(second, row, 1);
            grid->addWidget(edit, row, 2);
            grid->addWidget(third, row, 3);
            if (example) grid->addWidget(makeLabel(box, example, QString::fromUtf8(exampleText)), row, 4);
            first->setBuddy(edit);
            ++row;
            return edit;
        }
    };
    auto setUpGrid = [](QGridLayout* grid) {
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(8);
        grid->setColumnMinimumWidth(2, 110);
        grid->setColumnStretch(6, 1);
    };

    CalPointsGroup = new QGroupBox(QStringLiteral("Kalibrační body"), page);
    CalPointsGroup->setObjectName(QStringLiteral("CalPointsGroup"));
    auto* points = new QGridLayout(CalPointsGroup);
    setUpGrid(points);
    Row p{points, CalPointsGroup};
    EdCalLow = p.add("LabelCalLow", "Dolni bod kalibrace", "LabelCalLowHint", "(např. pH)", "EdCalLow",
                     QStringLiteral("4.01"), "LabelCalLowFill", "(vyplnit)", "LabelCalLowExample", "(např. 4.01)");
    EdMeasLowVal = p.add("LabelMeasLow", "Změřené napětí", "LabelMeasLowPoint", "Dolní bod kalibrace",
                         "EdMeasLowVal", {}, "LabelMeasLowUnit", "V", "LabelMeasLowExample", "(např. 0.171)");
    ButMeasLowCal = makeButton(CalPointsGroup, "ButMeasLowCal", QStringLiteral("Změřit dolní bod"));
    points->addWidget(ButMeasLowCal, p.row - 1, 5);
    points->setRowMinimumHeight(p.row++, 6);
    EdCalHigh = p.add("LabelCalHigh", "Horni bod kalibrace", "LabelCalHighHint", "(např. pH)", "EdCalHigh",
                      QStringLiteral("7"), "LabelCalHighFill", "(vyplnit)", "LabelCalHighExample", "(např. 7)");
    EdMeasHighVal = p.add("LabelMeasHigh", "Změřené napětí", "LabelMeasHighPoint", "Horní bod kalibrace",
                          "EdMeasHighVal", {}, "LabelMeasHighUnit", "V", "LabelMeasHighExample", "(např. -0.01)");
    ButMeasHighCal = makeButton(CalPointsGroup, "ButMeasHighCal", QStringLiteral("Změřit horní bod"));
    points->addWidget(ButMeasHighCal, p.row - 1, 5);
    layout->addWidget(CalPointsGroup);
    layout->addSpacing(8);

    CalRangeGroup = new QGroupBox(QStringLiteral("Měřicí rozsah"), page);
    CalRangeGroup->setObjectName(QStringLiteral("CalRangeGroup"));
    auto* range = new QGridLayout(CalRangeGroup);
    setUpGrid(range);
    Row r{range, CalRangeGroup};
    EdLowLim = r.add("LabelLowLim", "Dolní mez rozsahu", "LabelLowLimHint", "(např. pH)", "EdLowLim",
                     QStringLiteral("0"), "LabelLowLimFill", "(vyplnit)");
    EdHighLim = r.add("LabelHighLim", "Horní mez rozsahu", "LabelHighLimHint", "(např. pH)", "EdHighLim",
                      QStringLiteral("14"), "LabelHighLimFill", "(vyplnit)");
    ButAcount = makeButton(CalRangeGroup, "ButAcount", QStringLiteral("Přepočítat dolní a horní mez"));
    range->addWidget(ButAcount, r.row++, 2, 1, 4, Qt::AlignLeft);
    EdLowLimV = r.add("LabelLowLimV", "Dolní mez", "LabelLowLimVHint", "(přepočítáno)", "EdLowLimV", {},
                      "LabelLowLimVUnit", "V");
    EdHighLimV = r.add("LabelHighLimV", "Horní mez", "LabelHighLimVHint", "(přepočítáno)", "EdHighLimV", {},
                       "LabelHighLimVUnit", "V");
    Button1 = makeButton(CalRangeGroup, "Button1", QStringLiteral("Uložit do převodníku"));
    range->addWidget(Button1, r.row++, 2, 1, 4, Qt::AlignLeft);
    layout->addWidget(CalRangeGroup);
    layout->addStretch();
    layout->addLayout(transferBand(page, "LabelPrenos2", LabelPrenos2));

    // The fields of both groups in one column, whatever their captions.
    for (int column : {0, 1}) {
        int width = 0;
        for (const QGridLayout* grid : {points, range})
            for (int row = 0; row < grid->rowCount(); ++row)
                if (QLayoutItem* item = grid->itemAtPosition(row, column))
                    width = std::max(width, item->sizeHint().width());
        points->setColumnMinimumWidth(column, width);
        range->setColumnMinimumWidth(column, width);
    }

    setTabChain({EdCalLow, EdMeasLowVal, ButMeasLowCal, EdCalHigh, EdMeasHighVal, ButMeasHighCal, EdLowLim, EdHighLim,
                 ButAcount, EdLowLimV, EdHighLimV, Button1});
}

void TForm1::buildCommunicationTab() {
    TabSheet3 = addPage(PageControl1, "TabSheet3", QStringLiteral("Komunikace"));
    QVBoxLayout* layout = pageLayout(TabSheet3);
    QStringList ports;
    for (int k = 1; k <= 8; ++k) ports << QStringLiteral("COM%1").arg(k);
    SetCom = new platform::RadioGroup(QStringLiteral("Nast.  COM"), ports, TabSheet3);
    SetCom->setObjectName(QStringLiteral("SetCom"));
    SetCom->setItemIndex(0);
    SetCom->setMinimumWidth(160);
    layout->addWidget(SetCom, 0, Qt::AlignLeft);
    layout->addStretch();
}

void TForm1::buildRelayTab() {
    TabSheet4 = addPage(PageControl1, "TabSheet4", QStringLiteral("Relé"));
    QWidget* page = TabSheet4;
    QVBoxLayout* layout = pageLayout(page);

    auto build = [page](int n, const QString& suffixOn, const QString& suffixOff, QGroupBox*& frame, QCheckBox*& enable,
                        QLineEdit*& switchOn, QLineEdit*& switchOff, QLineEdit*& onDelay, QLineEdit*& offDelay,
                        QComboBox*& mode, QPushButton*& read, QPushButton*& save) {
        const QString num = QString::number(n);
        frame = new QGroupBox(QStringLiteral("Mezní komparátor ") + num, page);
        frame->setObjectName(QStringLiteral("Komparator") + num);
        auto* grid = new QGridLayout(frame);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        auto name = [](const QString& s) { return s.toLatin1(); };
        enable = new QCheckBox(QStringLiteral("Povolení mezního komparátoru ") + num, frame);
        enable->setObjectName(QStringLiteral("PovolKompar") + num);
        grid->addWidget(enable, 0, 0, 1, 3);

        auto row = [&](int r, const QString& labelName, const QString& caption, const QString& field,
                       const QString& start, const QString& unitName) {
            QLabel* label = makeLabel(frame, name(labelName).constData(), caption);
            QLineEdit* edit = makeEdit(frame, name(field).constData(), start);
            label->setBuddy(edit);
            grid->addWidget(label, r, 0);
            grid->addWidget(edit, r, 1);
            if (!unitName.isEmpty()) grid->addWidget(makeLabel(frame, name(unitName).constData(), QStringLiteral("s")), r, 2);
            return edit;
        };
        switchOn = row(1, QStringLiteral("LabelMezsep") + num, QStringLiteral("Mez sepnutí"),
                       QStringLiteral("EMezsep") + num, {}, {});
        switchOff = row(2, QStringLiteral("LabelMezroz") + num, QStringLiteral("Mez rozepnutí"),
                        QStringLiteral("EMezroz") + num, {}, {});
        QLabel* delay = makeLabel(frame, name(QStringLiteral("LabelZpozdeni") + num).constData(), QStringLiteral("Zpoždění"));
        SetBold(delay);
        grid->addWidget(delay, 3, 0, 1, 3);
        onDelay = row(4, QStringLiteral("LabelZpoSep") + num, QStringLiteral("sepnutí"), suffixOn, QStringLiteral("0"),
                      QStringLiteral("LabelZpoSepUnit") + num);
        offDelay = row(5, QStringLiteral("LabelZpoRoz") + num, QStringLiteral("rozepnutí"), suffixOff,
                       QStringLiteral("0"), QStringLiteral("LabelZpoRozUnit") + num);

        QLabel* modeLabel = makeLabel(frame, name(QStringLiteral("LabelRezim") + num).constData(),
                                      QStringLiteral("Režim relé ") + num);
        mode = makeCombo(frame, name(QStringLiteral("RezimRele") + num).constData(),
                         {QStringLiteral("HYSTEREZE"), QStringLiteral("OKNO")}, 8);
        mode->setCurrentIndex(0);
        modeLabel->setBuddy(mode);
        grid->addWidget(modeLabel, 6, 0);
        grid->addWidget(mode, 6, 1);

        read = makeButton(frame, name(QStringLiteral("Preckomp") + num).constData(), QStringLiteral("Přečíst"));
        save = makeButton(frame, name(QStringLiteral("Ulozkomp") + num).constData(), QStringLiteral("Uložit"));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(read);
        buttons->addWidget(save);
        grid->addLayout(buttons, 7, 0, 1, 3);
        grid->setColumnMinimumWidth(1, 110);
    };
    build(1, QStringLiteral("EZpoSep1"), QStringLiteral("EZpoRoz1"), Komparator1, PovolKompar1, EMezsep1, EMezroz1,
          EZpoSep1, EZpoRoz1, RezimRele1, Preckomp1, Ulozkomp1);
    build(2, QStringLiteral("Ezposep2"), QStringLiteral("Ezporoz2"), Komparator2, PovolKompar2, EMezsep2, EMezroz2,
          Ezposep2, Ezporoz2, RezimRele2, Preckomp2, Ulozkomp2);

    auto* frames = new QHBoxLayout;
    frames->setSpacing(16);
    frames->addWidget(Komparator1);
    frames->addWidget(Komparator2);
    frames->addStretch();
    layout->addLayout(frames);
    layout->addStretch();
    layout->addLayout(transferBand(page, "LabelPrenos4", LabelPrenos4));

    // The comparators' page exists but is never offered: it stays disabled and its tab hidden.
    TabSheet4->setEnabled(false);
    const int index = PageControl1->indexOf(TabSheet4);
    PageControl1->setTabEnabled(index, false);
    PageControl1->setTabVisible(index, false);
}

void TForm1::buildProgressBars() {
    // Children of the window, not of a page: they stay in place on every tab.
    Prenos = new QProgressBar(this);
    Prenos->setObjectName(QStringLiteral("Prenos"));
    Transfer1 = new QProgressBar(this);
    Transfer1->setObjectName(QStringLiteral("Transfer1"));
    for (QProgressBar* bar : {Prenos, Transfer1}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->raise();
    }
    // The pages get their geometry from the tab widget, later than the window.
    TabSheet1->installEventFilter(this);
}

void TForm1::placeProgressBars() {
    const QRect page(TabSheet1->mapTo(this, QPoint(0, 0)), TabSheet1->size());
    const int y = page.bottom() - kPageMargin - kBandHeight + 1;
    const int transferLeft = page.right() - kPageMargin - kTransferWidth + 1;
    Transfer1->setGeometry(transferLeft, y, kTransferWidth, kBandHeight);
    const int labelLeft = transferLeft - kBandGap - LabelPrenos1->sizeHint().width();
    const int left = page.left() + kPageMargin;
    Prenos->setGeometry(left, y, std::max(0, labelLeft - 3 * kBandGap - left), kBandHeight);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeProgressBars();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeProgressBars();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TabSheet1 && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeProgressBars();
    return QWidget::eventFilter(watched, event);
}

void TForm1::connectHandlers() {
    auto click = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    click(Precist, &TForm1::PrecistClick);
    click(Poslat, &TForm1::PoslatClick);
    click(Ulosoub, &TForm1::UlosoubClick);
    click(ctisoub, &TForm1::ctisoubClick);
    click(ButMeas, &TForm1::ButMeasClick);
    click(Prec_Pozn, &TForm1::Prec_PoznClick);
    click(Uloz_Pozn, &TForm1::Uloz_PoznClick);
    click(ButtonVL, &TForm1::ButtonVLClick);
    click(ButtonQK, &TForm1::ButtonQKClick);
    click(ButMeasLowCal, &TForm1::ButMeasLowCalClick);
    click(ButMeasHighCal, &TForm1::ButMeasHighCalClick);
    click(ButAcount, &TForm1::ButAcountClick);
    click(Button1, &TForm1::Button1Click);
    click(Preckomp1, &TForm1::Preckomp1Click);
    click(Preckomp2, &TForm1::Preckomp2Click);
    click(Ulozkomp1, &TForm1::Ulozkomp1Click);
    click(Ulozkomp2, &TForm1::Ulozkomp2Click);

    auto onExit = [this](QWidget* field, void (TForm1::*handler)()) {
        exitFilter_->watch(field, [this, handler] { (this->*handler)(); });
    };
    onExit(Pocatek, &TForm1::PocatekExit);
    onExit(Konec, &TForm1::KonecExit);
    onExit(Tlumeni, &TForm1::TlumeniExit);
    onExit(ChybProud, &TForm1::ChybProudExit);
    onExit(EdCalLow, &TForm1::EdCalLowExit);
    onExit(EdCalHigh, &TForm1::EdCalHighExit);
    onExit(EdMeasLowVal, &TForm1::EdMeasLowValExit);
    onExit(EdMeasHighVal, &TForm1::EdMeasHighValExit);
    onExit(EdLowLim, &TForm1::EdLowLimExit);
    onExit(EdHighLim, &TForm1::EdHighLimExit);
    onExit(EdLowLimV, &TForm1::EdLowLimVExit);
    onExit(EdHighLimV, &TForm1::EdHighLimVExit);
    onExit(EMezsep1, &TForm1::EMezsep1Exit);
    onExit(EMezroz1, &TForm1::EMezroz1Exit);
    onExit(EZpoSep1, &TForm1::EZpoSep1Exit);
    onExit(EZpoRoz1, &TForm1::EZpoRoz1Exit);
    onExit(EMezsep2, &TForm1::EMezsep2Exit);
    onExit(EMezroz2, &TForm1::EMezroz2Exit);
    onExit(Ezposep2, &TForm1::Ezposep2Exit);
    onExit(Ezporoz2, &TForm1::Ezporoz2Exit);

    // The operator's changes only, typed or picked: text set by code (the read,
    // the file reader, the handler's own completion) does not run the handler.
    connect(Linearizace, &QComboBox::textActivated, this, [this] { LinearizaceChange(); });
    connect(Linearizace->lineEdit(), &QLineEdit::textEdited, this, [this] { LinearizaceChange(); });

    connect(SetCom, &platform::RadioGroup::clicked, this, &TForm1::SetComClick);
}

// --- link::LinkUi ---

int TForm1::selectedPortIndex() const { return SetCom->itemIndex(); }
void TForm1::selectPortIndex(int index) { SetCom->setItemIndex(index); }
void TForm1::setTransferPosition(int position) { Transfer1->setValue(position); }

// --- Start-up and brand ---

void TForm1::FormCreate() {
    Entry.AllowedLow = -0.5L;
    Entry.AllowedHigh = 1.0L;
    BrandVL = 1;
    if (BrandVL == 1) ButtonVLClick();
    if (BrandQK == 1) ButtonQKClick();
    ButtonVL->setEnabled(false);
    ButtonVL->setVisible(false);
    ButtonQK->setEnabled(false);
    ButtonQK->setVisible(false);
}

void TForm1::ButtonVLClick() {
    setWindowTitle(QStringLiteral("Ovládací program VELNOR - KR3"));
    Label5->setVisible(true);
    IMAGE1->setVisible(true);
    Firma->setVisible(false);
    setBrandFolders(*this, "velnor");
}

void TForm1::ButtonQKClick() {
    setWindowTitle(QStringLiteral("Ovládací program QUORVEL - KR3"));
    Label5->setVisible(false);
    IMAGE1->setVisible(false);
    Firma->setVisible(true);
    setBrandFolders(*this, "quorvel");
    Label5->clear();
}

void TForm1::InformaceClick() {
    if (Form5) Form5->exec();
}

void TForm1::SetComClick() {
    if (Form2) Form2->SetComClick();
}

}  // namespace kr3::console
