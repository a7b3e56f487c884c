/*
 * Builds a dialog of label lines in three spaced groups and fills them with one of two contact
 * blocks. The constructor creates the labels and two buttons first, then calls FormCreate, which
 * picks the block from the brand flags of the main window. The two fill methods are also the
 * buttons' click slots, and both write to the same labels, so the block filled last is the one
 * that remains.
 */
#include "configuration_console/information_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <array>

#include "configuration_console/main_window.h"
#include "configuration_console/widget_style.h"

namespace kr3::console {

namespace {

// The parent owns the label, so nothing here deletes it. The name goes through fromLatin1 and must
// stay plain ASCII; accented text belongs in the QString argument.
QLabel* ContactLine(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    SetBold(label, 1.4);
    return label;
}

}  // namespace

TForm5::TForm5(const TForm1& form1, QWidget* parent) : QDialog(parent), form1_(form1) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Informace"));
    resize(582, 614);
    // Centring follows resize because rect() must already have the final size. With an available
    // area of 1920 x 1040 at the origin, the centre (959, 519) minus (290, 306) puts the window at
    // (669, 213). Without a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(6);
    Label101 = ContactLine(this, "Label101");
    Label102 = ContactLine(this, "Label102");
    Label103 = ContactLine(this, "Label103");
    Label14 = ContactLine(this, "Label14", QStringLiteral("Česká republika"));
    Label104 = ContactLine(this, "Label104");
    Label105 = ContactLine(this, "Label105");
    Label106 = ContactLine(this, "Label106");
    Label107 = ContactLine(this, "Label107");
    Label9 = ContactLine(this, "Label9", QStringLiteral("Česká republika"));
    Label108 = ContactLine(this, "Label108");
    Label109 = ContactLine(this, "Label109");
    Label110 = ContactLine(this, "Label110");
    Label111 = ContactLine(this, "Label111");
    for (QLabel* line : {Label101, Label102, Label103, Label14}) layout->addWidget(line);
    layout->addSpacing(16);
    for (QLabel* line : {Label104, Label105, Label106, Label107, Label9}) layout->addWidget(line);
    layout->addSpacing(16);
    for (QLabel* line : {Label108, Label109, Label110, Label111}) layout->addWidget(line);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    ButtonVL5 = new QPushButton(QStringLiteral("VL"), this);
    ButtonVL5->setObjectName(QStringLiteral("ButtonVL5"));
    ButtonQK5 = new QPushButton(QStringLiteral("QK"), this);
    ButtonQK5->setObjectName(QStringLiteral("ButtonQK5"));
    buttons->addWidget(ButtonVL5);
    buttons->addWidget(ButtonQK5);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ButtonVL5, &QPushButton::clicked, this, &TForm5::ButtonVL5Click);
    connect(ButtonQK5, &QPushButton::clicked, this, &TForm5::ButtonQK5Click);

    // Must stay last: it reaches the fill methods and the buttons, which dereference pointers that
    // are null until the code above has set them.
    FormCreate();
}

// The two tests are independent: with both flags at 1 the second block replaces the first, and
// with neither only the two country lines carry text.
void TForm5::FormCreate() {
    if (form1_.BrandVL == 1) ButtonVL5Click();
    if (form1_.BrandQK == 1) ButtonQK5Click();
    ButtonVL5->setEnabled(false);
    ButtonVL5->setVisible(false);
    ButtonQK5->setEnabled(false);
    ButtonQK5->setVisible(false);
}

// Placeholder lines of the maker's contact block: they name no real firm,
// address or person.
void TForm5::ButtonVL5Click() {
    // The array size must equal the number of rows. A larger size would still compile, but add
    // pairs with a null label, which the loop below would dereference. Label14 and Label9 are
    // absent because the constructor gave them their text.
    const std::array<std::pair<QLabel*, QString>, 11> lines{{
        {Label101, QStringLiteral("VELNOR")},
        {Label102, QStringLiteral("Adresa sídla")},
        {Label103, QStringLiteral("PSČ a město")},
        {Label104, QStringLiteral("Provozovna")},
        {Label105, QStringLiteral("VELNOR")},
        {Label106, QStringLiteral("Adresa provozovny")},
        {Label107, QStringLiteral("PSČ a město provozovny")},
        {Label108, QStringLiteral("tel.: +420 000 000 000")},
        {Label109, QStringLiteral("fax: +420 000 000 001")},
        {Label110, QStringLiteral("e-mail: info@example.com")},
        {Label111, QStringLiteral("www.example.com")},
    }};
    for (const auto& [label, text] : lines) label->setText(text);
    for (QLabel* label : {Label14, Label101, Label102, Label103, Label104}) SetTextColour(label, Qt::red);
}

// The branded firm's block: placeholders as well.
void TForm5::ButtonQK5Click() {
    const std::array<std::pair<QLabel*, QString>, 9> lines{{
        {Label101, QStringLiteral("QUORVEL")},
        {Label102, QStringLiteral("Adresa sídla")},
        {Label103, QStringLiteral("Pošta")},
        {Label104, QStringLiteral("PSČ")},
        {Label105, QStringLiteral("tel.: +420 000 000 000")},
        {Label106, QStringLiteral("fax: +420 000 000 001")},
        {Label107, QString()},
        {Label108, QStringLiteral("e-mail: info@example.com")},
        {Label109, QStringLiteral("www.example.com")},
    }};
    for (const auto& [label, text] : lines) label->setText(text);
    // These three have no row in the table above, so they are emptied here; otherwise Label9 would
    // keep its country text, and the other two any lines left by the other block.
    Label9->clear();
    Label110->clear();
    Label111->clear();
    for (QLabel* label : {Label14, Label101, Label102, Label103, Label104}) SetTextColour(label, Qt::blue);
}

}  // namespace kr3::console
