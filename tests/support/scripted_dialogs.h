#pragma once
// An operator that answers from a script and records everything it was shown,
// in order. Used by the tests and by nothing else.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/operator_dialogs.h"

namespace kr3::platform {

class ScriptedDialogs : public OperatorDialogs {
public:
    enum class Kind { Message, Confirmation, OpenFile, SaveFile };
    struct Event {
        Kind kind;
        std::string text;            // message or question; the title for file choices
        FileDialogOptions options;   // file choices only
        bool operator==(const Event& o) const { return kind == o.kind && text == o.text; }
    };

    void showMessage(const std::string& text) override;
    bool confirm(const std::string& text) override;
    std::optional<std::string> chooseOpenFile(const FileDialogOptions& options) override;
    std::optional<std::string> chooseSaveFile(const FileDialogOptions& options) override;

    // Script: answers are taken in order; with none left a question is answered
    // Yes and a file choice is cancelled.
    void answerConfirm(bool yes) { confirmAnswers_.push_back(yes); }
    void answerFile(std::optional<std::string> path) { fileAnswers_.push_back(std::move(path)); }

    // Called while a dialog is "open", as the operator would act while it shows.
    std::function<void(const Event&)> onDialog;

    const std::vector<Event>& events() const { return events_; }
    // The texts of the messages alone, in order.
    std::vector<std::string> messages() const;
    void clear() { events_.clear(); }

private:
    std::vector<Event> events_;
    std::deque<bool> confirmAnswers_;
    std::deque<std::optional<std::string>> fileAnswers_;
    void record(Event e);
    std::optional<std::string> chooseFile(Kind kind, const FileDialogOptions& options);
};

}  // namespace kr3::platform
