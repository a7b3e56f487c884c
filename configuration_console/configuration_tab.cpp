// The tab "Konfigurace": the input and its range, the transducer and file actions, the
// measurement field and the user note.

#include "configuration_console/main_window.h"
#include "configuration_console/widget_style.h"
#include "configuration_console/window_parts.h"

#include <QPixmap>

namespace kr3::console {

using namespace window;

void TForm1::buildConfigurationTab() {
    TabSheet1 = AddPage(PageControl1, "TabSheet1", QStringLiteral("Konfigurace"));
    QWidget* page = TabSheet1;
    QVBoxLayout* layout = PageLayout(page);

    // Title and brand.
    auto* header = new QHBoxLayout;
    Konfigurace = MakeTitle(page, "Konfigurace", QStringLiteral("Konfigurace"));
    header->addWidget(Konfigurace, 0, Qt::AlignTop);
    header->addStretch();
    ButtonVL = MakeButton(page, "ButtonVL", QStringLiteral("VL"));
    ButtonQK = MakeButton(page, "ButtonQK", QStringLiteral("QK"));
    ButtonVL->setFixedWidth(32);
    ButtonQK->setFixedWidth(32);
    header->addWidget(ButtonVL, 0, Qt::AlignTop);
    header->addWidget(ButtonQK, 0, Qt::AlignTop);
    IMAGE1 = MakeLabel(page, "IMAGE1", {});
    IMAGE1->setPixmap(QPixmap(QStringLiteral(":/velnor_logo.png")));
    IMAGE1->setScaledContents(true);
    IMAGE1->setFixedSize(105, 33);
    header->addWidget(IMAGE1, 0, Qt::AlignTop);
    Firma = MakeLabel(page, "Firma", QStringLiteral("QUORVEL"));
    SetBold(Firma, 1.6);
    SetTextColour(Firma, Qt::blue);
    header->addWidget(Firma, 0, Qt::AlignTop);
    auto* brandText = new QVBoxLayout;
    brandText->setSpacing(2);
    Label5 = MakeLabel(page, "Label5", QStringLiteral("VELNOR © 2006"));
    SetBold(Label5);
    Label23 = MakeLabel(page, "Label23", QStringLiteral("verze 4.2"));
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
    Label2 = MakeLabel(page, "Label2", QStringLiteral("Vstup"));
    SetBold(Label2);
    Label3 = MakeLabel(page, "Label3", QStringLiteral("Napětí (max. rozsah -0.5 ... +1 V)"));
    SetBold(Label3);
    SetTextColour(Label3, Qt::blue);
    input->addWidget(Label2, 0, 0);
    input->addWidget(Label3, 0, 1, 1, 2);

    Label15 = MakeLabel(page, "Label15", QStringLiteral("Linearizace"));
    Linearizace = MakeCombo(page, "Linearizace",
                            {QStringLiteral("nelinearizováno"), QStringLiteral("ze souboru")}, 4);
    Linearizace->setCurrentIndex(-1);
    Linearizace->setEditText(QString());
    input->addWidget(Label15, 1, 0);
    input->addWidget(Linearizace, 1, 1, 1, 2);

    Label4 = MakeLabel(page, "Label4", QStringLiteral("Měřicí rozsah"));
    SetBold(Label4);
    input->addWidget(Label4, 2, 0, 1, 3);
    input->setRowMinimumHeight(2, 28);
    input->setAlignment(Label4, Qt::AlignBottom | Qt::AlignLeft);

    Label6 = MakeLabel(page, "Label6", QStringLiteral("Počátek"));
    Pocatek = MakeEdit(page, "Pocatek");
    Label8 = MakeLabel(page, "Label8", QStringLiteral("V"));
    AddFieldRow(input, 3, Label6, Pocatek, Label8);

    Label7 = MakeLabel(page, "Label7", QStringLiteral("Konec"));
    Konec = MakeEdit(page, "Konec");
    Label9 = MakeLabel(page, "Label9", QStringLiteral("V"));
    AddFieldRow(input, 4, Label7, Konec, Label9);

    Label16 = MakeLabel(page, "Label16", QStringLiteral("Tlumení"));
    Tlumeni = MakeEdit(page, "Tlumeni", QStringLiteral("1"));
    Label17 = MakeLabel(page, "Label17", QStringLiteral("s"));
    AddFieldRow(input, 5, Label16, Tlumeni, Label17);

    Label1 = MakeLabel(page, "Label1", QStringLiteral("Chybový proud"));
    ChybProud = MakeCombo(page, "ChybProud",
                          {QStringLiteral("nadproud"), QStringLiteral("podproud"), QStringLiteral("vyřazen")}, 3);
    ChybProud->setCurrentIndex(0);
    AddFieldRow(input, 6, Label1, ChybProud);
    input->setColumnMinimumWidth(1, 170);
    input->setColumnMinimumWidth(2, 16);
    input->setRowStretch(7, 1);
    body->addWidget(Framed(page, "InputFrame", input), 3);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(12);
    auto* transducer = new QVBoxLayout;
    transducer->setSpacing(8);
    Precist = MakeButton(page, "Precist", QStringLiteral("&Přečíst z převodníku"));
    Poslat = MakeButton(page, "Poslat", QStringLiteral("&Uložit vše do převodníku"));
    transducer->addWidget(Precist);
    transducer->addWidget(Poslat);
    actions->addWidget(Framed(page, "TransducerFrame", transducer));

    Label12 = MakeLabel(page, "Label12", QStringLiteral("Konfigurace ze souboru"));
    Ulosoub = MakeButton(page, "Ulosoub", QStringLiteral("Uložit"));
    ctisoub = MakeButton(page, "ctisoub", QStringLiteral("Přečíst"));
    auto* file = new QVBoxLayout;
    file->addWidget(Label12);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(Ulosoub);
    fileRow->addWidget(ctisoub);
    file->addLayout(fileRow);
    actions->addWidget(Framed(page, "FileFrame", file));

    Label10 = MakeLabel(page, "Label10", QStringLiteral("Naměřená hodnota"));
    ZoZmHodn = MakeEdit(page, "ZoZmHodn");
    ZoZmHodn->setFocusPolicy(Qt::ClickFocus);  // a display field: Tab passes it by
    Label11 = MakeLabel(page, "Label11", QStringLiteral("V"));
    ButMeas = MakeButton(page, "ButMeas", QStringLiteral("Změřit"));
    auto* measure = new QVBoxLayout;
    measure->addWidget(Label10);
    auto* measureRow = new QHBoxLayout;
    measureRow->addWidget(ZoZmHodn, 1);
    measureRow->addWidget(Label11);
    measureRow->addWidget(ButMeas);
    measure->addLayout(measureRow);

    // Never shown: the read and the write keep the firmware number here.
    Label13 = MakeLabel(page, "Label13", QStringLiteral("č. firmware"));
    Label14 = MakeLabel(page, "Label14", QStringLiteral("0"));
    for (QLabel* hidden : {Label13, Label14}) {
        hidden->setEnabled(false);
        hidden->setVisible(false);
        measure->addWidget(hidden);
    }
    actions->addWidget(Framed(page, "MeasureFrame", measure));
    actions->addStretch();
    body->addLayout(actions, 2);
    layout->addLayout(body);
    layout->addSpacing(12);

    auto* note = new QHBoxLayout;
    Label43 = MakeLabel(page, "Label43", QStringLiteral("Uživatelská poznámka"));
    EditUzPozn = MakeEdit(page, "EditUzPozn");
    EditUzPozn->setMaxLength(60);
    Prec_Pozn = MakeButton(page, "Prec_Pozn", QStringLiteral("Přečíst"));
    Uloz_Pozn = MakeButton(page, "Uloz_Pozn", QStringLiteral("Uložit"));
    note->addWidget(Label43);
    note->addWidget(EditUzPozn, 1);
    note->addWidget(Prec_Pozn);
    note->addWidget(Uloz_Pozn);
    layout->addWidget(Framed(page, "NoteFrame", note));
    layout->addStretch();
    layout->addLayout(TransferBand(page, "LabelPrenos1", LabelPrenos1));

    Label15->setBuddy(Linearizace);
    Label6->setBuddy(Pocatek);
    Label7->setBuddy(Konec);
    Label16->setBuddy(Tlumeni);
    Label1->setBuddy(ChybProud);
    Label10->setBuddy(ZoZmHodn);
    Label43->setBuddy(EditUzPozn);

    SetTabChain({Linearizace, Pocatek, Konec, Tlumeni, ChybProud, Precist, Poslat, Ulosoub, ctisoub, ButMeas,
                 EditUzPozn, Prec_Pozn, Uloz_Pozn});
}

}  // namespace kr3::console
