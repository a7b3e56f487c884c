/*
 * Lets callers that hold an OperatorDialogs reach the operator through Qt windows. The only state
 * is the parent widget, and a change of it applies to dialogs opened afterwards.
 */
#pragma once
#include "platform/operator_dialogs.h"

class QWidget;

namespace kr3::platform {

// Operator dialogs on QMessageBox and QFileDialog.
class QtOperatorDialogs : public OperatorDialogs {
public:
    explicit QtOperatorDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void showMessage(const std::string& text) override;
    bool confirm(const std::string& text) override;
    std::optional<std::string> chooseOpenFile(const FileDialogOptions& options) override;
    std::optional<std::string> chooseSaveFile(const FileDialogOptions& options) override;

    // "*.txt|*.txt|*.*|*.*" -> "*.txt (*.txt);;*.* (*)" for QFileDialog.
    static std::string toQtFilter(const std::string& filter);

private:
    // Not owned, may be null; it must stay alive while dialogs use it.
    QWidget* parent_;
};

}  // namespace kr3::platform
