#include "configuration_console/focus_exit.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/scoped_flag.h"

namespace kr3::console {

namespace {

// Leaving a field for another control of the same window is an exit. The window
// losing activation (another window, a message box) or a popup (a combo box's
// list, a context menu) is not: the field stays the window's current control.
bool IsExit(Qt::FocusReason reason) {
    switch (reason) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            return true;
        default:
            return false;
    }
}

// The focus has already moved on when the field hears of it. A combo box's
// list, for one, takes it in a popup window of its own: that is still the
// field's business, not an exit.
bool StaysInWindow(const QObject* field) {
    const auto* widget = qobject_cast<const QWidget*>(field);
    const QWidget* next = QApplication::focusWidget();
    return widget && next && next->window() == widget->window();
}

}  // namespace

void FocusExitFilter::watch(QWidget* field, std::function<void()> handler) {
    handlers_[field] = std::move(handler);
    field->installEventFilter(this);
    connect(field, &QObject::destroyed, this, [this](QObject* gone) { handlers_.erase(gone); });
}

bool FocusExitFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || !enabled_ || forwarding_) return QObject::eventFilter(watched, event);
    const auto* focus = static_cast<QFocusEvent*>(event);
    // While a handler runs, every focus change is its own doing: the message box
    // it shows, or the focus it puts back into its field. The control the
    // operator was moving to was never really entered, so its handler must not
    // run either.
    if (running_ || !IsExit(focus->reason()) || !StaysInWindow(watched))
        return QObject::eventFilter(watched, event);
    const auto it = handlers_.find(watched);
    if (it == handlers_.end()) return QObject::eventFilter(watched, event);
    // Copied: the handler may re-register or remove fields.
    const std::function<void()> handler = it->second;
    if (!static_cast<QWidget*>(watched)->isVisible()) {
        // The field's page is being hidden under it (another tab chosen). The
        // tab widget is still in the middle of the switch and moves the focus
        // again when it has finished, so the handler runs once the switch is
        // over: its refusal can then bring the page back and keep the focus.
        QTimer::singleShot(0, this, [this, field = QPointer<QObject>(watched), handler] {
            if (!field || !enabled_ || running_) return;
            const platform::ScopedFlag flag(running_);
            handler();
        });
        return QObject::eventFilter(watched, event);
    }
    // The field finishes its own focus-out first (selection, cursor), so that a
    // handler that puts the focus back leaves it a normally focused field.
    {
        const platform::ScopedFlag forward(forwarding_);
        QApplication::sendEvent(watched, event);
    }
    {
        const platform::ScopedFlag flag(running_);
        handler();
    }
    return true;
}

}  // namespace kr3::console
