// The link through the real QSerialPort driver, on the pseudo-terminal of the
// simulated transducer.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <string>
#include <vector>

#include "support/link_on_simulator.h"

namespace kr3::test {
namespace {

using sim::Fault;

const std::string kNoReply = link::kNoReplyText;

class LinkEndToEnd : public ::testing::Test {
protected:
    LinkOnSimulator rig;
    link::TransducerLink& link = rig.link;

    void SetUp() override { rig.sim.setEeprom(262, {0x04, 0x02}); }
    void ReadFirmware() { link.ReadKonst(262, 2); }
    size_t sends() const { return rig.sim.exchanges().size(); }
};

TEST_F(LinkEndToEnd, ReadAccepted) {
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(link.RxData[3], 0x04);
    EXPECT_EQ(link.RxData[4], 0x02);
    const auto exchanges = rig.sim.exchanges();
    ASSERT_EQ(exchanges.size(), 1U);
    EXPECT_EQ(exchanges[0].name, "ReadEEPROM");
    EXPECT_EQ(exchanges[0].address, 262U);
    EXPECT_EQ(exchanges[0].length, 2);
    EXPECT_TRUE(exchanges[0].valid);  // check byte, zero byte and CRC
    EXPECT_EQ(exchanges[0].request.size(), 17U);
    EXPECT_TRUE(rig.dialogs.messages().empty());
    EXPECT_EQ(rig.settings.value("ComPort"), "Com1");
    EXPECT_FALSE(rig.port.isOpen());
    EXPECT_EQ(link.PortOpen, 0);
    EXPECT_EQ(rig.ui.transferPositions.back(), 100);
}

TEST_F(LinkEndToEnd, WriteThenReadBack) {
    for (int i = 1; i <= 20; ++i) link.TxData[static_cast<size_t>(i)] = static_cast<uint8_t>(0x40 + i);
    link.PrepareCommand("WriteEEPROM", 608, 20);
    link.SendCommand();
    ASSERT_EQ(link.LinkError, 0);
    std::vector<uint8_t> expected;
    for (int i = 1; i <= 20; ++i) expected.push_back(static_cast<uint8_t>(0x40 + i));
    EXPECT_EQ(rig.sim.eeprom(608, 20), expected);
    link.ReadKonst(608, 16);
    ASSERT_EQ(link.LinkError, 0);
    EXPECT_EQ(std::vector<uint8_t>(link.RxData.begin() + 3, link.RxData.begin() + 19),
              std::vector<uint8_t>(expected.begin(), expected.begin() + 16));
}

TEST_F(LinkEndToEnd, StopAndContinue) {
    link.PrepareCommand("Stop", 0, 0);
    link.SendCommand();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_TRUE(rig.sim.stopped());
    link.PrepareCommand("Continue", 0, 0);
    link.SendCommand();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_FALSE(rig.sim.stopped());
}

struct FaultCase {
    const char* label;
    Fault fault;          // applied to the first request
    size_t sends;         // requests the simulator saw
    uint8_t linkError;
    std::vector<std::string> messages;
};

class LinkEndToEndFaults : public LinkEndToEnd, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LinkEndToEndFaults, Outcome) {
    const FaultCase& c = GetParam();
    rig.sim.injectFault(0, c.fault);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, c.linkError);
    EXPECT_EQ(sends(), c.sends);
    EXPECT_EQ(rig.dialogs.messages(), c.messages);
    if (c.linkError == 0) {
        EXPECT_EQ(link.RxData[3], 0x04);
        EXPECT_EQ(link.RxData[4], 0x02);
    }
    EXPECT_FALSE(rig.port.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LinkEndToEndFaults,
    ::testing::Values(
        // A check byte that does not match: one send, and the operator is told.
        FaultCase{"wrong_check_byte", Fault::WrongCheckByte, 1, 1, {link::kRejectedReplyText}},
        FaultCase{"split_into_single_bytes", Fault::SplitBytes, 1, 0, {}},
        // A reply from another address is waited out; the next attempt is answered.
        FaultCase{"foreign_address_then_good", Fault::ForeignAddress, 2, 0, {}},
        FaultCase{"wrong_delimiter_then_good", Fault::WrongDelimiter, 2, 0, {}},
        FaultCase{"garbage_before_then_good", Fault::GarbageBefore, 2, 0, {}},
        FaultCase{"one_reply_missing", Fault::NoReply, 2, 0, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LinkEndToEnd, NoReplyThreeSendsOneMessage) {
    rig.sim.injectFaultWhen([](const sim::Exchange&) { return true; }, Fault::NoReply, 3);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(sends(), 3U);
    EXPECT_EQ(rig.dialogs.messages(), std::vector<std::string>{kNoReply});
    EXPECT_FALSE(rig.port.isOpen());

    // The port is usable again at once.
    rig.dialogs.clear();
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_TRUE(rig.dialogs.messages().empty());
}

TEST_F(LinkEndToEnd, ManyExchangesInARow) {
    for (int i = 0; i < 10; ++i) {
        ReadFirmware();
        ASSERT_EQ(link.LinkError, 0) << "exchange " << i;
    }
    EXPECT_EQ(sends(), 10U);
}

TEST_F(LinkEndToEnd, PortHeldByAnotherProgramCannotBeOpened) {
    platform::MemorySettingsStore otherSettings;
    otherSettings.setValue("Ports/Com1", rig.sim.devicePath());
    platform::QtSerialPort holder(otherSettings);
    holder.open(1);
    ASSERT_TRUE(holder.isOpen());
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(rig.dialogs.messages(), std::vector<std::string>{"Není možno inicializovat COM1"});
    EXPECT_EQ(sends(), 0U);
    holder.close();
    rig.dialogs.clear();
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
}

TEST_F(LinkEndToEnd, MissingDeviceCannotBeOpened) {
    rig.settings.setValue("Ports/Com2", "/dev/kr3-no-such-device");
    rig.ui.portIndex = 1;
    link.SetComClick();
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(rig.dialogs.messages(), std::vector<std::string>{"Není možno inicializovat COM2"});
    EXPECT_FALSE(rig.settings.value("ComPort").has_value());
}

// Replies that come only after the link gave up wait in the device's input
// queue while the port is closed; the next opening must empty it, or the next
// exchange would take an old reply for its own.
TEST(LinkEndToEndLate, RepliesArrivingAfterTheExchangeAreNotTakenByTheNext) {
    sim::Options options;
    options.delayPastTimeoutMs = 900;  // well after the three attempts of the fast timings
    LinkOnSimulator rig(FastLinkTimings(), options);
    rig.sim.setEeprom(262, {0x04, 0x02});
    rig.sim.injectFault(0, Fault::DelayPastTimeout);  // the others queue up behind it
    rig.link.ReadKonst(262, 2);
    ASSERT_EQ(rig.link.LinkError, 1);
    ASSERT_EQ(rig.sim.exchanges().size(), 3U);
    EXPECT_FALSE(rig.port.isOpen());

    // Let the three late replies reach the closed port, then change the answer.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 800) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    rig.sim.setEeprom(262, {0x09, 0x09});
    rig.dialogs.clear();

    rig.link.ReadKonst(262, 2);
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.link.RxData[3], 0x09);
    EXPECT_EQ(rig.link.RxData[4], 0x09);
    EXPECT_EQ(rig.sim.exchanges().size(), 4U);
    EXPECT_TRUE(rig.dialogs.messages().empty());
}

TEST(LinkEndToEndPaced, ReadsAndWritesAt2400Baud) {
    sim::Options options;
    options.pace = true;
    link::LinkTimings timings;  // the program's own time-out and pauses
    LinkOnSimulator rig(timings, options);
    rig.sim.setEeprom(262, {0x0D, 0xFB});
    rig.link.ReadKonst(262, 2);
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.link.RxData[3], 0x0D);
    for (int i = 1; i <= 20; ++i) rig.link.TxData[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    rig.link.PrepareCommand("WriteEEPROM", 608, 20);
    rig.link.SendCommand();
    EXPECT_EQ(rig.link.LinkError, 0);
    EXPECT_EQ(rig.sim.eeprom(608, 1), std::vector<uint8_t>{1});
    EXPECT_TRUE(rig.dialogs.messages().empty());
}

}  // namespace
}  // namespace kr3::test
