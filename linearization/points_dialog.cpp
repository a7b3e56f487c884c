#include "linearization/points_dialog.h"

namespace kr3::lin {

TForm4::TForm4(LinearizationWorkArea& work, platform::OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), work_(work), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Hodnoty linearizačního souboru"));
    resize(716, 559);
}

}  // namespace kr3::lin
