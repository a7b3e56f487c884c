// The scripted operator that the tests use, and the filter texts of the Qt file dialogs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt_operator_dialogs.h"
#include "support/scripted_dialogs.h"

namespace kr3::platform {
namespace {

using Kind = ScriptedDialogs::Kind;

// Confirm answers and file answers are used up separately. Open and save dialogs draw on the same
// file answers: the first open takes "/tmp/a.txt", the save takes the scripted nullopt, and the
// last open finds nothing left.
TEST(ScriptedDialogs, RecordsEveryTextInOrderAndAnswersFromTheScript) {
    ScriptedDialogs dialogs;
    dialogs.answerConfirm(false);
    dialogs.answerFile(std::string("/tmp/a.txt"));
    dialogs.answerFile(std::nullopt);

    FileDialogOptions open;
    open.title = "Linearizační soubor";
    open.filter = "*.txt|*.txt|*.*|*.*";
    // No title is set, so the save event below is expected with an empty text.
    FileDialogOptions save;
    save.defaultExtension = "txt";

    dialogs.showMessage("První zpráva");
    EXPECT_FALSE(dialogs.confirm("Opravdu se má zapsat konfigurace ?"));
    EXPECT_TRUE(dialogs.confirm("Druhá otázka")) << "with the script used up, Yes";
    EXPECT_EQ(dialogs.chooseOpenFile(open), std::optional<std::string>("/tmp/a.txt"));
    EXPECT_EQ(dialogs.chooseSaveFile(save), std::nullopt);
    EXPECT_EQ(dialogs.chooseOpenFile(open), std::nullopt) << "with the script used up, cancelled";
    dialogs.showMessage("Poslední");

    const std::vector<ScriptedDialogs::Event> expected{
        {Kind::Message, "První zpráva", {}},
        {Kind::Confirmation, "Opravdu se má zapsat konfigurace ?", {}},
        {Kind::Confirmation, "Druhá otázka", {}},
        {Kind::OpenFile, "Linearizační soubor", {}},
        {Kind::SaveFile, "", {}},
        {Kind::OpenFile, "Linearizační soubor", {}},
        {Kind::Message, "Poslední", {}},
    };
    EXPECT_EQ(dialogs.events(), expected);
    // The expected rows leave their third member empty, so the options are checked here. Counting
    // from 0, event 3 is the first open and event 4 the save.
    EXPECT_EQ(dialogs.events()[3].options.filter, "*.txt|*.txt|*.*|*.*");
    EXPECT_EQ(dialogs.events()[4].options.defaultExtension, "txt");
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"První zpráva", "Poslední"}));

    dialogs.clear();
    EXPECT_TRUE(dialogs.events().empty());
}

// The operator may act while a dialog shows; the event is recorded by then.
TEST(ScriptedDialogs, OnDialogRunsWhileTheDialogShows) {
    ScriptedDialogs dialogs;
    std::vector<std::string> seen;
    // The callback runs before showMessage or confirm returns, so both texts are in seen by the
    // final check.
    dialogs.onDialog = [&](const ScriptedDialogs::Event& e) {
        seen.push_back(e.text);
        EXPECT_EQ(dialogs.events().back().text, e.text);
    };
    dialogs.showMessage("a");
    dialogs.confirm("b");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST(QtOperatorDialogs, FilterText) {
    // The left side alternates label and masks, split by "|". Four parts therefore make two Qt
    // entries, joined by ";;". Masks split by ";" become separated by spaces, and "*.*" becomes
    // "*", which in Qt also matches names without a dot. A label with an empty mask keeps its
    // empty parentheses.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"*.txt|*.txt|*.*|*.*", "*.txt (*.txt);;*.* (*)"},
        {"Textové soubory|*.txt;*.dat", "Textové soubory (*.txt *.dat)"},
        {"", ""},
        {"odd|", "odd ()"},
    };
    for (const auto& [filter, qt] : rows) EXPECT_EQ(QtOperatorDialogs::toQtFilter(filter), qt) << filter;
}

}  // namespace
}  // namespace kr3::platform
