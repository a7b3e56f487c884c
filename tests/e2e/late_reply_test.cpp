// One reply that comes after the link's time-out, on a line paced like a real
// 2400 Bd one and with the link's own timings: the request is sent again, and
// then two replies to it are on their way. Neither may be taken for the reply
// of a later exchange, or a read shows another block's bytes and a write
// stores them in the transducer. Each case runs its sequence once without the
// fault and once with it: the fields and the whole EEPROM must come out the
// same, without a word to the operator.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cctype>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "configuration_console/main_window.h"
#include "e2e/console_on_simulator.h"

namespace kr3::test {
namespace {

enum class Sequence { Read, Write };

struct LateCase {
    const char* place;
    Sequence sequence;
    const char* command;
    uint32_t address;  // the request whose first reply comes late
    int lateByMs;      // after the request was on the line
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.place << ", " << c.lateByMs << " ms late"; }

struct Outcome {
    std::vector<std::string> fields;
    std::vector<uint8_t> eepromBefore;  // as the sequence found it
    std::vector<uint8_t> eeprom;
    std::vector<std::string> messages;
    bool stopped = false;
};

std::vector<std::string> Fields(console::TForm1& w) {
    return {w.Konf.Pocatek->text().toStdString(),         w.Konf.Konec->text().toStdString(),
            w.Konf.Linearizace->currentText().toStdString(), w.Konf.ChybProud->currentText().toStdString(),
            w.Konf.Tlumeni->text().toStdString(),         w.Konf.EditUzPozn->text().toStdString()};
}

// The thermocouple transducer of the demo, with a note whose pieces differ.
void LoadTransducer(ConsoleOnSimulator& rig) {
    std::string error;
    ASSERT_TRUE(rig.sim.loadImageFile(SimulatorImagePath("demo_image_thermocouple.txt"), &error)) << error;
    rig.setNote("bar 0 … 500 °C, kotel 2, vstup A, měřeno 12/2026");
}

// Runs the case's sequence on `rig`; `late` injects the fault right before it.
Outcome RunSequence(ConsoleOnSimulator& rig, const LateCase& c, bool late) {
    console::TForm1& w = rig.form();
    rig.fixture->showMainWindow();
    LoadTransducer(rig);
    const auto injectLate = [&] {
        if (!late) return;
        rig.sim.injectFaultWhen(
            [c](const sim::Exchange& e) { return e.name == c.command && e.address == c.address; },
            sim::Fault::DelayPastTimeout, 1);
    };
    if (c.sequence == Sequence::Read) injectLate();
    std::vector<uint8_t> before = rig.sim.eeprom(0, sim::TransducerSimulator::kEepromSize);
    rig.clearRecords();
    w.Konf.Precist->click();
    ProcessEvents();
    if (c.sequence == Sequence::Write) {
        EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{}) << "the read before the write";
        w.Konf.Konec->setText(QStringLiteral("500"));
        w.KonecExit();
        injectLate();
        before = rig.sim.eeprom(0, sim::TransducerSimulator::kEepromSize);
        rig.clearRecords();
        w.Konf.Poslat->click();
        ProcessEvents();
    }
    return {Fields(w), before, rig.sim.eeprom(0, sim::TransducerSimulator::kEepromSize), rig.dialogs().messages(),
            rig.sim.stopped()};
}

class LateReply : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateReply, IsNeverTakenForALaterExchange) {
    const LateCase& c = GetParam();
    Outcome expected;
    {
        ConsoleOnSimulator rig;
        expected = RunSequence(rig, c, false);
        ASSERT_EQ(expected.messages, std::vector<std::string>{});
    }

    sim::Options paced;
    paced.pace = true;
    paced.delayPastTimeoutMs = c.lateByMs;
    ConsoleOnSimulator rig(link::LinkTimings{}, paced, /*realTimeOut=*/true);
    const Outcome outcome = RunSequence(rig, c, true);

    // The fault did happen: the request went out again.
    int sends = 0;
    for (const sim::Exchange& e : rig.sim.exchanges())
        if (e.name == c.command && e.address == c.address) ++sends;
    EXPECT_GE(sends, 2);
    EXPECT_TRUE(rig.allRequestsValid());

    if (outcome.messages.empty()) {
        EXPECT_EQ(outcome.fields, expected.fields);
        EXPECT_TRUE(outcome.eeprom == expected.eeprom) << "the EEPROM differs from the sequence without the fault";
        EXPECT_FALSE(outcome.stopped);
        return;
    }
    // A late reply that completes in the very pass in which its attempt times
    // out counts as too late, and the link may give up with its message. Then
    // nothing may have been shifted: each field shows what the transducer
    // holds or nothing, and each EEPROM byte is as it was or as written.
    std::cout << "the link gave up with its message\n";
    EXPECT_EQ(outcome.messages, std::vector<std::string>{link::kNoReplyText});
    ASSERT_EQ(outcome.fields.size(), expected.fields.size());
    for (std::size_t i = 0; i < outcome.fields.size(); ++i)
        EXPECT_TRUE(outcome.fields[i].empty() || outcome.fields[i] == expected.fields[i])
            << "field " << i << ": " << outcome.fields[i];
    for (std::size_t a = 0; a < outcome.eeprom.size(); ++a)
        ASSERT_TRUE(outcome.eeprom[a] == outcome.eepromBefore[a] || outcome.eeprom[a] == expected.eeprom[a])
            << "EEPROM " << a;
}

// Just over the time-out, and by 1.5 and 2 times it. Each place is followed by
// a request of the same command and length, which only the timing tells apart.
std::vector<LateCase> Cases() {
    const LateCase places[] = {
        {"read, range block 400/4", Sequence::Read, "ReadEEPROM", 400, 0},
        {"read, note piece 512/15", Sequence::Read, "ReadEEPROM", 512, 0},
        {"write, Stop", Sequence::Write, "Stop", 0, 0},
        {"write, default image block 0/12", Sequence::Write, "WriteEEPROM", 0, 0},
    };
    std::vector<LateCase> cases;
    for (const LateCase& place : places) {
        for (const int lateBy : {1050, 1500, 2000}) {
            LateCase c = place;
            c.lateByMs = lateBy;
            cases.push_back(c);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Places, LateReply, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name = std::string(info.param.place) + "_" + std::to_string(info.param.lateByMs);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
}  // namespace kr3::test
