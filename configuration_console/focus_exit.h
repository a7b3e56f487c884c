#pragma once
// Field exit handlers: a handler runs every time the operator leaves its field,
// whether the text was edited or not. Qt's editingFinished fires only after an
// edit, so the handlers hang on the focus-out event instead.

#include <QObject>
#include <QWidget>

#include <functional>
#include <map>

namespace kr3::console {

class FocusExitFilter : public QObject {
    Q_OBJECT
public:
    explicit FocusExitFilter(QObject* parent = nullptr) : QObject(parent) {}

    // Runs `handler` whenever `field` loses the focus to another control of its
    // window (Tab, a click, a shortcut or a focus move made by code).
    void watch(QWidget* field, std::function<void()> handler);

    // Off while the owning window is torn down: a field losing the focus then
    // must not reach handlers of a half-destroyed window.
    void setEnabled(bool enabled) { enabled_ = enabled; }

    bool watches(const QWidget* field) const { return handlers_.count(field) != 0; }

    // True while a handler started by a focus-out runs.
    bool running() const { return running_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<const QObject*, std::function<void()>> handlers_;
    bool enabled_ = true;
    bool running_ = false;
    bool forwarding_ = false;
};

}  // namespace kr3::console
