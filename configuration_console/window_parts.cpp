#include "configuration_console/window_parts.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <cstddef>
#include <vector>

#include "configuration_console/widget_style.h"

namespace kr3::console::window {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// A choice that may also be typed; the typed text stays text and never becomes
// an item of the list, and no completion runs behind the handlers' backs.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int visibleItems) {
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
void AddFieldRow(QGridLayout* grid, int row, QLabel* caption, QWidget* field, QLabel* unit) {
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    if (unit) grid->addWidget(unit, row, 2);
}

QLabel* MakeTitle(QWidget* parent, const char* name, const QString& text) {
    QLabel* title = MakeLabel(parent, name, text);
    SetBold(title, 1.6);
    SetTextColour(title, Qt::red);
    return title;
}

// The bottom strip of a page: the "Přenos" label sits just left of the place
// where the window's small bar lies over the page.
QHBoxLayout* TransferBand(QWidget* page, const char* labelName, QLabel*& label) {
    auto* band = new QHBoxLayout;
    band->addStretch();
    label = MakeLabel(page, labelName, QStringLiteral("Přenos"));
    label->setFixedHeight(kBandHeight);
    band->addWidget(label);
    band->addSpacing(kBandGap + kTransferWidth);
    return band;
}

// A sunken-free panel around one group of controls.
QFrame* Framed(QWidget* parent, const char* name, QLayout* content) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setLayout(content);
    return frame;
}

QVBoxLayout* PageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    return layout;
}

// A page of the window's tabs; the tab widget owns it.
QWidget* AddPage(QTabWidget* tabs, const char* name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tabs->addTab(page, caption);
    return page;
}

// The keyboard's way through a page, in the order given.
void SetTabChain(std::initializer_list<QWidget*> chain) {
    const std::vector<QWidget*> widgets(chain);
    for (std::size_t k = 1; k < widgets.size(); ++k) QWidget::setTabOrder(widgets[k - 1], widgets[k]);
}

namespace {

// Qt names a choice box on Linux by the item it shows, whatever name it was
// given, and leaves the caption to a label relation that not every screen
// reader follows. This interface names it by its caption and keeps the shown
// item as its value.
class CaptionedComboAccessible : public QAccessibleWidget {
public:
    explicit CaptionedComboAccessible(QWidget* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const auto* combo = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Name && !combo->accessibleName().isEmpty()) return combo->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value) return combo->currentText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* CaptionedComboFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox") || !object || !object->isWidgetType()) return nullptr;
    // Every choice box gets it from its first query on: Qt keeps the first
    // interface, and the caption arrives only once the tab is built.
    return new CaptionedComboAccessible(static_cast<QComboBox*>(object));
}

}  // namespace

void InstallCaptionedComboAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(CaptionedComboFactory);
        return true;
    }();
    (void)installed;
}

void NameControlsByTheirLabels(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        if (control == nullptr) continue;
        QString caption = label->text();
        caption.remove(QLatin1Char('&'));
        control->setAccessibleName(caption.trimmed());
    }
}

}  // namespace kr3::console::window
