/*
 * Shows the items as a column of radio buttons in which an item's position is also its id in the
 * button group. Reading, selecting and looking up by index all go through that id, so no separate
 * list has to be kept in step.
 */
#include "platform/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kr3::platform {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], this);
        item->setObjectName(items[i]);
        group_->addButton(item, i);
        layout->addWidget(item);
    }
    layout->addStretch();
    // QAbstractButton::clicked comes from the operator only, never from setChecked.
    connect(group_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton*) { emit clicked(); });
}

// The group answers -1 when no button is checked.
int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* item = group_->button(index)) {
        // The exclusive group unchecks the previous choice by itself.
        item->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; clearing needs it lifted.
    group_->setExclusive(false);
    // While the group is exclusive, Qt refuses to uncheck its checked button.
    if (QAbstractButton* checked = group_->checkedButton()) checked->setChecked(false);
    group_->setExclusive(true);
}

int RadioGroup::count() const { return static_cast<int>(group_->buttons().size()); }

// Null for an index outside the items.
QRadioButton* RadioGroup::button(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }

}  // namespace kr3::platform
