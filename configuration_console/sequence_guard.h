#pragma once
// A transducer sequence disables its own button while it runs and enables it
// again however it ends: at its last step, early after a failed exchange, or
// through an exception raised inside one of its steps.

#include <QPointer>
#include <QWidget>

namespace kr3::console {

class ButtonDisabledWhileRunning {
public:
    explicit ButtonDisabledWhileRunning(QWidget* button) : button_(button) {
        if (button_) button_->setEnabled(false);
    }
    ~ButtonDisabledWhileRunning() {
        // The window may be going away with the sequence still on the stack.
        if (button_) button_->setEnabled(true);
    }
    ButtonDisabledWhileRunning(const ButtonDisabledWhileRunning&) = delete;
    ButtonDisabledWhileRunning& operator=(const ButtonDisabledWhileRunning&) = delete;

private:
    QPointer<QWidget> button_;
};

}  // namespace kr3::console
