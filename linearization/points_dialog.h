#pragma once
// The dialog that shows the points of the last linearization point file.

#include <QDialog>

#include "linearization/work_area.h"
#include "platform/operator_dialogs.h"

namespace kr3::lin {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    TForm4(LinearizationWorkArea& work, platform::OperatorDialogs& dialogs, QWidget* parent = nullptr);

private:
    LinearizationWorkArea& work_;
    platform::OperatorDialogs& dialogs_;
};

}  // namespace kr3::lin
