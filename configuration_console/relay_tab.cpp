// The tab "Relé": the two limit comparators. The page exists but is never offered.

#include "configuration_console/main_window.h"
#include "configuration_console/widget_style.h"
#include "configuration_console/window_parts.h"

#include <QCheckBox>
#include <QGroupBox>

namespace kr3::console {

using namespace window;

// Builds both comparator frames by running one lambda twice, for numbers 1 and 2, which stores the
// widget pointers in Rele. PageControl1 must exist before the call, because the page is added to
// it first and its index is looked up in it at the end.
void TForm1::buildRelayTab() {
    TabSheet4 = AddPage(PageControl1, "TabSheet4", QStringLiteral("Relé"));
    QWidget* page = TabSheet4;
    QVBoxLayout* layout = PageLayout(page);

    // The widget pointers are references, so each call fills the members of Rele passed to it.
    // suffixOn and suffixOff are the complete object names of the two delay fields, not endings:
    // num is not appended to them.
    auto build = [page](int n, const QString& suffixOn, const QString& suffixOff, QGroupBox*& frame, QCheckBox*& enable,
                        QLineEdit*& switchOn, QLineEdit*& switchOff, QLineEdit*& onDelay, QLineEdit*& offDelay,
                        QComboBox*& mode, QPushButton*& read, QPushButton*& save) {
        const QString num = QString::number(n);
        // The frame belongs to the page and its controls to the frame, so Qt deletes them with
        // their parents; the pointers kept in Rele own nothing.
        frame = new QGroupBox(QStringLiteral("Mezní komparátor ") + num, page);
        frame->setObjectName(QStringLiteral("Komparator") + num);
        auto* grid = new QGridLayout(frame);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        // Returns a temporary byte array: the constData() pointer taken from it is valid only
        // until the end of the statement that makes the call, so it must not be stored.
        auto name = [](const QString& s) { return s.toLatin1(); };
        enable = new QCheckBox(QStringLiteral("Povolení mezního komparátoru ") + num, frame);
        enable->setObjectName(QStringLiteral("PovolKompar") + num);
        grid->addWidget(enable, 0, 0, 1, 3);

        // Lays out one line of the grid: caption in column 0, field in column 1, and the unit "s"
        // in column 2 only when unitName is given. The limit rows pass {} for start and unitName,
        // so they begin empty and without a unit.
        auto row = [&](int r, const QString& labelName, const QString& caption, const QString& field,
                       const QString& start, const QString& unitName) {
            QLabel* label = MakeLabel(frame, name(labelName).constData(), caption);
            QLineEdit* edit = MakeEdit(frame, name(field).constData(), start);
            label->setBuddy(edit);
            grid->addWidget(label, r, 0);
            grid->addWidget(edit, r, 1);
            if (!unitName.isEmpty())
                grid->addWidget(MakeLabel(frame, name(unitName).constData(), QStringLiteral("s")), r, 2);
            return edit;
        };
        switchOn = row(1, QStringLiteral("LabelMezsep") + num, QStringLiteral("Mez sepnutí"),
                       QStringLiteral("EMezsep") + num, {}, {});
        switchOff = row(2, QStringLiteral("LabelMezroz") + num, QStringLiteral("Mez rozepnutí"),
                        QStringLiteral("EMezroz") + num, {}, {});
        QLabel* delay =
            MakeLabel(frame, name(QStringLiteral("LabelZpozdeni") + num).constData(), QStringLiteral("Zpoždění"));
        SetBold(delay);
        grid->addWidget(delay, 3, 0, 1, 3);
        onDelay = row(4, QStringLiteral("LabelZpoSep") + num, QStringLiteral("sepnutí"), suffixOn, QStringLiteral("0"),
                      QStringLiteral("LabelZpoSepUnit") + num);
        offDelay = row(5, QStringLiteral("LabelZpoRoz") + num, QStringLiteral("rozepnutí"), suffixOff,
                       QStringLiteral("0"), QStringLiteral("LabelZpoRozUnit") + num);

        QLabel* modeLabel =
            MakeLabel(frame, name(QStringLiteral("LabelRezim") + num).constData(), QStringLiteral("Režim relé ") + num);
        mode = MakeCombo(frame, name(QStringLiteral("RezimRele") + num).constData(),
                         {QStringLiteral("HYSTEREZE"), QStringLiteral("OKNO")}, 8);
        mode->setCurrentIndex(0);
        modeLabel->setBuddy(mode);
        grid->addWidget(modeLabel, 6, 0);
        grid->addWidget(mode, 6, 1);

        read = MakeButton(frame, name(QStringLiteral("Preckomp") + num).constData(), QStringLiteral("Přečíst"));
        save = MakeButton(frame, name(QStringLiteral("Ulozkomp") + num).constData(), QStringLiteral("Uložit"));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(read);
        buttons->addWidget(save);
        // Grid rows are numbered by hand, from the check box in 0 to the buttons in 7; a row
        // inserted between them means renumbering those below.
        grid->addLayout(buttons, 7, 0, 1, 3);
        grid->setColumnMinimumWidth(1, 110);
    };
    build(1, QStringLiteral("EZpoSep1"), QStringLiteral("EZpoRoz1"), Rele.Komparator1, Rele.PovolKompar1, Rele.EMezsep1,
          Rele.EMezroz1, Rele.EZpoSep1, Rele.EZpoRoz1, Rele.RezimRele1, Rele.Preckomp1, Rele.Ulozkomp1);
    // The delay names are passed whole because their spelling differs: EZpoSep1 for the first
    // comparator, but Ezposep2 for the second.
    build(2, QStringLiteral("Ezposep2"), QStringLiteral("Ezporoz2"), Rele.Komparator2, Rele.PovolKompar2, Rele.EMezsep2,
          Rele.EMezroz2, Rele.Ezposep2, Rele.Ezporoz2, Rele.RezimRele2, Rele.Preckomp2, Rele.Ulozkomp2);

    auto* frames = new QHBoxLayout;
    frames->setSpacing(16);
    frames->addWidget(Rele.Komparator1);
    frames->addWidget(Rele.Komparator2);
    frames->addStretch();
    layout->addLayout(frames);
    // Takes up the spare height, which keeps the transfer band at the bottom of the page.
    layout->addStretch();
    layout->addLayout(TransferBand(page, "LabelPrenos4", Rele.LabelPrenos4));

    // The comparators' page exists but is never offered: it stays disabled and its tab hidden.
    TabSheet4->setEnabled(false);
    // The index is looked up, not fixed, as it depends on the pages added earlier.
    const int index = PageControl1->indexOf(TabSheet4);
    PageControl1->setTabEnabled(index, false);
    PageControl1->setTabVisible(index, false);
}

}  // namespace kr3::console
