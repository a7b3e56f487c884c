// The limit comparators of "Relé" on the simulated transducer. The program
// keeps that tab hidden and disabled, so the tests find the controls by their
// object names and run the handlers the controls are wired to; the buttons'
// state is taken relative to the page.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "configuration_console/main_window.h"
#include "e2e/console_on_simulator.h"
#include "platform/number_text.h"
#include "simulator/sim_image.h"

namespace kr3::test {
namespace {

using console::TForm1;
using Handler = void (TForm1::*)();
using Messages = std::vector<std::string>;
using Kind = platform::ScriptedDialogs::Kind;

const std::string kNoReply = link::kNoReplyText;
constexpr const char* kNoOutputs = "Připojený převodník neobsahuje spínací výstupy";

// One comparator as the tests see it: its controls by name, its handlers, where
// the transducer keeps it and the texts it shows.
struct Comparator {
    int number;
    const char* enable;
    std::array<const char*, 4> edits;  // switch-on limit, switch-off limit, switch-on delay, switch-off delay
    const char* mode;
    const char* readButton;
    const char* saveButton;
    std::array<Handler, 4> exits;
    Handler save;
    Handler read;
    uint16_t limits, delays, control;
    uint8_t relayReadLength;
    int progressAfterRelayRead;
    uint8_t controlAtStart;  // with bits of the transducer's own beside ours
    std::array<const char*, 4> emptyTexts;
    const char* saveQuestion;
    const char* switchOffQuestion;
};
void PrintTo(const Comparator& c, std::ostream* os) { *os << "comparator " << c.number; }

const Comparator kComparator1{
    1, "PovolKompar1", {"EMezsep1", "EMezroz1", "EZpoSep1", "EZpoRoz1"}, "RezimRele1", "Preckomp1", "Ulozkomp1",
    {&TForm1::EMezsep1Exit, &TForm1::EMezroz1Exit, &TForm1::EZpoSep1Exit, &TForm1::EZpoRoz1Exit},
    &TForm1::Ulozkomp1Click, &TForm1::Preckomp1Click, 1040, 1072, 1080, 1, 25, 0xA4,
    {"Není zadána mez sepnutí komparátoru 1", "Není zadána mez rozepnutí komparátoru 1",
     "Není zadán čas zpoždění sepnutí komparátoru 1", "Není zadán čas zpoždění rozepnutí komparátoru 1"},
    "Opravdu se má zapsat konfigurace Relé 1 ?", "Opravdu se má vypnout mezní komparátor 1 ?"};

const Comparator kComparator2{
    2, "PovolKompar2", {"EMezsep2", "EMezroz2", "Ezposep2", "Ezporoz2"}, "RezimRele2", "Preckomp2", "Ulozkomp2",
    {&TForm1::EMezsep2Exit, &TForm1::EMezroz2Exit, &TForm1::Ezposep2Exit, &TForm1::Ezporoz2Exit},
    &TForm1::Ulozkomp2Click, &TForm1::Preckomp2Click, 1048, 1074, 1081, 2, 20, 0x58,
    {"Není zadána mez sepnutí komparátoru 2", "Není zadána mez rozepnutí komparátoru 2",
     "Není zadán čas zpoždění sepnutí komparátoru 2", "Není zadán čas zpoždění rozepnutí komparátoru 2"},
    "Opravdu se má zapsat konfigurace Relé 2 ?", "Opravdu se má vypnout mezní komparátor 2 ?"};


std::vector<Wire> SaveWire(const Comparator& c) {
    return {Read(1084, c.relayReadLength), Write(c.delays, 2), Write(c.limits, 8), Read(c.control, 1),
            Write(c.control, 1), kReset};
}
// The progress bar after each exchange of the save; 0 where it does not move.
std::vector<int> SaveProgressSteps(const Comparator& c) { return {c.progressAfterRelayRead, 40, 60, 0, 80, 100}; }

std::vector<Wire> ReadWire(const Comparator& c) {
    return {Read(1084, 1), Read(c.limits, 4), Read(c.limits + 4, 4), Read(c.delays, 2), Read(c.control, 1)};
}

std::vector<uint8_t> Floats(float a, float b) {
    std::vector<uint8_t> bytes;
    for (const float value : {a, b})
        for (const uint8_t byte : sim::EncodeDeviceFloat(value)) bytes.push_back(byte);
    return bytes;
}

const std::vector<uint8_t> kErased8(8, 0xFF);
const std::vector<uint8_t> kErased2(2, 0xFF);

class LimitComparators : public ::testing::Test {
protected:
    ConsoleOnSimulator rig;
    TForm1& w = rig.form();
    // Whether the sequence's own button was enabled at each send.
    std::vector<bool> buttonAtSends;

    void SetUp() override {
        platform::SetDecimalSeparator('.');
        rig.fixture->showMainWindow();
        rig.sim.setEeprom(1084, {1, 0});
        rig.sim.setEeprom(kComparator1.control, {kComparator1.controlAtStart});
        rig.sim.setEeprom(kComparator2.control, {kComparator2.controlAtStart});
        // The measuring range 0 to 1, entered as the operator enters it.
        w.Konf.Pocatek->setText("0");
        w.PocatekExit();
        w.Konf.Konec->setText("1");
        w.KonecExit();
        ASSERT_TRUE(rig.dialogs().messages().empty());
    }
    void TearDown() override { platform::ResetDecimalSeparator(); }

    template <class T>
    T* control(const char* name) {
        T* found = FindChild<T>(&w, QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* edit(const Comparator& c, int k) { return control<QLineEdit>(c.edits[static_cast<size_t>(k)]); }
    QCheckBox* enable(const Comparator& c) { return control<QCheckBox>(c.enable); }
    QComboBox* mode(const Comparator& c) { return control<QComboBox>(c.mode); }
    // Enabled but for the page, which the program keeps disabled.
    bool enabled(const char* button) { return control<QPushButton>(button)->isEnabledTo(w.TabSheet4); }

    // The operator types into an edit and leaves it.
    void type(const Comparator& c, int k, const QString& text) {
        edit(c, k)->setText(text);
        (w.*c.exits[static_cast<size_t>(k)])();
    }
    void enter(const Comparator& c, const QString& on, const QString& off, const QString& onDelay,
               const QString& offDelay) {
        type(c, 0, on);
        type(c, 1, off);
        type(c, 2, onDelay);
        type(c, 3, offDelay);
    }
    void run(Handler handler, const char* button) {
        rig.clearRecords();
        buttonAtSends.clear();
        rig.onSend = [this, button](int) { buttonAtSends.push_back(enabled(button)); };
        (w.*handler)();
        ProcessEvents();
        EXPECT_TRUE(enabled(button)) << "enabled again however the sequence ends";
        for (const bool at : buttonAtSends) EXPECT_FALSE(at) << "disabled while the sequence runs";
        rig.onSend = nullptr;
    }
    void save(const Comparator& c) { run(c.save, c.saveButton); }
    void read(const Comparator& c) { run(c.read, c.readButton); }

    std::vector<std::string> shownEdits(const Comparator& c) {
        std::vector<std::string> texts;
        for (int k = 0; k < 4; ++k) texts.push_back(edit(c, k)->text().toStdString());
        return texts;
    }
    Messages questions() {
        Messages texts;
        for (const auto& event : rig.dialogs().events())
            if (event.kind == Kind::Confirmation) texts.push_back(event.text);
        return texts;
    }
    const Comparator& other(const Comparator& c) const { return c.number == 1 ? kComparator2 : kComparator1; }
    // The other comparator's part of the EEPROM is never touched.
    void expectUntouched(const Comparator& c) {
        EXPECT_EQ(rig.sim.eeprom(c.limits, 8), kErased8);
        EXPECT_EQ(rig.sim.eeprom(c.delays, 2), kErased2);
        EXPECT_EQ(rig.sim.eeprom(c.control, 1), std::vector<uint8_t>{c.controlAtStart});
    }
};

class EachComparator : public LimitComparators, public ::testing::WithParamInterface<Comparator> {
protected:
    const Comparator& c = GetParam();
};

std::string ComparatorName(const ::testing::TestParamInfo<Comparator>& info) {
    return "Comparator" + std::to_string(info.param.number);
}

TEST_P(EachComparator, SaveThenReadBack) {
    enter(c, "0,1", "0.75", "2.5", "3.5");
    enable(c)->setChecked(true);
    mode(c)->setEditText("OKNO");
    ASSERT_TRUE(rig.dialogs().messages().empty());
    EXPECT_EQ(edit(c, 0)->text(), "0.1") << "the typed separator follows the locale";

    save(c);
    EXPECT_EQ(rig.wire(), SaveWire(c));
    EXPECT_TRUE(rig.allRequestsValid());
    EXPECT_EQ(questions(), Messages{c.saveQuestion});
    EXPECT_TRUE(rig.dialogs().messages().empty());
    EXPECT_EQ(rig.sim.eeprom(c.limits, 8), Floats(0.1f, 0.75f));
    EXPECT_EQ(rig.sim.eeprom(c.delays, 2), (std::vector<uint8_t>{2, 4})) << "whole seconds, ties to even";
    EXPECT_EQ(rig.sim.eeprom(c.control, 1), std::vector<uint8_t>{static_cast<uint8_t>(c.controlAtStart | 0x03)});
    EXPECT_EQ(rig.progress, (std::vector<int>{0, c.progressAfterRelayRead, 40, 60, 80, 100}));
    expectUntouched(other(c));

    // The other mode clears the window bit and keeps the rest.
    mode(c)->setEditText("HYSTEREZE");
    save(c);
    EXPECT_EQ(rig.sim.eeprom(c.control, 1), std::vector<uint8_t>{static_cast<uint8_t>(c.controlAtStart | 0x01)});
    mode(c)->setEditText("OKNO");
    save(c);

    for (int k = 0; k < 4; ++k) edit(c, k)->setText("stará hodnota");
    enable(c)->setChecked(false);
    mode(c)->setEditText("HYSTEREZE");
    read(c);
    EXPECT_EQ(rig.wire(), ReadWire(c));
    EXPECT_EQ(shownEdits(c), (std::vector<std::string>{"0.1000000015", "0.75", "2", "4"}));
    EXPECT_TRUE(enable(c)->isChecked());
    EXPECT_EQ(mode(c)->currentText(), "OKNO");
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_TRUE(rig.dialogs().events().empty());
    const console::ComparatorValues& values = w.Comparators.comparator[static_cast<size_t>(c.number - 1)];
    EXPECT_EQ(values.SwitchOnLimit, static_cast<long double>(0.1f));
    EXPECT_EQ(values.SwitchOnDelay, 2);
    EXPECT_EQ(values.SwitchOffDelay, 4);
    expectUntouched(other(c));
}

// In a locale with a decimal comma the edits show one.
TEST_P(EachComparator, ReadShowsTheTransducersBits) {
    platform::SetDecimalSeparator(',');
    rig.sim.setEeprom(c.limits, Floats(-0.25f, 0.5f));
    rig.sim.setEeprom(c.delays, {0, 255});
    rig.sim.setEeprom(c.control, {0xFC});  // neither enabled nor window, whatever the other bits say
    enable(c)->setChecked(true);
    mode(c)->setEditText("OKNO");
    read(c);
    EXPECT_EQ(shownEdits(c), (std::vector<std::string>{"-0,25", "0,5", "0", "255"}));
    EXPECT_FALSE(enable(c)->isChecked());
    EXPECT_EQ(mode(c)->currentText(), "HYSTEREZE");
}

TEST_P(EachComparator, SwitchOffConfirmedOrDeclinedEndsWithReset) {
    enter(c, "0.2", "0.8", "1", "1");
    rig.sim.setEeprom(c.control, {0xA7});
    enable(c)->setChecked(false);

    rig.dialogs().answerConfirm(false);
    save(c);
    EXPECT_EQ(questions(), Messages{c.switchOffQuestion});
    EXPECT_EQ(rig.wire(), std::vector<Wire>{kReset});
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 100}));
    EXPECT_EQ(rig.sim.eeprom(c.control, 1), std::vector<uint8_t>{0xA7});

    rig.dialogs().answerConfirm(true);
    save(c);
    EXPECT_EQ(questions(), Messages{c.switchOffQuestion});
    EXPECT_EQ(rig.wire(), (std::vector<Wire>{Read(c.control, 1), Write(c.control, 1), kReset}));
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 80, 100}));
    EXPECT_EQ(rig.sim.eeprom(c.control, 1), std::vector<uint8_t>{0xA6}) << "only the enable bit goes";
    EXPECT_EQ(rig.sim.eeprom(c.limits, 8), kErased8);
    EXPECT_EQ(rig.sim.eeprom(c.delays, 2), kErased2);
    EXPECT_TRUE(rig.dialogs().messages().empty());
}

TEST_P(EachComparator, DecliningTheSaveQuestionSendsNothingMore) {
    enter(c, "0.2", "0.8", "1", "1");
    enable(c)->setChecked(true);
    rig.dialogs().answerConfirm(false);
    save(c);
    EXPECT_EQ(questions(), Messages{c.saveQuestion});
    EXPECT_EQ(rig.wire(), std::vector<Wire>{Read(1084, c.relayReadLength)});
    EXPECT_EQ(rig.progress, (std::vector<int>{0, c.progressAfterRelayRead}));
    expectUntouched(c);
}

// The stored values are sent, but the edits must not be empty: the first empty
// one, in their order, is reported and nothing is sent.
TEST_P(EachComparator, EmptyEditsAreReportedInTheirOrder) {
    enter(c, "0.2", "0.8", "1", "1");
    enable(c)->setChecked(true);
    for (int k = 3; k >= 0; --k) {
        edit(c, k)->clear();
        save(c);
        EXPECT_EQ(rig.dialogs().messages(), Messages{c.emptyTexts[static_cast<size_t>(k)]}) << k;
        EXPECT_TRUE(rig.wire().empty()) << k;
        EXPECT_EQ(rig.progress, std::vector<int>{0}) << k;
    }
}

// Delays and limits the transducer cannot keep are refused before the first
// exchange; the entry checks only warn about them, or not at all.
TEST_P(EachComparator, ValuesTheTransducerCannotKeepAreRefusedWithNothingSent) {
    const std::string n = std::to_string(c.number);
    struct Case {
        const char* label;
        std::function<void()> prepare;
        Messages entryMessages;
        std::string refusal;
    };
    const std::vector<Case> cases{
        {"DelayAboveAByte", [&] { enter(c, "0.2", "0.8", "300", "1"); }, {},
         "Zpoždění sepnutí komparátoru " + n + " nelze uložit: 300 s je mimo rozsah převodníku 0 až 255 s"},
        {"DelayRoundingTo256", [&] { enter(c, "0.2", "0.8", "1", "255.5"); }, {},
         "Zpoždění rozepnutí komparátoru " + n + " nelze uložit: 255.5 s je mimo rozsah převodníku 0 až 255 s"},
        {"LimitBeyondTheSingle", [&] { enter(c, "0.2", "1e39", "1", "1"); },
         {"Mez rozepnutí komparátoru " + n + " mimo měřicí rozsah"},
         "Mez rozepnutí komparátoru " + n + " nelze uložit: hodnotu 1E39 převodník neuchová"},
        // An erased comparator reads back as a limit of about -1.7E38.
        {"LimitReadFromAnErasedTransducer",
         [&] {
             read(c);
             EXPECT_EQ(shownEdits(c), (std::vector<std::string>{"-1.701411733E38", "-1.701411733E38", "255", "255"}));
         },
         {}, "Mez sepnutí komparátoru " + n + " nelze uložit: hodnotu -1.701411733E38 převodník neuchová"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        rig.clearRecords();
        row.prepare();
        EXPECT_EQ(rig.dialogs().messages(), row.entryMessages);
        enable(c)->setChecked(true);
        save(c);
        EXPECT_EQ(rig.dialogs().messages(), Messages{row.refusal});
        EXPECT_TRUE(rig.wire().empty());
        EXPECT_EQ(rig.progress, std::vector<int>{0});
        expectUntouched(c);
    }
}

TEST_P(EachComparator, ReadFailingPartWayLeavesTheRestEmpty) {
    rig.sim.setEeprom(c.limits, Floats(0.25f, 0.5f));
    rig.dropRepliesTo(c.limits + 4);
    for (int k = 0; k < 4; ++k) edit(c, k)->setText("9");
    read(c);
    EXPECT_EQ(shownEdits(c), (std::vector<std::string>{"0.25", "", "", ""}));
    EXPECT_EQ(rig.dialogs().messages(), Messages{kNoReply});
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 25}));
}

INSTANTIATE_TEST_SUITE_P(Both, EachComparator, ::testing::Values(kComparator1, kComparator2), ComparatorName);

// --- A failed exchange at each step of the save ---

struct FailingStep {
    Comparator comparator;
    size_t step;  // into SaveWire
};
void PrintTo(const FailingStep& row, std::ostream* os) {
    *os << "comparator " << row.comparator.number << ", step " << row.step;
}

class SaveFailing : public LimitComparators, public ::testing::WithParamInterface<FailingStep> {};

// The link reports the missing reply; the save adds nothing, sends nothing
// more (no "Reset" either) and gives its button back.
TEST_P(SaveFailing, EndsAtTheFailedExchange) {
    const Comparator& c = GetParam().comparator;
    const size_t step = GetParam().step;
    const std::vector<Wire> all = SaveWire(c);
    const Wire failing = all[step];
    rig.dropRepliesWhen([failing](const sim::Exchange& e) { return e.name == failing.command && e.address == failing.address; });
    enter(c, "0.2", "0.8", "1", "2");
    enable(c)->setChecked(true);
    save(c);

    std::vector<Wire> expected(all.begin(), all.begin() + static_cast<long>(step));
    for (int attempt = 0; attempt < 3; ++attempt) expected.push_back(failing);
    EXPECT_EQ(rig.wire(), expected);
    EXPECT_EQ(rig.dialogs().messages(), Messages{kNoReply});
    std::vector<int> progress{0};
    for (size_t k = 0; k < step; ++k)
        if (const int at = SaveProgressSteps(c)[k]; at != 0) progress.push_back(at);
    EXPECT_EQ(rig.progress, progress);
    // Only the failed exchange's reply was lost: a write up to it reached the
    // transducer, whatever came after it was never sent.
    if (step < 1) {
        EXPECT_EQ(rig.sim.eeprom(c.delays, 2), kErased2);
    }
    if (step < 2) {
        EXPECT_EQ(rig.sim.eeprom(c.limits, 8), kErased8);
    }
    if (step < 4) {
        EXPECT_EQ(rig.sim.eeprom(c.control, 1), std::vector<uint8_t>{c.controlAtStart});
    }
}

std::vector<FailingStep> EveryStep() {
    std::vector<FailingStep> rows;
    for (const Comparator& c : {kComparator1, kComparator2})
        for (size_t step = 0; step < SaveWire(c).size(); ++step) rows.push_back({c, step});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SaveFailing, ::testing::ValuesIn(EveryStep()), [](const auto& info) {
    return "Comparator" + std::to_string(info.param.comparator.number) + "Step" + std::to_string(info.param.step);
});

// --- Switching outputs ---

// 3 has bit 0 set but is not 1: comparator 2 saves, comparator 1 does not, and
// neither reads.
TEST_F(LimitComparators, RelayOutputsPresent3) {
    rig.sim.setEeprom(1084, {3, 0});
    for (const Comparator* c : {&kComparator1, &kComparator2}) {
        enter(*c, "0.2", "0.8", "1", "2");
        enable(*c)->setChecked(true);
    }

    save(kComparator1);
    EXPECT_EQ(rig.wire(), std::vector<Wire>{Read(1084, 1)});
    EXPECT_EQ(rig.dialogs().messages(), Messages{kNoOutputs});
    EXPECT_TRUE(questions().empty());
    EXPECT_TRUE(enable(kComparator1)->isChecked());
    expectUntouched(kComparator1);

    save(kComparator2);
    EXPECT_EQ(rig.wire(), SaveWire(kComparator2));
    EXPECT_TRUE(rig.dialogs().messages().empty());
    EXPECT_EQ(rig.sim.eeprom(kComparator2.limits, 8), Floats(0.2f, 0.8f));

    for (const Comparator* c : {&kComparator1, &kComparator2}) {
        read(*c);
        EXPECT_EQ(rig.wire(), std::vector<Wire>{Read(1084, 1)});
        EXPECT_EQ(rig.dialogs().messages(), Messages{kNoOutputs});
        EXPECT_EQ(shownEdits(*c), (std::vector<std::string>{"", "", "", ""}));
        EXPECT_EQ(rig.progress, (std::vector<int>{0, 25}));
    }
}

// Without switching outputs comparator 2's save also withdraws its tick.
TEST_F(LimitComparators, NoSwitchingOutputs) {
    rig.sim.setEeprom(1084, {0, 0});
    for (const Comparator* c : {&kComparator1, &kComparator2}) {
        enter(*c, "0.2", "0.8", "1", "2");
        enable(*c)->setChecked(true);
    }
    save(kComparator1);
    EXPECT_EQ(rig.dialogs().messages(), Messages{kNoOutputs});
    EXPECT_TRUE(enable(kComparator1)->isChecked());
    save(kComparator2);
    EXPECT_EQ(rig.dialogs().messages(), Messages{"Připojený převodník neobsahuje spínací výstup 2"});
    EXPECT_EQ(rig.wire(), std::vector<Wire>{Read(1084, 2)});
    EXPECT_FALSE(enable(kComparator2)->isChecked());
}

// A comparator button pressed while the note's read waits for its reply: the
// link could take none of its exchanges, so it starts none and leaves the
// progress bar and the edits alone.
TEST_F(LimitComparators, StartsNothingWhileAnotherSequenceWaits) {
    enter(kComparator1, "0.2", "0.8", "1", "2");
    enable(kComparator1)->setChecked(true);
    rig.clearRecords();
    rig.whileWaitingFor(0, [this] {
        w.Ulozkomp1Click();
        w.Preckomp1Click();
    });
    w.Prec_PoznClick();
    ProcessEvents();
    rig.onSend = nullptr;
    EXPECT_EQ(rig.wire(), (std::vector<Wire>{Read(512, 15), Read(527, 15), Read(542, 15), Read(557, 15)}));
    EXPECT_TRUE(rig.dialogs().events().empty());
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_EQ(shownEdits(kComparator1), (std::vector<std::string>{"0.2", "0.8", "1", "2"}));
    EXPECT_TRUE(enabled("Ulozkomp1"));
    EXPECT_TRUE(enabled("Preckomp1"));
}

}  // namespace
}  // namespace kr3::test
