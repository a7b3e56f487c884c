#pragma once
// The pieces every tab of the main window is built from: named controls (the
// object name is the control's name, so tests and tools find each control by
// it), framed groups, the page layout and the progress strip at the bottom.

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <initializer_list>

namespace kr3::console::window {

inline constexpr int kPageMargin = 12;
inline constexpr int kBandHeight = 20;      // the progress bars' strip at the bottom of a page
inline constexpr int kTransferWidth = 100;  // the link's small bar
inline constexpr int kBandGap = 8;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text);

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text = {});

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text);

// A choice that may also be typed; the typed text stays text and never becomes
// an item of the list, and no completion runs behind the handlers' backs.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int visibleItems);

// One row of the input group: caption, field and, where it has one, its unit.
void AddFieldRow(QGridLayout* grid, int row, QLabel* caption, QWidget* field, QLabel* unit = nullptr);

QLabel* MakeTitle(QWidget* parent, const char* name, const QString& text);

// The bottom strip of a page: the "Přenos" label sits just left of the place
// where the window's small bar lies over the page.
QHBoxLayout* TransferBand(QWidget* page, const char* labelName, QLabel*& label);

// A sunken-free panel around one group of controls.
QFrame* Framed(QWidget* parent, const char* name, QLayout* content);

QVBoxLayout* PageLayout(QWidget* page);

// A page of the window's tabs; the tab widget owns it.
QWidget* AddPage(QTabWidget* tabs, const char* name, const QString& caption);

// The keyboard's way through a page, in the order given.
void SetTabChain(std::initializer_list<QWidget*> chain);

// Gives every control that a label names the label's text (without its
// shortcut mark) as its accessible name, so that a screen reader calls a
// choice box by its caption and not by the item it shows.
// Call InstallCaptionedComboAccessibility before the first control is made:
// Qt keeps the accessible interface it made first for each control.
void NameControlsByTheirLabels(QWidget* root);
void InstallCaptionedComboAccessibility();

}  // namespace kr3::console::window
