// The user note's buttons on the simulated transducer: "Uložit" writes the field
// in three pieces of 20 bytes, "Přečíst" reads it back in four of 15.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <ostream>
#include <string>
#include <vector>

#include "configuration_console/main_window.h"
#include "e2e/console_on_simulator.h"

namespace kr3::test {
namespace {

const std::string kNoReply = link::kNoReplyText;
const std::vector<Wire> kWritePieces{Write(512, 20), Write(532, 20), Write(552, 20)};
const std::vector<Wire> kReadPieces{Read(512, 15), Read(527, 15), Read(542, 15), Read(557, 15)};

std::vector<uint8_t> Bytes(const std::string& raw) { return {raw.begin(), raw.end()}; }
std::vector<uint8_t> Blanks(size_t n) { return std::vector<uint8_t>(n, ' '); }
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

class UserNote : public ::testing::Test {
protected:
    ConsoleOnSimulator rig;
    console::TForm1& w = rig.form();
    // Whether Uloz_Pozn and Prec_Pozn were enabled at each send.
    std::vector<std::vector<bool>> buttonsAtSends;

    void SetUp() override {
        rig.fixture->showMainWindow();  // as on a desktop: the window shows and paints
        rig.sim.setEeprom(512, std::vector<uint8_t>(60, '#'));
    }

    void Press(QPushButton* button) {
        rig.clearRecords();
        buttonsAtSends.clear();
        rig.onSend = [this](int) { buttonsAtSends.push_back({w.Konf.Uloz_Pozn->isEnabled(), w.Konf.Prec_Pozn->isEnabled()}); };
        button->click();
        ProcessEvents();
    }
    std::string field() const { return w.Konf.EditUzPozn->text().toStdString(); }
    // What the simulator received in the pieces of the last write, joined.
    std::vector<uint8_t> writtenData() const {
        std::vector<uint8_t> data;
        for (const sim::Exchange& e : rig.sim.exchanges())
            if (e.name == "WriteEEPROM") data.insert(data.end(), e.data.begin(), e.data.end());
        return data;
    }
};

struct NoteCase {
    const char* label;
    std::string field;
    std::vector<uint8_t> bytes;  // the note area afterwards
    std::string readBack;
};
void PrintTo(const NoteCase& row, std::ostream* os) { *os << row.label; }

class UserNoteRoundTrip : public UserNote, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(UserNoteRoundTrip, WriteThenRead) {
    const NoteCase& row = GetParam();
    w.Konf.EditUzPozn->setText(QString::fromStdString(row.field));
    Press(w.Konf.Uloz_Pozn);
    EXPECT_EQ(rig.wire(), kWritePieces);
    EXPECT_TRUE(rig.allRequestsValid());
    EXPECT_EQ(writtenData(), row.bytes);
    EXPECT_EQ(rig.sim.eeprom(512, 60), row.bytes);
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 33, 67, 100}));
    EXPECT_EQ(w.Note.NoteProgressShown, 1);
    for (const auto& at : buttonsAtSends) EXPECT_EQ(at, (std::vector<bool>{false, true}));
    EXPECT_TRUE(w.Konf.Uloz_Pozn->isEnabled());

    w.Konf.EditUzPozn->setText(QStringLiteral("nic"));
    Press(w.Konf.Prec_Pozn);
    EXPECT_EQ(rig.wire(), kReadPieces);
    EXPECT_EQ(field(), row.readBack);
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 25, 50, 75, 100}));
    for (const auto& at : buttonsAtSends) EXPECT_EQ(at, (std::vector<bool>{true, false}));
    EXPECT_TRUE(w.Konf.Prec_Pozn->isEnabled());
    EXPECT_TRUE(rig.dialogs().messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Notes, UserNoteRoundTrip,
    ::testing::Values(NoteCase{"EmptyField", "", Blanks(60), ""},
                      NoteCase{"Czech", "Měření č. 3", Bytes("M\xEC\xF8\x65n\xED \xE8. 3") + Blanks(49), "Měření č. 3"},
                      // Pasted text may carry accents as separate combining marks; each
                      // letter still has its one code.
                      NoteCase{"CombiningAccents", "Me\xCC\x8Cr\xCC\x8C" "eni\xCC\x81", Bytes("M\xEC\xF8\x65n\xED") + Blanks(54),
                               "Měření"},
                      NoteCase{"LeadingBlanksStayTrailingGo", "   u čerpadla   ", Bytes("   u \xE8\x65rpadla") + Blanks(47),
                               "   u čerpadla"},
                      NoteCase{"SixtyCharacters", Repeated("Žluťoučký ", 6), Bytes(Repeated("\x8Elu\x9Dou\xE8k\xFD ", 6)),
                               Repeated("Žluťoučký ", 6).substr(0, Repeated("Žluťoučký ", 6).size() - 1)}),
    [](const auto& info) { return std::string(info.param.label); });

struct StoredCase {
    const char* label;
    std::vector<uint8_t> bytes;
    std::string shown;
};
void PrintTo(const StoredCase& row, std::ostream* os) { *os << row.label; }

class UserNoteStored : public UserNote, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(UserNoteStored, ReadAsTheFieldShowsIt) {
    rig.sim.setEeprom(512, GetParam().bytes);
    Press(w.Konf.Prec_Pozn);
    EXPECT_EQ(rig.wire(), kReadPieces);
    EXPECT_EQ(field(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, UserNoteStored,
    ::testing::Values(StoredCase{"AllFF", std::vector<uint8_t>(60, 0xFF), Repeated("˙", 60)},
                      StoredCase{"AllZero", std::vector<uint8_t>(60, 0x00), ""},
                      StoredCase{"ControlCodesAtTheEnd", Bytes("A1") + std::vector<uint8_t>(58, 0x0D), "A1"}),
    [](const auto& info) { return std::string(info.param.label); });

// The second piece never reaches the transducer intact (each of its three
// attempts is damaged on the line): the first 20 bytes are new, the other 40
// as they were; the bar stays at 33.
TEST_F(UserNote, FailureOnTheSecondWritePiece) {
    rig.port->damageSend = [](int send) { return send >= 1; };  // the first send of this test is piece 1
    w.Konf.EditUzPozn->setText(QStringLiteral("Nová poznámka, která je dost dlouhá na tři kusy."));
    Press(w.Konf.Uloz_Pozn);
    const std::vector<sim::Exchange> exchanges = rig.sim.exchanges();
    ASSERT_EQ(exchanges.size(), 4U);
    EXPECT_TRUE(exchanges[0].valid);
    for (size_t i = 1; i < exchanges.size(); ++i) EXPECT_FALSE(exchanges[i].valid) << i;
    EXPECT_EQ(Wire({exchanges[0].name, exchanges[0].address, exchanges[0].length}), Write(512, 20));
    EXPECT_EQ(rig.sim.eeprom(512, 20), Bytes("Nov\xE1 pozn\xE1mka, kter\xE1"));
    EXPECT_EQ(rig.sim.eeprom(532, 40), std::vector<uint8_t>(40, '#'));
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 33}));
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{kNoReply});
    EXPECT_TRUE(w.Konf.Uloz_Pozn->isEnabled());
}

// The second piece's reply fails its check byte: not asked for again, the
// third piece is not sent, and the operator learns why the write stopped.
TEST_F(UserNote, ARejectedReplyStopsTheWriteWithAMessage) {
    rig.sim.injectFaultWhen([](const sim::Exchange& e) { return e.address == 532; }, sim::Fault::WrongCheckByte);
    w.Konf.EditUzPozn->setText(QStringLiteral("Nová poznámka, která je dost dlouhá na tři kusy."));
    Press(w.Konf.Uloz_Pozn);
    EXPECT_EQ(rig.wire(), (std::vector<Wire>{Write(512, 20), Write(532, 20)}));
    EXPECT_EQ(rig.sim.eeprom(552, 20), std::vector<uint8_t>(20, '#'));
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 33}));
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{link::kRejectedReplyText});
    EXPECT_TRUE(w.Konf.Uloz_Pozn->isEnabled());
}

TEST_F(UserNote, FailureOnTheThirdReadPieceKeepsTheField) {
    rig.dropRepliesTo(542);
    w.Konf.EditUzPozn->setText(QStringLiteral("beze změny"));
    Press(w.Konf.Prec_Pozn);
    EXPECT_EQ(rig.wire(), (std::vector<Wire>{Read(512, 15), Read(527, 15), Read(542, 15), Read(542, 15),
                                             Read(542, 15)}));
    EXPECT_EQ(field(), "beze změny");
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 25, 50}));
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{kNoReply});
    EXPECT_TRUE(w.Konf.Prec_Pozn->isEnabled());
}

// A character without a Windows-1250 code is refused before anything is sent:
// the transducer keeps its note and the operator is told which character.
TEST_F(UserNote, ACharacterWithoutAWindows1250CodeIsRefused) {
    w.Konf.EditUzPozn->setText(QStringLiteral("Sonda Ø 6 mm"));
    Press(w.Konf.Uloz_Pozn);
    EXPECT_TRUE(rig.wire().empty());
    EXPECT_EQ(rig.sim.eeprom(512, 60), std::vector<uint8_t>(60, '#'));
    EXPECT_EQ(rig.dialogs().messages(),
              std::vector<std::string>{"Poznámku nelze uložit: znak „Ø“ nemá kód ve Windows-1250, převodník ho "
                                       "neumí uchovat. Nahraďte ho prosím jiným znakem."});
    EXPECT_EQ(rig.link().LinkError, 1);
    EXPECT_EQ(field(), "Sonda Ø 6 mm");
    EXPECT_EQ(rig.progress, (std::vector<int>{0}));
    EXPECT_TRUE(w.Konf.Uloz_Pozn->isEnabled());
}

TEST_F(UserNote, NoTransducer) {
    rig.dropRepliesWhen([](const sim::Exchange&) { return true; });
    w.Konf.EditUzPozn->setText(QStringLiteral("x"));
    Press(w.Konf.Prec_Pozn);
    EXPECT_EQ(rig.wire(), (std::vector<Wire>{Read(512, 15), Read(512, 15), Read(512, 15)}));
    EXPECT_EQ(field(), "x");
    EXPECT_EQ(rig.progress, (std::vector<int>{0}));
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{kNoReply});
    EXPECT_TRUE(w.Konf.Prec_Pozn->isEnabled());
}

}  // namespace
}  // namespace kr3::test
