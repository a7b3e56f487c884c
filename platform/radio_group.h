#pragma once
// A titled group of radio buttons chosen by index (the port choice, the
// points dialog's method choice): ItemIndex 0..n-1, -1 for none, and a click
// signal for the operator's choices only (selecting an item from code is silent).

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace kr3::platform {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    // An index outside the items selects nothing.
    void setItemIndex(int index);
    int count() const;
    QRadioButton* button(int index) const;

signals:
    // The operator chose an item (mouse, keyboard or its shortcut).
    void clicked();

private:
    QButtonGroup* group_;
};

}  // namespace kr3::platform
