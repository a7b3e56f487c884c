// The exchange over a scripted port: attempts, time-outs, pauses, messages,
// flags, Transfer1, the port's state and the "ComPort" value.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <ctime>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "support/scripted_dialogs.h"
#include "platform/settings_store.h"
#include "support/memory_settings_store.h"
#include "support/link_on_simulator.h"
#include "support/scripted_serial_port.h"
#include "transducer_link/transducer_link.h"

namespace kr3::link {
namespace {

using test::Bytes;
using test::GoodReply;
using test::ScriptedSerialPort;
using Delivery = ScriptedSerialPort::Delivery;

const std::string kNoReply = kNoReplyText;
const std::string kCannotSend = kCannotSendText;

struct QtApp {
    QtApp() { test::EnsureQtApplication(); }
};

class Exchange : public ::testing::Test {
protected:
    // A ceiling only: every attempt without an accepted reply is ended by the
    // scripted port once its deliveries are done, so no case waits for the clock.
    static constexpr int kCeilingMs = 60000;

    LinkTimings FastTimings() {
        LinkTimings t;
        t.replyTimeoutMs = kCeilingMs;
        t.pause = [this](int ms) { pauses.push_back(ms); };
        return t;
    }

    QtApp app;
    std::vector<int> pauses;
    ScriptedSerialPort port;
    platform::MemorySettingsStore settings;
    platform::ScriptedDialogs dialogs;
    test::RecordingLinkUi ui;
    TransducerLink link{ui, port, settings, dialogs, FastTimings()};

    void SetUp() override {
        // Only a waiting attempt has its timer running.
        port.timeOut = [this] {
            if (link.Timer2->isActive()) link.Timer2->start(0);
        };
        link.FormCreate();
    }

    void ReadFirmware() { link.ReadKonst(262, 2); }
    int lastTransfer() const { return ui.transferPositions.empty() ? -1 : ui.transferPositions.back(); }
    std::optional<std::string> comPort() const { return settings.value(platform::kComPortKey); }
};

const Bytes kFirmwareReply = GoodReply({0x04, 0x02});
const std::vector<int> kOneAttempt{50, 1};
const std::vector<int> kThreeTimeouts{50, 1, 200, 1, 200, 1, 200};

TEST_F(Exchange, ReplyAcceptedAtFirstAttempt) {
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    ASSERT_EQ(port.sendCount(), 1);
    EXPECT_EQ(port.sent()[0].size(), 17U);  // FrameLength 14 + zero byte + CRC
    EXPECT_EQ(link.RxData[3], 0x04);
    EXPECT_EQ(link.RxData[4], 0x02);
    EXPECT_EQ(link.ReplyComplete, 1);
    EXPECT_EQ(lastTransfer(), 100);
    EXPECT_EQ(ui.transferPositions.front(), 0);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(link.PortOpen, 0);
    EXPECT_EQ(comPort(), "Com1");
    EXPECT_EQ(pauses, kOneAttempt);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(port.calls(), (std::vector<std::string>{"open 1", "dtr", "rts", "send 17", "close"}));
    EXPECT_FALSE(link.exchangeInProgress());
}

// Whole requests as the port receives them, worked out by hand for the
// program's address 80 00 00 00 00: frame, zero byte, CRC low byte, high byte.
TEST_F(Exchange, RequestsOnTheWire) {
    ASSERT_EQ(DeviceAddress, (std::array<uint8_t, 5>{0x80, 0x00, 0x00, 0x00, 0x00}));
    struct Row {
        const char* name;
        int32_t value;
        uint8_t len;
        Bytes wire;
        Bytes data = {};  // TxData[1..len]
    };
    Bytes counting(20);
    std::iota(counting.begin(), counting.end(), uint8_t{1});
    const std::vector<Row> rows{
        {"Stop", 0, 0, {0xFF, 0xFF, 0x82, 0x80, 0x00, 0x00, 0x00, 0x00, 0x73, 0x00, 0x71, 0x00, 0xF9, 0x30}},
        {"ReadEEPROM", 262, 2,
         {0xFF, 0xFF, 0x82, 0x80, 0x00, 0x00, 0x00, 0x00, 0x71, 0x03, 0x01, 0x06, 0x02, 0x75, 0x00, 0x21, 0xD1}},
        // The largest write the program sends: 20 data bytes, 37 bytes on the wire.
        {"WriteEEPROM", 608, 20,
         {0xFF, 0xFF, 0x82, 0x80, 0x00, 0x00, 0x00, 0x00, 0x72, 0x17, 0x02, 0x60, 0x14, 0x01, 0x02, 0x03, 0x04,
          0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x05, 0x00,
          0x50, 0x39},
         counting},
        // A name the table lacks: no command, no count.
        {"Nonsense", 0, 0, {0xFF, 0xFF, 0x82, 0x80, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x09, 0x11}},
    };
    for (const Row& row : rows) {
        port.scriptReply(kFirmwareReply);
        std::copy(row.data.begin(), row.data.end(), link.TxData.begin() + 1);
        link.PrepareCommand(row.name, row.value, row.len);
        link.SendCommand();
        EXPECT_EQ(link.LinkError, 0) << row.name;
        ASSERT_FALSE(port.sent().empty());
        EXPECT_EQ(port.sent().back(), row.wire) << row.name;
    }
}

TEST_F(Exchange, EveryReplyArrivingOneBytePerDelivery) {
    port.scriptReply(test::OneBytePerDelivery(kFirmwareReply));
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(port.sendCount(), 1);
    EXPECT_EQ(port.deliveredPortions().size(), kFirmwareReply.size());
}

TEST_F(Exchange, TransducerThatNeverAnswers) {
    bool openDuringMessage = false;
    std::size_t pausesBeforeMessage = 0;
    dialogs.onDialog = [&](const platform::ScriptedDialogs::Event&) {
        openDuringMessage = port.isOpen();
        pausesBeforeMessage = pauses.size();
    };
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(port.sendCount(), 3);
    EXPECT_EQ(pauses, kThreeTimeouts);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoReply});
    // The third 200 ms pause comes before the message, and the port is still
    // open while the message shows; it is closed afterwards.
    EXPECT_EQ(pausesBeforeMessage, kThreeTimeouts.size());
    EXPECT_TRUE(openDuringMessage);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.calls().back(), "close");
    EXPECT_EQ(link.PortOpen, 0);
    EXPECT_EQ(lastTransfer(), 0);
    EXPECT_FALSE(link.Timer2->isActive());
    EXPECT_EQ(comPort(), "Com1") << "the opening itself worked";
}

TEST_F(Exchange, FirstAttemptTimesOutSecondIsAnswered) {
    port.scriptSilence();
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(port.sendCount(), 2);
    EXPECT_EQ(pauses, (std::vector<int>{50, 1, 200, 1}));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(lastTransfer(), 100);
}

// A single attempt, as for any reply refused at its check byte, but the
// operator is told why the sequence stops.
TEST_F(Exchange, WrongCheckByteEndsTheExchangeWithItsOwnMessage) {
    Bytes bad = kFirmwareReply;
    bad.back() ^= 0x5A;
    port.scriptReply(bad);
    port.scriptReply(kFirmwareReply);  // must never be asked for
    bool openDuringMessage = false;
    dialogs.onDialog = [&](const platform::ScriptedDialogs::Event&) { openDuringMessage = port.isOpen(); };
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(link.ReplyComplete, 1);
    EXPECT_EQ(port.sendCount(), 1);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kRejectedReplyText});
    EXPECT_TRUE(openDuringMessage);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(link.PortOpen, 0);
    EXPECT_EQ(pauses, kOneAttempt);
    EXPECT_EQ(link.RxData[3], 0x04);  // the rejected reply's data are stored
    EXPECT_EQ(lastTransfer(), 100);
}

// A time-out before the rejected reply is not reported on its own: one message,
// the one that says what ended the exchange.
TEST_F(Exchange, WrongCheckByteAfterATimeOutShowsOnlyTheRejection) {
    Bytes bad = kFirmwareReply;
    bad.back() ^= 0x01;
    port.scriptSilence();
    port.scriptReply(bad);
    port.scriptReply(kFirmwareReply);  // must never be asked for
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(port.sendCount(), 2);
    EXPECT_EQ(pauses, (std::vector<int>{50, 1, 200, 1}));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kRejectedReplyText});
    EXPECT_FALSE(port.isOpen());
}

struct RejectedEarlyCase {
    const char* label;
    Bytes reply;
};

class RejectedBeforeCheckByte : public Exchange, public ::testing::WithParamInterface<RejectedEarlyCase> {};

// A reply refused at its delimiter or address is waited out and asked for again.
TEST_P(RejectedBeforeCheckByte, RepeatedThenAnswered) {
    port.scriptReply(GetParam().reply);
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(port.sendCount(), 2);
    EXPECT_EQ(pauses, (std::vector<int>{50, 1, 200, 1}));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(link.RxData[3], 0x04);
}

TEST_P(RejectedBeforeCheckByte, ThreeTimesGivesTheNoReplyMessage) {
    for (int i = 0; i < 3; ++i) port.scriptReply(GetParam().reply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(port.sendCount(), 3);
    EXPECT_EQ(pauses, kThreeTimeouts);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoReply});
}

Bytes ForeignAddress() {
    Bytes b = GoodReply({0x09, 0x09});
    b[3] ^= 0x01;
    return b;
}
test::ReplyShape Shape(Bytes data, uint8_t delimiter) {
    test::ReplyShape shape;
    shape.data = std::move(data);
    shape.delimiter = delimiter;
    return shape;
}
Bytes WrongDelimiter() { return test::BuildReply(Shape({0, 0, 9, 9}, 0x87)); }
Bytes EchoOfRequest() { return test::BuildReply(Shape({1, 6, 2}, 0x82)); }
Bytes StopsShort() { return Bytes(kFirmwareReply.begin(), kFirmwareReply.end() - 1); }
Bytes Overlong() { return test::BuildReply(Shape(Bytes(45, 0x01), 0x86)); }

INSTANTIATE_TEST_SUITE_P(Replies, RejectedBeforeCheckByte,
                         ::testing::Values(RejectedEarlyCase{"foreign_address", ForeignAddress()},
                                           RejectedEarlyCase{"wrong_delimiter", WrongDelimiter()},
                                           RejectedEarlyCase{"echo", EchoOfRequest()},
                                           RejectedEarlyCase{"stops_before_check_byte", StopsShort()},
                                           RejectedEarlyCase{"overlong", Overlong()}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Exchange, LateReplyOfFirstAttemptServesTheSecond) {
    // The reply to the first send comes after its time-out, during the second
    // attempt's wait: the parser starts over at each send and takes it.
    port.scriptReply({Delivery::Late(kFirmwareReply, 1)});
    port.scriptSilence();
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(port.sendCount(), 2);
}

TEST_F(Exchange, ReplyCompletedInTheSamePassAsTheTimeOutCountsAsTimedOut) {
    // The reply's last byte arrives from the very emission of Timer2's
    // time-out, after the link's own handler: both happen in one pass.
    port.scriptReply(Bytes(kFirmwareReply.begin(), kFirmwareReply.end() - 1));
    QObject::connect(link.Timer2, &QTimer::timeout, &port, [&] { port.deliverNow({kFirmwareReply.back()}); });
    port.scriptReply(kFirmwareReply);  // there must be no second attempt
    ReadFirmware();
    EXPECT_EQ(link.ReplyComplete, 1);
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(port.sendCount(), 1);
    EXPECT_EQ(pauses, kOneAttempt);  // a complete reply: no 200 ms pause
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoReply});
    EXPECT_FALSE(port.isOpen());
}

TEST_F(Exchange, ReplyCompletedJustBeforeTheTimeOutIsAccepted) {
    // The scripted port runs the timer out in the pass right after the reply.
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Exchange, SendFailingAtSecondAttemptLeavesThePortOpen) {
    port.scriptSilence();
    port.scriptSendResult(5);  // any count but 0 counts as sent
    port.scriptSendResult(0);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kCannotSend});
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(link.PortOpen, 1);
    EXPECT_EQ(pauses, (std::vector<int>{50, 1, 200}));
    EXPECT_EQ(port.countCalls("send"), 2);
    const int settingsWrites = settings.writeCount();

    // Bytes that come in while no exchange waits are ignored.
    const auto before = link.RxData;
    port.deliverNow(GoodReply({0x77, 0x77}));
    EXPECT_EQ(link.RxData, before);

    // The next exchange raises the lines again and sends on the open port
    // without opening it, and closes it at its end.
    dialogs.clear();
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(port.countCalls("open"), 1);
    EXPECT_EQ(settings.writeCount(), settingsWrites);
    EXPECT_EQ(port.countCalls("dtr"), 2);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(link.PortOpen, 0);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Exchange, PortKeptOpenThatWentAwayIsOpenedAgain) {
    port.scriptSendResult(0);
    ReadFirmware();
    ASSERT_EQ(link.PortOpen, 1);
    port.close();  // the driver closed a device that vanished
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(port.countCalls("open"), 2);
    EXPECT_EQ(comPort(), "Com1");
}

TEST_F(Exchange, SendFailingAtFirstAttempt) {
    port.scriptSendResult(0);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kCannotSend});
    EXPECT_EQ(pauses, (std::vector<int>{50}));
    EXPECT_EQ(link.Timer2->isActive(), false);
    EXPECT_TRUE(port.isOpen());
}

class PortThatCannotBeOpened : public Exchange, public ::testing::WithParamInterface<int> {};

TEST_P(PortThatCannotBeOpened, MessageNamesThePortAndNothingIsSent) {
    const int index = GetParam();
    ui.portIndex = index;
    port.failEveryOpen(true);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Není možno inicializovat COM" + std::to_string(index + 1)});
    EXPECT_EQ(port.countCalls("send"), 0);
    EXPECT_TRUE(ui.transferPositions.empty());
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(link.PortOpen, 0);
    EXPECT_FALSE(comPort().has_value());

    // Every later exchange tries again.
    port.failEveryOpen(false);
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(port.countCalls("open"), 2);
    EXPECT_EQ(port.openedCom(), index + 1);
    EXPECT_EQ(comPort(), "Com" + std::to_string(index + 1));
}

INSTANTIATE_TEST_SUITE_P(Ports, PortThatCannotBeOpened, ::testing::Values(0, 2, 7));

TEST_F(Exchange, ChoosingAnotherPortBetweenExchanges) {
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    ASSERT_EQ(comPort(), "Com1");
    ui.portIndex = 4;
    link.SetComClick();
    EXPECT_EQ(link.PortOpen, 0);
    EXPECT_EQ(link.PortChanged, 1);
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(port.openedCom(), 5);
    EXPECT_EQ(comPort(), "Com5");
    EXPECT_EQ(link.PortChanged, 0);
    EXPECT_EQ(port.calls(), (std::vector<std::string>{"open 1", "dtr", "rts", "send 17", "close", "close", "open 5",
                                                      "dtr", "rts", "send 17", "close"}));
}

// A port left open by a failed send is closed before the one picked opens,
// also when the pick came within the sequence whose send failed (it then
// takes effect as that sequence ends).
TEST_F(Exchange, ChoosingAnotherPortClosesTheOneLeftOpen) {
    for (const bool inSequence : {false, true}) {
        std::optional<SequenceOnOnePort> sequence;
        if (inSequence) sequence.emplace(link);
        port.scriptSendResult(0);
        ReadFirmware();  // leaves the port open
        ASSERT_TRUE(port.isOpen());
        ui.portIndex = inSequence ? 3 : 2;
        link.SetComClick();
        EXPECT_EQ(link.PortOpen, inSequence ? 1 : 0);
        sequence.reset();
        EXPECT_EQ(link.PortOpen, 0);
        EXPECT_EQ(link.PortChanged, 1);
        port.scriptReply(kFirmwareReply);
        ReadFirmware();
        EXPECT_EQ(link.LinkError, 0) << (inSequence ? "in a sequence" : "between sequences");
        EXPECT_EQ(port.openedCom(), ui.portIndex + 1);
        EXPECT_EQ(comPort(), "Com" + std::to_string(ui.portIndex + 1));
    }
}

// A pick in the middle of a sequence (the operator's click comes in the wait
// for a reply; here it comes between two exchanges): the rest of the sequence
// stays on its port.
TEST_F(Exchange, PortPickedDuringASequenceWaitsForItsEnd) {
    port.responder = [](const Bytes&) { return ScriptedSerialPort::Reply{Delivery(kFirmwareReply)}; };
    {
        const SequenceOnOnePort sequence(link);
        ReadFirmware();
        ui.portIndex = 1;  // SetCom shows COM2 ...
        link.SetComClick();
        ReadFirmware();  // ... and the sequence goes on on COM1
        {
            const SequenceOnOnePort joined(link);  // a sequence begun within it joins it
        }
        ReadFirmware();
        EXPECT_EQ(comPort(), "Com1");
    }
    ReadFirmware();
    EXPECT_EQ(port.calls(), (std::vector<std::string>{"open 1", "dtr", "rts", "send 17", "close",  //
                                                      "open 1", "dtr", "rts", "send 17", "close",  //
                                                      "open 1", "dtr", "rts", "send 17", "close",  //
                                                      "close", "open 2", "dtr", "rts", "send 17", "close"}));
    EXPECT_EQ(comPort(), "Com2");
}

// Whatever the port holds when a request goes out is dropped first: it came
// before the request and cannot answer it.
TEST_F(Exchange, InputDroppedBeforeEverySend) {
    port.scriptSilence();
    port.scriptSilence();
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(port.sendCount(), 3);
    EXPECT_EQ(port.discards(), 3);
}

TEST_F(Exchange, FailedOpeningKeepsPortChangedUntilOneWorks) {
    ui.portIndex = 1;
    link.SetComClick();
    port.scriptOpen(false);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(link.PortChanged, 1);
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(link.PortChanged, 0);
    EXPECT_EQ(comPort(), "Com2");
}

TEST_F(Exchange, ComPortRewrittenAtEverySuccessfulOpening) {
    for (int i = 0; i < 3; ++i) port.scriptReply(kFirmwareReply);
    for (int i = 0; i < 3; ++i) ReadFirmware();
    EXPECT_EQ(settings.writeCount(), 3);
    EXPECT_EQ(port.countCalls("open"), 3);
    EXPECT_EQ(port.countCalls("close"), 3);
}

struct StartupCase {
    const char* label;
    std::optional<std::string> kept;
    int index;
};

class Startup : public Exchange, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(Startup, SelectsTheKeptPort) {
    ui.portIndex = 6;
    if (GetParam().kept) settings.setValue(platform::kComPortKey, *GetParam().kept);
    link.PortOpen = 1;
    const int writesBefore = settings.writeCount();
    link.FormCreate();
    EXPECT_EQ(ui.portIndex, GetParam().index);
    EXPECT_EQ(link.PortOpen, 0);
    EXPECT_EQ(settings.writeCount(), writesBefore) << "read, never written, at start-up";
    EXPECT_TRUE(port.calls().empty());  // nothing is opened at start-up
}

INSTANTIATE_TEST_SUITE_P(KeptValues, Startup,
                         ::testing::Values(StartupCase{"Com5", "Com5", 4}, StartupCase{"Com1", "Com1", 0},
                                           StartupCase{"Com8", "Com8", 7}, StartupCase{"lower_case", "com5", 0},
                                           StartupCase{"upper_case", "COM5", 0}, StartupCase{"Com9", "Com9", 0},
                                           StartupCase{"Com0", "Com0", 0}, StartupCase{"empty", "", 0},
                                           StartupCase{"trailing_space", "Com5 ", 0},
                                           StartupCase{"missing", std::nullopt, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Requests that are refused before anything goes out ----

struct TooLongCase {
    const char* name;
    uint8_t len;
};

class LenBeyondTheBuffer : public Exchange, public ::testing::WithParamInterface<TooLongCase> {};

TEST_P(LenBeyondTheBuffer, RefusedWithoutSendingOrMessage) {
    link.PrepareCommand(GetParam().name, 608, GetParam().len);
    EXPECT_EQ(link.LinkError, 1);
    link.SendCommand();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_TRUE(port.calls().empty());
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(pauses.empty());

    // The next proper request goes out as usual.
    port.scriptReply(kFirmwareReply);
    ReadFirmware();
    EXPECT_EQ(link.LinkError, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, LenBeyondTheBuffer,
                         ::testing::Values(TooLongCase{"WriteEEPROM", 35}, TooLongCase{"WriteEEPROM", 255},
                                           TooLongCase{"WriteEEPROM2", 34}, TooLongCase{"WriteRAM", 36},
                                           TooLongCase{"WriteRTCC", 36}),
                         [](const auto& info) { return std::string(info.param.name) + "_" + std::to_string(info.param.len); });

TEST_F(Exchange, LargestWriteGoesOutAsFiftyOneBytes) {
    for (int i = 1; i <= 34; ++i) link.TxData[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    port.scriptReply(GoodReply({}, 0x72));
    link.PrepareCommand("WriteEEPROM", 608, 34);
    link.SendCommand();
    EXPECT_EQ(link.LinkError, 0);
    ASSERT_EQ(port.sendCount(), 1);
    EXPECT_EQ(port.sent()[0].size(), 51U);
    EXPECT_EQ(port.sent()[0][13], 1);
    EXPECT_EQ(port.sent()[0][46], 34);
}

TEST_F(Exchange, SendCommandWithoutPreparedRequestSendsNothing) {
    link.SendCommand();
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_TRUE(port.calls().empty());
}

TEST_F(Exchange, UnknownNameIsSentAsNineByteFrame) {
    port.scriptReply(kFirmwareReply);
    link.PrepareCommand("Nonsense", 0, 0);
    EXPECT_EQ(link.FrameLength, 9);
    link.SendCommand();
    EXPECT_EQ(link.LinkError, 0);
    ASSERT_EQ(port.sendCount(), 1);
    EXPECT_EQ(port.sent()[0].size(), 12U);
}

// ---- A second exchange asked for while one waits ----

TEST_F(Exchange, NestedRequestDuringTheWaitIsRefused) {
    // The operator clicks while the link waits: the click's handler asks for
    // its own read. The waiting exchange's reply arrives afterwards.
    struct Seen {
        uint8_t linkError = 0;
        int sendsBefore = 0;
        int sendsAfter = 0;
        bool ran = false;
    } seen;
    const auto click = [&] {
        seen.ran = true;
        seen.sendsBefore = port.sendCount();
        link.PrepareCommand("WriteEEPROM", 100, 2);
        link.SendCommand();
        seen.linkError = link.LinkError;
        seen.sendsAfter = port.sendCount();
        link.ReadKonst(300, 4);
        seen.linkError &= link.LinkError;
    };
    port.scriptReply({Delivery::Action(click), Delivery(kFirmwareReply)});
    ReadFirmware();
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.linkError, 1);
    EXPECT_EQ(seen.sendsAfter, seen.sendsBefore);
    // The waiting exchange went on undisturbed and its caller sees its outcome.
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(link.RxData[3], 0x04);
    EXPECT_EQ(port.sendCount(), 1);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(link.FrameLength, 14);
    EXPECT_EQ(link.TxFrame[8], 0x71);  // still the waiting exchange's request
    EXPECT_FALSE(port.isOpen());
}

TEST_F(Exchange, NestedRequestDuringTheWaitDoesNotSilenceTheReply) {
    // The refusal lands between two portions of the reply: the rest of the
    // reply must still reach the parser.
    Bytes first(kFirmwareReply.begin(), kFirmwareReply.begin() + 6);
    Bytes rest(kFirmwareReply.begin() + 6, kFirmwareReply.end());
    uint8_t nestedError = 0;
    const auto nested = [&] {
        link.ReadKonst(300, 4);
        nestedError = link.LinkError;
    };
    port.scriptReply({Delivery(first), Delivery::Action(nested), Delivery(rest)});
    ReadFirmware();
    EXPECT_EQ(nestedError, 1);
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_EQ(port.sendCount(), 1);
}

TEST_F(Exchange, NestedRequestFromTheNoReplyMessageIsRefused) {
    // The message box keeps the event loop running while the port is open.
    uint8_t nestedError = 0;
    dialogs.onDialog = [&](const platform::ScriptedDialogs::Event&) {
        link.ReadKonst(300, 4);
        nestedError = link.LinkError;
    };
    ReadFirmware();
    EXPECT_EQ(nestedError, 1);
    EXPECT_EQ(port.sendCount(), 3);
    EXPECT_EQ(dialogs.messages().size(), 1U);
    EXPECT_EQ(link.LinkError, 1);
}

// ---- The real timings ----

TEST(ExchangeRealTimings, NoReplyTakesThreeSecondsAndAHalfAtLeast) {
    test::EnsureQtApplication();
    ScriptedSerialPort port;
    platform::MemorySettingsStore settings;
    platform::ScriptedDialogs dialogs;
    test::RecordingLinkUi ui;
    TransducerLink link(ui, port, settings, dialogs);  // the program's own timings and pauses
    link.FormCreate();
    EXPECT_EQ(link.Timer2->interval(), 1000);

    // Answered after 300 ms: well inside the time-out.
    port.scriptReply(kFirmwareReply, 300);
    QElapsedTimer clock;
    clock.start();
    link.ReadKonst(262, 2);
    const qint64 answered = clock.elapsed();
    EXPECT_EQ(link.LinkError, 0);
    EXPECT_GE(answered, 350);  // 50 + 1 ms of pauses and the reply's 300 ms
    EXPECT_LT(answered, 900);

    clock.restart();
    const std::clock_t cpuBefore = std::clock();
    link.ReadKonst(262, 2);
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    const qint64 silent = clock.elapsed();
    // The wait sleeps in the event dispatcher: no busy loop.
    EXPECT_LT(cpuMs, 0.05 * static_cast<double>(silent));
    EXPECT_EQ(link.LinkError, 1);
    EXPECT_EQ(port.sendCount(), 4);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoReply});
    // 50 + 3 × (1 + 1000 + 200) ms
    EXPECT_GE(silent, 3653);
    EXPECT_LT(silent, 4600);
}

}  // namespace
}  // namespace kr3::link
