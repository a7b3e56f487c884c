#pragma once
// What the program asks of the operator: modal messages, Yes/No questions and
// file choices. Texts are UTF-8. The program talks to this interface only, so
// the same workflows run with real Qt dialogs and with a scripted operator.

#include <optional>
#include <string>

namespace kr3::platform {

struct FileDialogOptions {
    std::string title;             // empty: the toolkit's default title
    std::string filter;            // "description|pattern|description|pattern", e.g. "*.txt|*.txt|*.*|*.*"
    std::string defaultExtension;  // without the dot; appended to a typed name that has none
    std::string initialFolder;     // a missing folder is not an error
    bool confirmOverwrite = false;
    // The file last chosen through this dialog; empty until a choice was made.
    // Callers store the result of a choice here, as a file dialog keeps its name.
    std::string fileName;
};

class OperatorDialogs {
public:
    virtual ~OperatorDialogs() = default;
    // Modal message with an OK button.
    virtual void showMessage(const std::string& text) = 0;
    // Modal Yes/No question; true only for Yes.
    virtual bool confirm(const std::string& text) = 0;
    // The chosen path, or nothing when the operator cancelled.
    virtual std::optional<std::string> chooseOpenFile(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> chooseSaveFile(const FileDialogOptions& options) = 0;
};

}  // namespace kr3::platform
