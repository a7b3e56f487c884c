#include "linearization/points_dialog.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

#include <charconv>
#include <optional>

#include "platform/number_text.h"

namespace kr3::lin {

namespace {

constexpr int kDesignWidth = 716;
constexpr int kDesignHeight = 559;
constexpr int kGridTop = 16;       // the layout leaves the grid's top where the dialog put it
constexpr int kDegreeWidth = 57;   // `stup_p`
constexpr int kDegreeHeight = 24;
constexpr int kStraightSegmentsMethod = 1;
constexpr int kPolynomialMethod = 0;
constexpr int kMinPolynomialPoints = 3;
constexpr int kGridDigits = 10;

int truncated(double v) { return static_cast<int>(v); }

// Leading blanks, an optional sign and decimal digits, nothing after them.
std::optional<int32_t> toInteger(const QString& text) {
    const std::string s = text.toStdString();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    // from_chars accepts a minus sign but no plus sign, so a plus is skipped by hand, and only
    // when something other than a minus follows. " +6" gives 6, while "+-6" and a lone "+" are
    // refused, as are "6 ", "6.0" and a number too large for 32 bits.
    if (i + 1 < s.size() && s[i] == '+' && s[i + 1] != '-') ++i;
    int32_t value = 0;
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data() + i, end, value);
    if (ec != std::errc() || p != end) return std::nullopt;
    return value;
}

// The shortening affects the cell text only; the reading keeps its full precision.
QString GridText(long double v) {
    return QString::fromStdString(platform::FloatToStrGeneral(v, kGridDigits));
}

}  // namespace

PointsDialogLayout ComputePointsDialogLayout(int W, int H) {
    const double w = W, h = H;
    PointsDialogLayout l;
    l.grid.left = truncated(w / 6);
    l.grid.width = 2 * truncated(w / 3);
    l.grid.height = 2 * truncated(h / 3);
    l.headingHeight = truncated(l.grid.height / 15.0);
    l.rowHeight = truncated(l.grid.height / 20.0);
    const int buttonWidth = truncated(w / 5);
    l.ok = {truncated(w / 4), truncated(h / 20 * 17), buttonWidth, truncated(h / 12)};
    l.jiny = {truncated(w / 4 * 3 - buttonWidth), l.ok.top, buttonWidth, l.ok.height};
    l.pstupLeft = truncated(w / 2 + w / 8);
    l.pstupTop = truncated(h / 20 * 14 + h / 60);
    l.stupLeft = truncated(w / 2 + w / 5);
    l.stupTop = truncated(h / 20 * 16 - h / 30);
    l.zpusLeft = truncated(w / 8 + w / 20);
    l.zpusTop = truncated(h / 20 * 13 + h / 18);
    l.zpusHeight = truncated(h / 8);
    return l;
}

// Without options from the caller, openDialog_ points at this object's own member, so it is never
// null. The components have to be built before applyLayout, which positions them through their
// pointers.
TForm4::TForm4(LinearizationWorkArea& work, platform::OperatorDialogs& dialogs, QWidget* parent,
               platform::FileDialogOptions* openDialog)
    : QDialog(parent), work_(work), dialogs_(dialogs), openDialog_(openDialog ? openDialog : &ownOpenDialog_) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Hodnoty linearizačního souboru"));
    setModal(false);
    resize(kDesignWidth, kDesignHeight);
    ownOpenDialog_.title = "Linearizační soubor";
    ownOpenDialog_.filter = "*.txt|*.txt|*.*|*.*";
    buildComponents();
    applyLayout();
}

void TForm4::buildComponents() {
    StringGrid1 = new QTableWidget(kGridRows, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Naměřená vstupní hodnota"), QStringLiteral("Požadovaná hodnota po linearizaci")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < 2; ++c) StringGrid1->setItem(r, c, new QTableWidgetItem());
    // The columns follow the grid's visible width, which the grid knows only once
    // it has placed its frame and scroll bars (for a hidden dialog, at the show).
    StringGrid1->viewport()->installEventFilter(this);

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });

    Jiny = new QPushButton(QStringLiteral("Jiný linearizační soubor"), this);
    Jiny->setObjectName(QStringLiteral("Jiny"));
    connect(Jiny, &QPushButton::clicked, this, [this] { JinyClick(); });

    stup_p = new QComboBox(this);
    stup_p->setObjectName(QStringLiteral("stup_p"));
    stup_p->setEditable(true);
    for (int degree = 2; degree <= 8; ++degree) stup_p->addItem(QString::number(degree));
    stup_p->setCurrentText(QStringLiteral("6"));
    stup_p->hide();
    stup_p->setEnabled(false);
    // Only the operator's changes run the handler, as the text set from code
    // must not ask again.
    connect(stup_p->lineEdit(), &QLineEdit::textEdited, this, [this] { stup_pChange(); });
    connect(stup_p, &QComboBox::activated, this, [this] { stup_pChange(); });

    pstup = new QLabel(QStringLiteral("Stupeň polynomu"), this);
    pstup->setObjectName(QStringLiteral("pstup"));
    QFont font = pstup->font();
    font.setPixelSize(16);
    pstup->setFont(font);
    pstup->adjustSize();
    pstup->hide();
    pstup->setEnabled(false);

    Zpus_lin = new platform::RadioGroup(QStringLiteral("Způsob linearizace"),
                              {QStringLiteral("Polynom metodou nejmenších čtverců"),
                               QStringLiteral("Proložení lineárními přímkami v zadaných bodech")},
                              this);
    Zpus_lin->setObjectName(QStringLiteral("Zpus_lin"));
    Zpus_lin->setItemIndex(kStraightSegmentsMethod);
    Zpus_lin->hide();
    Zpus_lin->setEnabled(false);
    connect(Zpus_lin, &platform::RadioGroup::clicked, this, [this] { Zpus_linClick(); });
}

void TForm4::applyLayout() {
    const PointsDialogLayout l = ComputePointsDialogLayout(width(), height());
    const int gridTop = StringGrid1->y() > 0 ? StringGrid1->y() : kGridTop;
    StringGrid1->setGeometry(l.grid.left, gridTop, l.grid.width, l.grid.height);
    fitColumnsToViewport();
    StringGrid1->horizontalHeader()->setFixedHeight(l.headingHeight);
    for (int r = 0; r < kGridRows; ++r) StringGrid1->setRowHeight(r, l.rowHeight);
    OK->setGeometry(l.ok.left, l.ok.top, l.ok.width, l.ok.height);
    Jiny->setGeometry(l.jiny.left, l.jiny.top, l.jiny.width, l.jiny.height);
    pstup->move(l.pstupLeft, l.pstupTop);
    stup_p->setGeometry(l.stupLeft, l.stupTop, kDegreeWidth, kDegreeHeight);
    Zpus_lin->setGeometry(l.zpusLeft, l.zpusTop, l.pstupLeft - l.zpusLeft - 8, l.zpusHeight);
}

// Both columns share the width the rows are seen in: the grid's width less its
// frame and the vertical scroll bar, which the 100 rows always need. Half of
// the grid's whole width each would leave the pair wider than that, and the
// grid would scroll sideways to bring its current cell, in the second column,
// into view, cutting the first column's numbers at the front.
void TForm4::fitColumnsToViewport() {
    const int columnWidth = StringGrid1->viewport()->width() / 2;
    StringGrid1->setColumnWidth(0, columnWidth);
    StringGrid1->setColumnWidth(1, columnWidth);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1->viewport() && event->type() == QEvent::Resize) fitColumnsToViewport();
    return QDialog::eventFilter(watched, event);
}

void TForm4::clearGrid() {
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < 2; ++c) StringGrid1->item(r, c)->setText(QString());
    // The current cell is one of the last rows, but the operator must see the
    // points from the first row on. A view scrolls to a new current cell, and a
    // hidden one keeps that scroll for its show, so the cell is set without it
    // and the view is put at its top left.
    const bool autoScroll = StringGrid1->hasAutoScroll();
    StringGrid1->setAutoScroll(false);
    StringGrid1->setCurrentCell(kGridRows - 2, 1);  // the grid's row 99
    StringGrid1->setAutoScroll(autoScroll);
    StringGrid1->scrollToTop();
    StringGrid1->horizontalScrollBar()->setValue(0);
}

// Writes only the rows that have a point, so clearGrid must run first; otherwise a shorter file
// would leave the tail of a longer one on screen.
void TForm4::showPoints(const PointFileReading& reading) {
    int row = 0;
    for (const auto& p : reading.points) {
        if (row == kGridRows) break;  // a 101st point has no row
        StringGrid1->item(row, 0)->setText(GridText(p.measured));
        StringGrid1->item(row, 1)->setText(GridText(p.required));
        ++row;
    }
}

void TForm4::showMainWindow() {
    // An explicitly set window wins over the parent's. With neither, the dialog still closes but
    // nothing is brought forward.
    QWidget* main = mainWindow_ ? mainWindow_ : (parentWidget() ? parentWidget()->window() : nullptr);
    if (!main) return;
    main->show();
    main->raise();
    main->activateWindow();
}

void TForm4::closeAndShowMainWindow() {
    close();
    showMainWindow();
}

// Only a complete file and one with too many points leave the dialog open; the refusals that break
// out of the switch close it and return to the main window.
void TForm4::reportOutcome(LoadOutcome outcome) {
    switch (outcome) {
    case LoadOutcome::Complete:
        Zpus_linChange();
        return;
    case LoadOutcome::TooManyPoints:
        dialogs_.showMessage("Maximální počet bodů pro linearizaci je 100.");
        return;  // the dialog stays with the first hundred points
    case LoadOutcome::UnreadablePoint:
        dialogs_.showMessage("Špatně zadaná hodnota k linearizaci.");
        break;
    case LoadOutcome::NoPoints:
        dialogs_.showMessage("Linearizační soubor neobsahuje žádný bod.");
        break;
    case LoadOutcome::NoLine:
        dialogs_.showMessage("První a poslední požadovaná hodnota linearizačního souboru nesmí být stejné.");
        break;
    case LoadOutcome::NothingRead:
        return;
    }
    closeAndShowMainWindow();
}

void TForm4::vyber_souboru() {
    const auto chosen = dialogs_.chooseOpenFile(*openDialog_);
    if (!chosen) return;
    // The name goes back into the shared options, so whoever else uses them sees the last choice
    // too. A cancelled choice returned earlier and has changed nothing.
    openDialog_->fileName = *chosen;
    work_.LinearizationFile = *chosen;

    const PointFileReading reading = ReadPointFile(*chosen);
    if (reading.status == PointFileStatus::CannotOpen) {
        // Nothing was read: the tables, the counts, FileOk and a dialog shown
        // for an earlier file stay as they were.
        dialogs_.showMessage("Chyba c. " + std::to_string(reading.errorNumber));
        return;
    }
    applyLayout();
    clearGrid();
    if (isVisible()) raise();  // shown for an earlier file, perhaps behind the main window
    show();
    // The tables must be updated before reportOutcome, because a complete load goes on to
    // Zpus_linChange, which limits the degree by the new LoadedPointCount.
    const LoadOutcome outcome = ApplyPointFile(work_, reading);
    showPoints(reading);
    reportOutcome(outcome);
}

void TForm4::OKClick() {
    // The limits are tested against the last good file's count, and a refusal keeps the dialog
    // open for another choice. For straight segments 21 points pass and 22 are refused; for a
    // polynomial 3 to 100 pass.
    const int method = Zpus_lin->itemIndex();
    if (method == kPolynomialMethod) {
        if (work_.LoadedPointCount < kMinPolynomialPoints) {
            dialogs_.showMessage("Minimální počet bodů pro linearizaci je 3.");
            return;
        }
        if (work_.LoadedPointCount > kMaxFilePoints) {
            dialogs_.showMessage("Maximální počet bodů pro linearizaci je 100.");
            return;
        }
    }
    if (method == kStraightSegmentsMethod && work_.LoadedPointCount > kMaxStraightSegmentPoints) {
        dialogs_.showMessage(kTooManyStraightSegmentPointsMessage);
        return;
    }
    if (stup_p->currentText().isEmpty()) dialogs_.showMessage("Stupeň polynomu musí být 2 až 8.");
    // Text set from code does not run the handler, so a degree lowered by Zpus_linChange or by an
    // earlier refusal reaches SelectedDegree only through this reading.
    stup_pChange();
    closeAndShowMainWindow();
}

void TForm4::JinyClick() {
    if (transducerBusy_ && transducerBusy_()) return;
    closeAndShowMainWindow();
    vyber_souboru();
}

void TForm4::stup_pChange() {
    const QString text = stup_p->currentText();
    // An edit box is briefly empty while the operator replaces the number, so this is no error and
    // SelectedDegree keeps its value.
    if (text.isEmpty()) return;
    const auto degree = toInteger(text);
    if (!degree) {
        dialogs_.showMessage("Špatně zadaný stupeň polynomu.");
        stup_p->setFocus();
        return;
    }
    // The degree is stored before it is compared. With 4 points, typing 6 stores 6, shows the
    // message and puts "4" into the box.
    work_.SelectedDegree = *degree;
    if (*degree > work_.LoadedPointCount) {
        dialogs_.showMessage("Stupeň linearizačního polynomu nesmí být větší než počet bodů.");
        // SelectedDegree follows at the next reading of the text.
        stup_p->setCurrentText(QString::number(work_.LoadedPointCount));
    }
}

// Brings the degree controls into line with the method after a load. Choosing the polynomial
// starts again from degree 6, while straight segments keep the hidden text.
void TForm4::Zpus_linChange() {
    const int method = Zpus_lin->itemIndex();
    if (method == kPolynomialMethod) {
        stup_p->setCurrentText(QStringLiteral("6"));
        pstup->show();
        pstup->setEnabled(true);
        stup_p->show();
        stup_p->setEnabled(true);
    } else if (method == kStraightSegmentsMethod) {
        pstup->hide();
        stup_p->hide();
        stup_p->setEnabled(false);
    }
    // Applies to both methods, hidden box included: with 4 points loaded, "6" becomes "4" without
    // a message. SelectedDegree is not touched here.
    const auto degree = toInteger(stup_p->currentText());
    if (degree && *degree > work_.LoadedPointCount) stup_p->setCurrentText(QString::number(work_.LoadedPointCount));
}

// Switches only visibility and enabling. Unlike Zpus_linChange it keeps the degree text, so
// changing the method back and forth does not lose what was typed.
void TForm4::Zpus_linClick() {
    const bool polynomial = Zpus_lin->itemIndex() == kPolynomialMethod;
    pstup->setVisible(polynomial);
    pstup->setEnabled(polynomial);
    stup_p->setVisible(polynomial);
    stup_p->setEnabled(polynomial);
}

}  // namespace kr3::lin
