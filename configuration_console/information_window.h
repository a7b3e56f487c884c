#pragma once
// The information window: the contact block of the build's brand. It is
// created and filled at start-up; nothing in the program shows it.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kr3::console {

class TForm1;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    // Reads the brand of `form1`, which therefore exists first.
    explicit TForm5(const TForm1& form1, QWidget* parent = nullptr);

    void FormCreate();
    void ButtonVL5Click();
    void ButtonQK5Click();

    // The contact block, top to bottom: Label101..Label103, Label14, Label104..Label107,
    // Label9, Label108..Label111. Label14 and Label9 are the country lines.
    QLabel* Label101 = nullptr;
    QLabel* Label102 = nullptr;
    QLabel* Label103 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label104 = nullptr;
    QLabel* Label105 = nullptr;
    QLabel* Label106 = nullptr;
    QLabel* Label107 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label108 = nullptr;
    QLabel* Label109 = nullptr;
    QLabel* Label110 = nullptr;
    QLabel* Label111 = nullptr;
    QPushButton* ButtonVL5 = nullptr;
    QPushButton* ButtonQK5 = nullptr;

private:
    const TForm1& form1_;
};

}  // namespace kr3::console
