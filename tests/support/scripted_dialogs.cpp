/*
 * Records each dialog, then answers questions and file choices from queues. Confirmations have
 * their own queue, while open and save choices share one, so file answers must be scripted in the
 * order those dialogs come up.
 */
#include "support/scripted_dialogs.h"

namespace kr3::platform {

void ScriptedDialogs::record(Event e) {
    events_.push_back(e);
    // Runs before the caller looks at its queue, so a handler can still script the answer to the
    // dialog being shown.
    if (onDialog) onDialog(events_.back());
}

void ScriptedDialogs::showMessage(const std::string& text) { record({Kind::Message, text, {}}); }

bool ScriptedDialogs::confirm(const std::string& text) {
    record({Kind::Confirmation, text, {}});
    if (confirmAnswers_.empty()) return true;
    const bool yes = confirmAnswers_.front();
    confirmAnswers_.pop_front();
    return yes;
}

std::optional<std::string> ScriptedDialogs::chooseFile(Kind kind, const FileDialogOptions& options) {
    record({kind, options.title, options});
    // A queued nullopt cancels as well, and is used up.
    if (fileAnswers_.empty()) return std::nullopt;
    auto answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::chooseOpenFile(const FileDialogOptions& options) {
    return chooseFile(Kind::OpenFile, options);
}

std::optional<std::string> ScriptedDialogs::chooseSaveFile(const FileDialogOptions& options) {
    return chooseFile(Kind::SaveFile, options);
}

std::vector<std::string> ScriptedDialogs::messages() const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.kind == Kind::Message) out.push_back(e.text);
    return out;
}

}  // namespace kr3::platform
