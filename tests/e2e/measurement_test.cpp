// Measuring the input and the two-point calibration on the simulated
// transducer: each measure button reads RAM 1..20 once and shows the real at
// RAM 13..16 in its own field; the calibration turns two such measurements into
// the range in volts that the configuration write gets.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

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
const Wire kMeasurementRead{"ReadRAM", 1, 20};

class Measurement : public ::testing::Test {
protected:
    ConsoleOnSimulator rig;
    TForm1& w = rig.form();

    void SetUp() override {
        // The rest of the block holds something else, so that only RAM 13..16 can give the value.
        std::vector<uint8_t> block(20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0x41 + i);
        rig.sim.setRam(1, block);
    }
    void TearDown() override { platform::ResetDecimalSeparator(); }

    void setMeasuredInput(float volts) {
        const auto bytes = sim::EncodeDeviceFloat(volts);
        rig.sim.setRam(13, {bytes.begin(), bytes.end()});
    }
    void press(QPushButton* button) {
        rig.clearRecords();
        button->click();
        ProcessEvents();
    }
};

// A measure button and the field it fills, by their object names: the two
// live on different tabs.
struct MeasureButton {
    const char* name;
    const char* button;
    const char* field;
};
void PrintTo(const MeasureButton& b, std::ostream* os) { *os << b.name; }
bool IsMainMeasure(const MeasureButton& b) { return std::string(b.button) == "ButMeas"; }

class MeasureInto : public Measurement, public ::testing::WithParamInterface<MeasureButton> {
protected:
    QPushButton* button() { return buttonOf(GetParam()); }
    QLineEdit* field() { return fieldOf(GetParam()); }
    QPushButton* buttonOf(const MeasureButton& b) { return w.findChild<QPushButton*>(QString::fromLatin1(b.button)); }
    QLineEdit* fieldOf(const MeasureButton& b) { return w.findChild<QLineEdit*>(QString::fromLatin1(b.field)); }
};

TEST_P(MeasureInto, ThreeDecimalsWithADotInEveryLocale) {
    struct Row {
        float volts;
        const char* shown;
    };
    for (const char separator : {'.', ','}) {
        platform::SetDecimalSeparator(separator);
        for (const Row row : {Row{0.171f, "0.171"}, Row{-0.01f, "-0.010"}}) {
            setMeasuredInput(row.volts);
            press(button());
            EXPECT_EQ(rig.wire(), std::vector<Wire>{kMeasurementRead});
            EXPECT_TRUE(rig.allRequestsValid());
            EXPECT_EQ(field()->text().toStdString(), row.shown) << "in '" << separator << "'";
            EXPECT_TRUE(rig.dialogs().messages().empty());
        }
    }
}

// The link reports the missing reply; the field keeps what it showed.
TEST_P(MeasureInto, FailedMeasurementLeavesTheField) {
    field()->setText(QStringLiteral("0.123"));
    rig.dropRepliesTo(kMeasurementRead.address);
    press(button());
    EXPECT_EQ(rig.wire(), (std::vector<Wire>{kMeasurementRead, kMeasurementRead, kMeasurementRead}));
    EXPECT_EQ(field()->text(), QStringLiteral("0.123"));
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{link::kNoReplyText});
}

// While the measurement waits for its reply the buttons stay enabled, and a
// second press, of the same button or another, is refused by the link: no
// second exchange, and the first one's value arrives in its own field only.
TEST_P(MeasureInto, SecondPressWhileWaitingIsRefused) {
    for (const MeasureButton& second :
         {MeasureButton{"same", GetParam().button, GetParam().field},
          MeasureButton{"other", IsMainMeasure(GetParam()) ? "ButMeasLowCal" : "ButMeas",
                        IsMainMeasure(GetParam()) ? "EdMeasLowVal" : "ZoZmHodn"}}) {
        SCOPED_TRACE(second.name);
        QLineEdit* otherField = fieldOf(second);
        if (otherField != field()) otherField->setText(QStringLiteral("keep"));
        field()->setText(QStringLiteral("before"));
        setMeasuredInput(0.171f);
        bool enabledWhileWaiting = false;
        bool linkBusy = false;
        rig.whileWaitingFor(0, [&] {
            linkBusy = rig.link().exchangeInProgress();
            enabledWhileWaiting = buttonOf(second)->isEnabled();
            buttonOf(second)->click();
        });
        press(button());
        rig.onSend = nullptr;
        EXPECT_TRUE(linkBusy);
        EXPECT_TRUE(enabledWhileWaiting);
        EXPECT_EQ(rig.wire(), std::vector<Wire>{kMeasurementRead});
        EXPECT_EQ(field()->text(), QStringLiteral("0.171"));
        if (otherField != field()) {
            EXPECT_EQ(otherField->text(), QStringLiteral("keep"));
        }
        EXPECT_TRUE(rig.dialogs().messages().empty());
        EXPECT_EQ(rig.link().LinkError, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MeasureInto,
    ::testing::Values(MeasureButton{"ButMeas", "ButMeas", "ZoZmHodn"},
                      MeasureButton{"ButMeasLowCal", "ButMeasLowCal", "EdMeasLowVal"},
                      MeasureButton{"ButMeasHighCal", "ButMeasHighCal", "EdMeasHighVal"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Calibration ---

// The exchanges of a complete write without linearization data.
std::vector<Wire> UnlinearizedWrite() {
    return {Read(268, 2),   Read(262, 2),   {"Stop", 0, 0},  Read(36, 16),   Write(52, 16), Write(363, 4),
            Write(68, 4),   Write(0, 12),   Write(12, 12),   Write(24, 4),   Write(28, 8),  Write(96, 4),
            Write(100, 12), Write(112, 4),  Write(448, 8),   Write(606, 1),  Write(113, 1), Write(32, 4),
            Write(400, 4),  Write(339, 13), Write(416, 8),   Write(354, 13), Write(424, 4), {"Reset", 0, 0},
            {"Continue", 0, 0}};
}

std::vector<uint8_t> Real(float value) {
    const auto bytes = sim::EncodeDeviceFloat(value);
    return {bytes.begin(), bytes.end()};
}
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Calibration : public Measurement {
protected:
    void SetUp() override {
        Measurement::SetUp();
        // A KR3 with its output calibrated (F1 1000, F2 17000 at 4 and 20 mA).
        rig.sim.setEeprom(262, {0x0C, 0x07});
        rig.sim.setEeprom(268, {0x0D, 0xFB});
        for (const auto& [address, value] : {std::pair{36, 1000.0f}, {40, 17000.0f}, {44, 4.0f}, {48, 20.0f}})
            rig.setFloat(static_cast<uint16_t>(address), value);
    }
    bool confirmationAsked() {
        for (const auto& event : rig.dialogs().events())
            if (event.kind == platform::ScriptedDialogs::Kind::Confirmation) return true;
        return false;
    }

    // The operator's steps with the tab's defaults: both buffers measured,
    // the range converted.
    void measureBothBuffersAndConvert() {
        w.PageControl1->setCurrentWidget(w.TabSheet2);
        // Filled as after a read, so that the write has everything it checks.
        w.Konf.Tlumeni->setText(QStringLiteral("1"));
        w.Konf.ChybProud->setEditText(QStringLiteral("nadproud"));
        setMeasuredInput(0.171f);
        press(w.Kal.ButMeasLowCal);
        setMeasuredInput(-0.01f);
        press(w.Kal.ButMeasHighCal);
        press(w.Kal.ButAcount);
    }
    bool anythingWritten() const {
        for (const Wire& wire : rig.wire())
            if (wire.command == "WriteEEPROM") return true;
        return false;
    }
};

TEST_F(Calibration, TwoBuffersGiveTheFallingRange) {
    measureBothBuffersAndConvert();
    EXPECT_EQ(w.Kal.EdMeasLowVal->text(), QStringLiteral("0.171"));
    EXPECT_EQ(w.Kal.EdMeasHighVal->text(), QStringLiteral("-0.010"));
    EXPECT_EQ(w.Kal.EdLowLimV->text(), QStringLiteral("0.414"));
    EXPECT_EQ(w.Kal.EdHighLimV->text(), QStringLiteral("-0.434"));
    EXPECT_TRUE(rig.wire().empty());
    EXPECT_TRUE(rig.dialogs().messages().empty());
}

// "Uložit do převodníku" writes the falling range in volts, unlinearized,
// through the whole configuration write.
TEST_F(Calibration, WriteStoresTheFallingRange) {
    measureBothBuffersAndConvert();
    rig.dialogs().answerConfirm(true);
    press(w.Kal.Button1);
    EXPECT_TRUE(confirmationAsked());
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(rig.wire(), UnlinearizedWrite());
    EXPECT_TRUE(rig.allRequestsValid());
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 4, 9, 26, 65, 83, 87, 91, 96, 100}));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
    EXPECT_EQ(w.Konf.Pocatek->text(), QStringLiteral("0.414"));
    EXPECT_EQ(w.Konf.Konec->text(), QStringLiteral("-0.434"));
    EXPECT_EQ(w.Konf.Linearizace->currentText(), QStringLiteral("nelinearizováno"));
    EXPECT_TRUE(w.Konf.Poslat->isEnabled());

    // The range as stored and as typed, end first; a 0.434 V input needs the 0.5 V range (52).
    const std::vector<uint8_t> range = std::vector<uint8_t>{0x3A} + Real(-0.434f) + Real(0.414f);
    EXPECT_EQ(rig.sim.eeprom(339, 9), range);
    EXPECT_EQ(rig.sim.eeprom(354, 9), range);
    EXPECT_EQ(rig.sim.eeprom(400, 4), (std::vector<uint8_t>{0x11, 0x01, 52, 0x02}));
    EXPECT_EQ(rig.sim.eeprom(425, 3), (std::vector<uint8_t>{16, 16, 0}));
    EXPECT_EQ(rig.sim.eeprom(606, 1), std::vector<uint8_t>{0});
    EXPECT_EQ(rig.sim.eeprom(60, 8), Real(0.414f) + Real(-0.434f));
}

// Declined: the range stays in "Konfigurace", which stays in front, and
// nothing reaches the transducer's EEPROM.
TEST_F(Calibration, DeclinedWriteKeepsTheRangeOnConfiguration) {
    measureBothBuffersAndConvert();
    rig.dialogs().answerConfirm(false);
    press(w.Kal.Button1);
    EXPECT_TRUE(confirmationAsked());
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(rig.wire(), (std::vector<Wire>{Read(268, 2), Read(262, 2)}));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
    EXPECT_EQ(w.Konf.Pocatek->text(), QStringLiteral("0.414"));
    EXPECT_EQ(w.Konf.Konec->text(), QStringLiteral("-0.434"));
    EXPECT_EQ(w.Konf.Linearizace->currentText(), QStringLiteral("nelinearizováno"));
    EXPECT_FALSE(anythingWritten());
}

}  // namespace
}  // namespace kr3::test
