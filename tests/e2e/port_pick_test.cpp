// A port picked on "Komunikace" while a read or a write runs, with a simulated
// transducer on COM1 and another on COM2: the running sequence finishes on the
// transducer it started with, and the pick takes effect for the next one.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "configuration_console/main_window.h"
#include "e2e/console_on_simulator.h"
#include "platform/settings_store.h"
#include "simulator/sim_image.h"

namespace kr3::test {
namespace {

// What tells the two transducers apart.
struct Contents {
    float rangeEnd;  // °C
    float damping;   // s
    std::string note;
};
const Contents kOnCom1{100, 1, "převodník na COM1"};
const Contents kOnCom2{250, 4, "převodník na COM2"};

// A KR3 with its output calibrated, linearized for a K thermocouple over 0 … rangeEnd °C.
void Load(sim::TransducerSimulator& sim, const Contents& contents) {
    const auto real = [&sim](uint16_t address, float value) {
        const auto bytes = sim::EncodeDeviceFloat(value);
        sim.setEeprom(address, {bytes.begin(), bytes.end()});
    };
    sim.setEeprom(262, {0x0C, 7});
    sim.setEeprom(268, {0x0D, 0xFB});
    real(36, 1000);
    real(40, 17000);
    real(44, 4);
    real(48, 20);
    sim.setEeprom(400, {0x11, 0x01, 0x19, 0x02});
    sim.setEeprom(408, {0xFB, 1, 1, 0x00});
    real(363, contents.damping);
    sim.setEeprom(424, {0xFB, 1, 1, 0x02});
    real(340, contents.rangeEnd);
    real(344, 0);
    real(28, 1);
    std::vector<uint8_t> note = *sim::EncodeText1250(contents.note);
    note.resize(60, ' ');
    sim.setEeprom(512, note);
}

// The fields a read fills from the transducer's contents.
struct Fields {
    std::string pocatek, konec, tlumeni, note;
    bool operator==(const Fields&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Fields& f) {
    return os << "{" << f.pocatek << " | " << f.konec << " | " << f.tlumeni << " | " << f.note << "}";
}
const Fields kCom1Shown{"0", "100", "1.0", kOnCom1.note};
const Fields kCom2Shown{"0", "250", "4.0", kOnCom2.note};

class PortPick : public ::testing::Test {
protected:
    // Declared first: the program, which opens it, goes before it.
    sim::TransducerSimulator com2;
    ConsoleOnSimulator rig;
    console::TForm1& w = rig.form();

    void SetUp() override {
        rig.fixture->showMainWindow();
        Load(rig.sim, kOnCom1);
        Load(com2, kOnCom2);
        rig.fixture->settings.setValue("Ports/Com2", com2.devicePath());
    }

    Fields shown() const {
        return {w.Konf.Pocatek->text().toStdString(), w.Konf.Konec->text().toStdString(),
                w.Konf.Tlumeni->text().toStdString(), w.Konf.EditUzPozn->text().toStdString()};
    }
    std::string comPort() const { return rig.fixture->settings.value(platform::kComPortKey).value_or("(none)"); }

    void press(QPushButton* button) {
        rig.clearRecords();
        com2.clearExchanges();
        button->click();
        ProcessEvents();
    }
    void pressRead() { press(w.Konf.Precist); }
    // COM1's transducer read and its range end changed, ready for a write.
    void readAndChangeTheRange() {
        pressRead();
        ASSERT_EQ(shown(), kCom1Shown);
        w.Konf.Konec->setText(QStringLiteral("500"));
        w.KonecExit();
    }
    // "Uložit vše do převodníku", confirmed.
    void pressWrite() {
        rig.dialogs().answerConfirm(true);
        press(w.Konf.Poslat);
    }

    // What the operator's pick found and left, seen from inside the wait.
    struct Pick {
        bool done = false;
        bool duringAnExchange = false;
        bool shownAtOnce = false;
    };
    // The operator turns to "Komunikace" and picks COM2 while the link waits
    // for the reply to the `send`-th request of the next sequence.
    void pickCom2During(int send, Pick& pick) {
        rig.whileWaitingFor(send, [this, &pick] {
            pick.duringAnExchange = rig.link().exchangeInProgress();
            w.PageControl1->setCurrentWidget(w.TabSheet3);
            w.Kom.SetCom->button(1)->click();
            pick.shownAtOnce = w.Kom.SetCom->itemIndex() == 1 && w.Kom.SetCom->button(1)->isChecked();
            pick.done = true;
        });
    }
};

enum class Sequence { Read, Write, NoteWrite };

constexpr const char* kNewNote = "nová poznámka";

std::vector<Wire> WholeSequence(Sequence sequence) {
    switch (sequence) {
    case Sequence::Write: return WriteSequence(LinData::Table);
    case Sequence::NoteWrite: return {Write(512, 20), Write(532, 20), Write(552, 20)};
    case Sequence::Read: break;
    }
    return ReadSequence();
}

struct PickCase {
    const char* label;
    Sequence sequence;
    int send;  // the request during whose wait the operator picks COM2
};
void PrintTo(const PickCase& row, std::ostream* os) { *os << row.label; }

class PortPickDuringASequence : public PortPick, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PortPickDuringASequence, TakesEffectOnceTheSequenceHasEnded) {
    const PickCase& row = GetParam();
    const std::vector<uint8_t> com2Before = com2.eeprom(0, sim::TransducerSimulator::kEepromSize);
    if (row.sequence == Sequence::Write) readAndChangeTheRange();
    if (HasFatalFailure()) return;
    Pick pick;
    pickCom2During(row.send, pick);
    switch (row.sequence) {
    case Sequence::Write: pressWrite(); break;
    case Sequence::Read: pressRead(); break;
    case Sequence::NoteWrite:
        w.Konf.EditUzPozn->setText(QString::fromUtf8(kNewNote));
        press(w.Konf.Uloz_Pozn);
        break;
    }

    ASSERT_TRUE(pick.done);
    EXPECT_TRUE(pick.duringAnExchange);
    EXPECT_TRUE(pick.shownAtOnce);
    EXPECT_EQ(w.Kom.SetCom->itemIndex(), 1);
    EXPECT_EQ(rig.wire(), WholeSequence(row.sequence)) << "the whole sequence on COM1";
    EXPECT_TRUE(rig.allRequestsValid());
    EXPECT_EQ(WireOf(com2), std::vector<Wire>{}) << "nothing on COM2";
    EXPECT_FALSE(rig.sim.stopped());
    EXPECT_FALSE(com2.stopped());
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(comPort(), "Com1");
    if (row.sequence == Sequence::Write) {
        const std::vector<uint8_t> end = rig.sim.eeprom(340, 4);
        EXPECT_EQ(sim::DecodeDeviceFloat({end[0], end[1], end[2], end[3]}), 500.0f) << "COM1 holds the new range";
    } else if (row.sequence == Sequence::NoteWrite) {
        const std::vector<uint8_t> note = rig.sim.eeprom(512, 6);
        EXPECT_EQ(std::string(note.begin(), note.end()), "nov\xE1 p") << "COM1 holds the new note";
    } else {
        EXPECT_EQ(shown(), kCom1Shown);
    }
    EXPECT_EQ(com2.eeprom(0, sim::TransducerSimulator::kEepromSize), com2Before);

    rig.onSend = nullptr;
    pressRead();
    EXPECT_EQ(WireOf(com2), ReadSequence());
    EXPECT_EQ(rig.wire(), std::vector<Wire>{});
    EXPECT_EQ(shown(), kCom2Shown);
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(comPort(), "Com2");
    EXPECT_EQ(w.Kom.SetCom->itemIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Picks, PortPickDuringASequence,
                         ::testing::Values(PickCase{"WriteDuringStop", Sequence::Write, 2},
                                           PickCase{"WriteDuringTheDefaultImage", Sequence::Write, 10},
                                           PickCase{"WriteDuringTheTable", Sequence::Write, 20},
                                           PickCase{"WriteDuringReset", Sequence::Write, 44},
                                           PickCase{"ReadDuringTheFirmwareRead", Sequence::Read, 0},
                                           PickCase{"ReadDuringTheRangeRead", Sequence::Read, 6},
                                           PickCase{"ReadDuringTheNoteRead", Sequence::Read, 9},
                                           PickCase{"NoteWriteDuringItsSecondPiece", Sequence::NoteWrite, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// COM2 has no device behind it: the write is not cut short by a port it never
// uses; only the next read finds COM2 missing.
TEST_F(PortPick, MissingPortPickedDuringAWriteIsReportedByTheNextRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    rig.fixture->settings.setValue("Ports/Com2", folder.filePath(QStringLiteral("ttyKR3")).toStdString());
    readAndChangeTheRange();
    if (HasFatalFailure()) return;
    Pick pick;
    pickCom2During(10, pick);
    pressWrite();

    ASSERT_TRUE(pick.done);
    EXPECT_TRUE(pick.shownAtOnce);
    EXPECT_EQ(rig.wire(), WriteSequence(LinData::Table));
    EXPECT_FALSE(rig.sim.stopped());
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(comPort(), "Com1");

    rig.onSend = nullptr;
    pressRead();
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{"Není možno inicializovat COM2"});
    EXPECT_EQ(rig.wire(), std::vector<Wire>{});
    EXPECT_EQ(comPort(), "Com1");
    EXPECT_EQ(w.Kom.SetCom->itemIndex(), 1);
    EXPECT_TRUE(w.Konf.Precist->isEnabled());
}

}  // namespace
}  // namespace kr3::test
