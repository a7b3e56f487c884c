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
    rig.clearRecords();
    w.Konf.Precist->click();
    ProcessEvents();
    if (c.sequence == Sequence::Write) {
        EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{}) << "the read before the write";
        w.Konf.Konec->setText(QStringLiteral("500"));
        w.KonecExit();
        injectLate();
        rig.clearRecords();
        w.Konf.Poslat->click();
        ProcessEvents();
    }
    return {Fields(w), rig.sim.eeprom(0, sim::TransducerSimulator::kEepromSize), rig.dialogs().messages(),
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

    // The fault did happen: the request went out again (a third time when
    // the late reply straddled the second send and spoiled its attempt).
    int sends = 0;
    for (const sim::Exchange& e : rig.sim.exchanges())
        if (e.name == c.command && e.address == c.address) ++sends;
    EXPECT_GE(sends, 2);

    EXPECT_EQ(outcome.messages, std::vector<std::string>{});
    EXPECT_EQ(outcome.fields, expected.fields);
    EXPECT_TRUE(outcome.eeprom == expected.eeprom) << "the EEPROM differs from the write without the fault";
    EXPECT_FALSE(outcome.stopped);
    EXPECT_TRUE(rig.allRequestsValid());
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
