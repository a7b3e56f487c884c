#include "configuration_console/main_window.h"
#include "configuration_console/widget_style.h"
#include "configuration_console/window_parts.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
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

using namespace window;

// The folder a file dialog of the brand starts in. The program neither creates
// nor checks it: a missing folder only means the dialog starts elsewhere.
std::string BrandFolder(const char* brand, const char* sub) {
#ifdef Q_OS_WIN
    return std::string("C:\\") + brand + "_kr3\\" + sub;
#else
    return QDir::homePath().toStdString() + "/" + brand + "_kr3/" + sub;
#endif
}

// The file dialogs of a brand start in the brand's folders.
void SetBrandFolders(TForm1& w, const char* brand) {
    // OpenDialog2 and SaveDialog1 share one folder, so a configuration saved there is found where
    // the next open starts.
    w.OpenDialog1.initialFolder = BrandFolder(brand, "linearizace");
    w.OpenDialog2.initialFolder = BrandFolder(brand, "konfigurace");
    w.SaveDialog1.initialFolder = BrandFolder(brand, "konfigurace");
}

}  // namespace

// The order of the build steps matters. buildProgressBars installs an event filter on TabSheet1,
// connectHandlers dereferences controls of each tab, and FormCreate shows and hides controls, so
// the pages have to exist before all three.
TForm1::TForm1(platform::OperatorDialogs& dialogs, platform::SettingsStore& settings, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      settings_(settings),
      exitFilter_(new FocusExitFilter(this)) {
    // Has to come before the icon is loaded: a ":/" path finds nothing until its resource is
    // registered. The function stands outside the namespace because Q_INIT_RESOURCE does not work
    // inside one.
    initConsoleResources();
    InstallCaptionedComboAccessibility();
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
    NameControlsByTheirLabels(this);

    OpenDialog1.title = "Linearizační soubor";
    OpenDialog1.filter = "*.txt|*.txt|*.*|*.*";
    SaveDialog1.filter = "*.txt|*.txt|*.*|*.*";
    SaveDialog1.defaultExtension = "txt";
    SaveDialog1.confirmOverwrite = false;

    PageControl1->setCurrentWidget(TabSheet1);
    resize(768, 568);
    // Uses rect(), so the resize has to come first. On a free area of 1920 x 1040 at the origin
    // the centres are (959, 519) and (383, 283), which puts the window at (576, 236). Without a
    // screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

// The child widgets are deleted in the QWidget base destructor, after TForm1's own members are
// gone, so a handler started by a focus change then would work on destroyed members.
TForm1::~TForm1() {
    // Fields lose the focus while the window goes; no handler may run then.
    exitFilter_->setEnabled(false);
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
        // The tab widget is a sibling covering the same area; a bar below it in the stacking order
        // would be hidden.
        bar->raise();
    }
    // The pages get their geometry from the tab widget, later than the window.
    TabSheet1->installEventFilter(this);
}

// Works in window coordinates, as the bars are children of the window. QRect's bottom() and
// right() are the last pixel inside, hence the + 1: with a bottom of 500, a margin of 8 and a
// height of 20, y is 473 and the bar's last row is 492, exactly the margin above 500.
void TForm1::placeProgressBars() {
    const QRect page(TabSheet1->mapTo(this, QPoint(0, 0)), TabSheet1->size());
    const int y = page.bottom() - kPageMargin - kBandHeight + 1;
    const int transferLeft = page.right() - kPageMargin - kTransferWidth + 1;
    Transfer1->setGeometry(transferLeft, y, kTransferWidth, kBandHeight);
    const int labelLeft = transferLeft - kBandGap - Konf.LabelPrenos1->sizeHint().width();
    const int left = page.left() + kPageMargin;
    // In a narrow window the space left of the label can come out negative; the width then stops
    // at 0.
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
    // The page can be moved or resized after the window's own resize event, so the bars follow the
    // page as well. The event is only observed and still reaches the page.
    if (watched == TabSheet1 && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placeProgressBars();
    return QWidget::eventFilter(watched, event);
}

void TForm1::connectHandlers() {
    auto click = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    click(Konf.Precist, &TForm1::PrecistClick);
    click(Konf.Poslat, &TForm1::PoslatClick);
    click(Konf.Ulosoub, &TForm1::UlosoubClick);
    click(Konf.ctisoub, &TForm1::ctisoubClick);
    click(Konf.ButMeas, &TForm1::ButMeasClick);
    click(Konf.Prec_Pozn, &TForm1::Prec_PoznClick);
    click(Konf.Uloz_Pozn, &TForm1::Uloz_PoznClick);
    click(Konf.ButtonVL, &TForm1::ButtonVLClick);
    click(Konf.ButtonQK, &TForm1::ButtonQKClick);
    click(Kal.ButMeasLowCal, &TForm1::ButMeasLowCalClick);
    click(Kal.ButMeasHighCal, &TForm1::ButMeasHighCalClick);
    click(Kal.ButAcount, &TForm1::ButAcountClick);
    click(Kal.Button1, &TForm1::Button1Click);
    click(Rele.Preckomp1, &TForm1::Preckomp1Click);
    click(Rele.Preckomp2, &TForm1::Preckomp2Click);
    click(Rele.Ulozkomp1, &TForm1::Ulozkomp1Click);
    click(Rele.Ulozkomp2, &TForm1::Ulozkomp2Click);

    auto onExit = [this](QWidget* field, void (TForm1::*handler)()) {
        exitFilter_->watch(field, [this, handler] { (this->*handler)(); });
    };
    onExit(Konf.Pocatek, &TForm1::PocatekExit);
    onExit(Konf.Konec, &TForm1::KonecExit);
    onExit(Konf.Tlumeni, &TForm1::TlumeniExit);
    onExit(Konf.ChybProud, &TForm1::ChybProudExit);
    onExit(Kal.EdCalLow, &TForm1::EdCalLowExit);
    onExit(Kal.EdCalHigh, &TForm1::EdCalHighExit);
    onExit(Kal.EdMeasLowVal, &TForm1::EdMeasLowValExit);
    onExit(Kal.EdMeasHighVal, &TForm1::EdMeasHighValExit);
    onExit(Kal.EdLowLim, &TForm1::EdLowLimExit);
    onExit(Kal.EdHighLim, &TForm1::EdHighLimExit);
    onExit(Kal.EdLowLimV, &TForm1::EdLowLimVExit);
    onExit(Kal.EdHighLimV, &TForm1::EdHighLimVExit);
    onExit(Rele.EMezsep1, &TForm1::EMezsep1Exit);
    onExit(Rele.EMezroz1, &TForm1::EMezroz1Exit);
    onExit(Rele.EZpoSep1, &TForm1::EZpoSep1Exit);
    onExit(Rele.EZpoRoz1, &TForm1::EZpoRoz1Exit);
    onExit(Rele.EMezsep2, &TForm1::EMezsep2Exit);
    onExit(Rele.EMezroz2, &TForm1::EMezroz2Exit);
    onExit(Rele.Ezposep2, &TForm1::Ezposep2Exit);
    onExit(Rele.Ezporoz2, &TForm1::Ezporoz2Exit);

    // The operator's changes only, typed or picked: text set by code (the read,
    // the file reader, the handler's own completion) does not run the handler.
    connect(Konf.Linearizace, &QComboBox::textActivated, this, [this] { LinearizaceChange(); });
    connect(Konf.Linearizace->lineEdit(), &QLineEdit::textEdited, this, [this] { LinearizaceChange(); });
    // Outside a wait every change of the choice is the one to go back to:
    // those of the read and the file reader too. The text shown, not the
    // signal's: a typed first letter is completed by the handler above before
    // this signal reports the letter alone.
    connect(Konf.Linearizace, &QComboBox::editTextChanged, this, [this] {
        if (!transducerBusy()) Entry.LinearizationShown = Konf.Linearizace->currentText().toStdString();
    });

    connect(Kom.SetCom, &platform::RadioGroup::clicked, this, &TForm1::SetComClick);
}

bool TForm1::transducerBusy() const { return Form2 && Form2->exchangeInProgress(); }

// --- link::LinkUi ---

int TForm1::selectedPortIndex() const { return Kom.SetCom->itemIndex(); }
void TForm1::selectPortIndex(int index) { Kom.SetCom->setItemIndex(index); }
// The link moves this bar; Prenos is stepped by the handlers, such as a comparator's save or read.
void TForm1::setTransferPosition(int position) { Transfer1->setValue(position); }

// --- Start-up and brand ---

void TForm1::FormCreate() {
    Entry.AllowedLow = -0.5L;
    Entry.AllowedHigh = 1.0L;
    BrandVL = 1;
    if (BrandVL == 1) ButtonVLClick();
    // Runs second, so with both flags at 1 this brand wins: it sets the same title, visibility and
    // folders again.
    if (BrandQK == 1) ButtonQKClick();
    Konf.ButtonVL->setEnabled(false);
    Konf.ButtonVL->setVisible(false);
    Konf.ButtonQK->setEnabled(false);
    Konf.ButtonQK->setVisible(false);
}

void TForm1::ButtonVLClick() {
    setWindowTitle(QStringLiteral("Ovládací program VELNOR - KR3"));
    Konf.Label5->setVisible(true);
    Konf.IMAGE1->setVisible(true);
    Konf.Firma->setVisible(false);
    SetBrandFolders(*this, "velnor");
}

void TForm1::ButtonQKClick() {
    setWindowTitle(QStringLiteral("Ovládací program QUORVEL - KR3"));
    Konf.Label5->setVisible(false);
    Konf.IMAGE1->setVisible(false);
    Konf.Firma->setVisible(true);
    SetBrandFolders(*this, "quorvel");
    Konf.Label5->clear();
}

// exec() blocks until the information window is closed.
void TForm1::InformaceClick() {
    if (Form5) Form5->exec();
}

void TForm1::SetComClick() {
    if (Form2) Form2->SetComClick();
}

}  // namespace kr3::console
