// The tab "Konfigurace": the input and its range, the transducer and file actions, the
// measurement field and the user note.

#include "configuration_console/main_window.h"
#include "configuration_console/widget_style.h"
#include "configuration_console/window_parts.h"

#include <QPixmap>

namespace kr3::console {

using namespace window;

// Lays out the configuration page from top to bottom: title and brand, two framed columns, the
// note row and the transfer band. The widgets are kept in Konf, which is the state shared with the
// rest of the window: the read from the transducer fills these fields, and the write takes its
// entries back out of them as text. No signal is connected here. The buddies and the tab chain
// come last because they need widgets that already exist.
void TForm1::buildConfigurationTab() {
    TabSheet1 = AddPage(PageControl1, "TabSheet1", QStringLiteral("Konfigurace"));
    QWidget* page = TabSheet1;
    QVBoxLayout* layout = PageLayout(page);

    // Title and brand.
    auto* header = new QHBoxLayout;
    Konf.Konfigurace = MakeTitle(page, "Konfigurace", QStringLiteral("Konfigurace"));
    header->addWidget(Konf.Konfigurace, 0, Qt::AlignTop);
    // The stretch takes the spare width, so the title stays at the left and everything added after
    // it moves to the right edge.
    header->addStretch();
    Konf.ButtonVL = MakeButton(page, "ButtonVL", QStringLiteral("VL"));
    Konf.ButtonQK = MakeButton(page, "ButtonQK", QStringLiteral("QK"));
    Konf.ButtonVL->setFixedWidth(32);
    Konf.ButtonQK->setFixedWidth(32);
    header->addWidget(Konf.ButtonVL, 0, Qt::AlignTop);
    header->addWidget(Konf.ButtonQK, 0, Qt::AlignTop);
    Konf.IMAGE1 = MakeLabel(page, "IMAGE1", {});
    Konf.IMAGE1->setPixmap(QPixmap(QStringLiteral(":/velnor_logo.png")));
    // The picture is stretched to fill the label, so the fixed 105 by 33 pixels decide its size
    // and proportions, whatever the file holds.
    Konf.IMAGE1->setScaledContents(true);
    Konf.IMAGE1->setFixedSize(105, 33);
    header->addWidget(Konf.IMAGE1, 0, Qt::AlignTop);
    Konf.Firma = MakeLabel(page, "Firma", QStringLiteral("QUORVEL"));
    SetBold(Konf.Firma, 1.6);
    SetTextColour(Konf.Firma, Qt::blue);
    header->addWidget(Konf.Firma, 0, Qt::AlignTop);
    auto* brandText = new QVBoxLayout;
    brandText->setSpacing(2);
    Konf.Label5 = MakeLabel(page, "Label5", QStringLiteral("VELNOR © 2006"));
    SetBold(Konf.Label5);
    Konf.Label23 = MakeLabel(page, "Label23", QStringLiteral("verze 4.2"));
    SetBold(Konf.Label23);
    brandText->addWidget(Konf.Label5);
    brandText->addWidget(Konf.Label23);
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
    Konf.Label2 = MakeLabel(page, "Label2", QStringLiteral("Vstup"));
    SetBold(Konf.Label2);
    Konf.Label3 = MakeLabel(page, "Label3", QStringLiteral("Napětí (max. rozsah -0.5 ... +1 V)"));
    SetBold(Konf.Label3);
    SetTextColour(Konf.Label3, Qt::blue);
    input->addWidget(Konf.Label2, 0, 0);
    input->addWidget(Konf.Label3, 0, 1, 1, 2);

    Konf.Label15 = MakeLabel(page, "Label15", QStringLiteral("Linearizace"));
    // The write goes by the text of this box, not by its index, so the wording of both items has
    // to match what the write compares with. The read may show a linearization that is not in the
    // list: the index is then -1 and the name stands as edit text.
    Konf.Linearizace =
        MakeCombo(page, "Linearizace", {QStringLiteral("nelinearizováno"), QStringLiteral("ze souboru")}, 4);
    // Qt selects the first item of a newly filled box. Undoing that leaves the choice open instead
    // of showing "nelinearizováno" as if the operator had picked it; ClearChoice puts the box in
    // the same state before a read.
    Konf.Linearizace->setCurrentIndex(-1);
    Konf.Linearizace->setEditText(QString());
    input->addWidget(Konf.Label15, 1, 0);
    input->addWidget(Konf.Linearizace, 1, 1, 1, 2);

    Konf.Label4 = MakeLabel(page, "Label4", QStringLiteral("Měřicí rozsah"));
    SetBold(Konf.Label4);
    input->addWidget(Konf.Label4, 2, 0, 1, 3);
    input->setRowMinimumHeight(2, 28);
    // Bottom alignment puts the spare height of this 28 pixel row above the heading, which sets it
    // apart from the rows before it.
    input->setAlignment(Konf.Label4, Qt::AlignBottom | Qt::AlignLeft);

    Konf.Label6 = MakeLabel(page, "Label6", QStringLiteral("Počátek"));
    Konf.Pocatek = MakeEdit(page, "Pocatek");
    // Only the starting unit: a read replaces it here and in Label9 when the input type code it
    // finds has a unit label.
    Konf.Label8 = MakeLabel(page, "Label8", QStringLiteral("V"));
    AddFieldRow(input, 3, Konf.Label6, Konf.Pocatek, Konf.Label8);

    Konf.Label7 = MakeLabel(page, "Label7", QStringLiteral("Konec"));
    Konf.Konec = MakeEdit(page, "Konec");
    Konf.Label9 = MakeLabel(page, "Label9", QStringLiteral("V"));
    AddFieldRow(input, 4, Konf.Label7, Konf.Konec, Konf.Label9);

    Konf.Label16 = MakeLabel(page, "Label16", QStringLiteral("Tlumení"));
    // The write runs TlumeniExit before it takes this text, since the damping time and filter
    // coefficient it sends come from Config and not straight from the field.
    Konf.Tlumeni = MakeEdit(page, "Tlumeni", QStringLiteral("1"));
    Konf.Label17 = MakeLabel(page, "Label17", QStringLiteral("s"));
    AddFieldRow(input, 5, Konf.Label16, Konf.Tlumeni, Konf.Label17);

    Konf.Label1 = MakeLabel(page, "Label1", QStringLiteral("Chybový proud"));
    // These words are keys too: the write looks up its failure current codes by the text shown,
    // and the read selects the item whose text it decoded.
    Konf.ChybProud = MakeCombo(page, "ChybProud",
                               {QStringLiteral("nadproud"), QStringLiteral("podproud"), QStringLiteral("vyřazen")}, 3);
    Konf.ChybProud->setCurrentIndex(0);
    AddFieldRow(input, 6, Konf.Label1, Konf.ChybProud);
    input->setColumnMinimumWidth(1, 170);
    input->setColumnMinimumWidth(2, 16);
    // Rows 0 to 6 are in use; the empty row 7 takes all spare height and keeps them together at
    // the top.
    input->setRowStretch(7, 1);
    // Stretch 3 here against 2 for the actions: of 500 spare pixels the input gets 300 and the
    // actions 200, as far as the minimum widths allow.
    body->addWidget(Framed(page, "InputFrame", input), 3);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(12);
    auto* transducer = new QVBoxLayout;
    transducer->setSpacing(8);
    // The ampersand makes Alt+P the shortcut here and Alt+U on the next button. Each of the two is
    // disabled while its own sequence runs.
    Konf.Precist = MakeButton(page, "Precist", QStringLiteral("&Přečíst z převodníku"));
    Konf.Poslat = MakeButton(page, "Poslat", QStringLiteral("&Uložit vše do převodníku"));
    transducer->addWidget(Konf.Precist);
    transducer->addWidget(Konf.Poslat);
    actions->addWidget(Framed(page, "TransducerFrame", transducer));

    Konf.Label12 = MakeLabel(page, "Label12", QStringLiteral("Konfigurace ze souboru"));
    Konf.Ulosoub = MakeButton(page, "Ulosoub", QStringLiteral("Uložit"));
    Konf.ctisoub = MakeButton(page, "ctisoub", QStringLiteral("Přečíst"));
    auto* file = new QVBoxLayout;
    file->addWidget(Konf.Label12);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(Konf.Ulosoub);
    fileRow->addWidget(Konf.ctisoub);
    file->addLayout(fileRow);
    actions->addWidget(Framed(page, "FileFrame", file));

    Konf.Label10 = MakeLabel(page, "Label10", QStringLiteral("Naměřená hodnota"));
    Konf.ZoZmHodn = MakeEdit(page, "ZoZmHodn");
    Konf.ZoZmHodn->setFocusPolicy(Qt::ClickFocus);  // a display field: Tab passes it by
    Konf.Label11 = MakeLabel(page, "Label11", QStringLiteral("V"));
    Konf.ButMeas = MakeButton(page, "ButMeas", QStringLiteral("Změřit"));
    auto* measure = new QVBoxLayout;
    measure->addWidget(Konf.Label10);
    auto* measureRow = new QHBoxLayout;
    measureRow->addWidget(Konf.ZoZmHodn, 1);
    measureRow->addWidget(Konf.Label11);
    measureRow->addWidget(Konf.ButMeas);
    measure->addLayout(measureRow);

    // Never shown: the read and the write keep the firmware number here.
    Konf.Label13 = MakeLabel(page, "Label13", QStringLiteral("č. firmware"));
    Konf.Label14 = MakeLabel(page, "Label14", QStringLiteral("0"));
    for (QLabel* hidden : {Konf.Label13, Konf.Label14}) {
        hidden->setEnabled(false);
        // Hidden explicitly, the labels stay hidden when the page is shown, and the layout
        // reserves no room for them.
        hidden->setVisible(false);
        measure->addWidget(hidden);
    }
    actions->addWidget(Framed(page, "MeasureFrame", measure));
    actions->addStretch();
    body->addLayout(actions, 2);
    layout->addLayout(body);
    layout->addSpacing(12);

    auto* note = new QHBoxLayout;
    Konf.Label43 = MakeLabel(page, "Label43", QStringLiteral("Uživatelská poznámka"));
    Konf.EditUzPozn = MakeEdit(page, "EditUzPozn");
    // The limit counts characters, not bytes, and also cuts longer text that is set by code.
    Konf.EditUzPozn->setMaxLength(60);
    Konf.Prec_Pozn = MakeButton(page, "Prec_Pozn", QStringLiteral("Přečíst"));
    Konf.Uloz_Pozn = MakeButton(page, "Uloz_Pozn", QStringLiteral("Uložit"));
    note->addWidget(Konf.Label43);
    note->addWidget(Konf.EditUzPozn, 1);
    note->addWidget(Konf.Prec_Pozn);
    note->addWidget(Konf.Uloz_Pozn);
    layout->addWidget(Framed(page, "NoteFrame", note));
    // Spare height goes in here, which keeps the transfer band at the bottom of the page.
    layout->addStretch();
    layout->addLayout(TransferBand(page, "LabelPrenos1", Konf.LabelPrenos1));

    Konf.Label15->setBuddy(Konf.Linearizace);
    Konf.Label6->setBuddy(Konf.Pocatek);
    Konf.Label7->setBuddy(Konf.Konec);
    Konf.Label16->setBuddy(Konf.Tlumeni);
    Konf.Label1->setBuddy(Konf.ChybProud);
    Konf.Label10->setBuddy(Konf.ZoZmHodn);
    Konf.Label43->setBuddy(Konf.EditUzPozn);

    // The order runs down the input column, then the actions, then the note. ButtonVL, ButtonQK
    // and ZoZmHodn are not in the list; a new entry field has to be added by hand at its place.
    SetTabChain({Konf.Linearizace, Konf.Pocatek, Konf.Konec, Konf.Tlumeni, Konf.ChybProud, Konf.Precist, Konf.Poslat,
                 Konf.Ulosoub, Konf.ctisoub, Konf.ButMeas, Konf.EditUzPozn, Konf.Prec_Pozn, Konf.Uloz_Pozn});
}

}  // namespace kr3::console
