#include "transducer_link/transducer_link.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include "platform/scoped_flag.h"

namespace kr3::link {

namespace {

constexpr int kPortCount = 8;

}  // namespace

TransducerLink::TransducerLink(LinkUi& ui, platform::SerialPort& port, platform::SettingsStore& settings,
                               platform::OperatorDialogs& dialogs, LinkTimings timings, QObject* parent)
    : QObject(parent),
      Timer2(new QTimer(this)),
      ui_(ui),
      port_(port),
      settings_(settings),
      dialogs_(dialogs),
      timings_(std::move(timings)),
      parser_(ReplyBuffers{RxFrame, RxPos, RxData, exchangeError_, ReplyComplete}) {
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(timings_.replyTimeoutMs);
    Timer2->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the transducer gets its full second.
    Timer2->setTimerType(Qt::PreciseTimer);
    connect(Timer2, &QTimer::timeout, this, &TransducerLink::Timer2Timer);
    port_.onReceiveData = [this](const uint8_t* data, int size) { CommPortDriverReceiveData(data, size); };
}

TransducerLink::~TransducerLink() { port_.onReceiveData = nullptr; }

void TransducerLink::FormCreate() {
    ByteQueue.Clear();
    ui_.selectPortIndex(0);
    if (const auto kept = settings_.value(platform::kComPortKey)) {
        for (int k = 1; k <= kPortCount; ++k)
            if (*kept == "Com" + std::to_string(k)) ui_.selectPortIndex(k - 1);
    }
    PortOpen = 0;
}

void TransducerLink::PrepareCommand(const std::string& name, int32_t value, uint8_t len) {
    // TxFrame belongs to the exchange that is waiting; a request made from
    // within its wait must not rebuild it.
    if (exchangeActive_) {
        requestRefused_ = true;
        LinkError = 1;
        return;
    }
    const CommandInfo* command = FindCommand(name);
    if (RequestFrameLength(command, len) > kMaxFrameLength) {
        TxFrame.fill(0);
        FrameLength = 0;
        requestRefused_ = true;
        LinkError = 1;
        return;
    }
    requestRefused_ = false;
    FrameLength = BuildRequestFrame(TxFrame, command, value, len, TxData);
}

void TransducerLink::SendCommand() {
    if (requestRefused_ || FrameLength == 0 || exchangeActive_) {
        requestRefused_ = false;
        LinkError = 1;
        return;
    }
    FrameBuffer frame{};
    std::copy_n(TxFrame.begin(), FrameLength + 1, frame.begin());
    TransmitFrame(frame, static_cast<uint8_t>(FrameLength + 1));
}

void TransducerLink::ReadKonst(uint16_t address, uint8_t len) {
    PrepareCommand("ReadEEPROM", address, len);
    SendCommand();
}

void TransducerLink::ReadVar(uint16_t address, uint8_t len) {
    PrepareCommand("ReadRAM", address, len);
    SendCommand();
}

void TransducerLink::SetComClick() {
    // SetCom shows the new choice at once; the running sequence stays on its port.
    if (sequenceDepth_ > 0) {
        portPickedDuringSequence_ = true;
        return;
    }
    PortOpen = 0;
    PortChanged = 1;
}

void TransducerLink::beginSequence() {
    if (sequenceDepth_++ > 0) return;
    sequencePortIndex_ = ui_.selectedPortIndex();
    portPickedDuringSequence_ = false;
}

void TransducerLink::endSequence() {
    if (sequenceDepth_ == 0 || --sequenceDepth_ > 0) return;
    if (portPickedDuringSequence_) {
        portPickedDuringSequence_ = false;
        SetComClick();
    }
}

int TransducerLink::portIndexInUse() const { return sequenceDepth_ > 0 ? sequencePortIndex_ : ui_.selectedPortIndex(); }

bool TransducerLink::OpenPort() {
    const int index = std::clamp(portIndexInUse(), 0, kPortCount - 1);
    const std::string number = std::to_string(index + 1);
    port_.open(index + 1);
    if (!port_.isOpen()) {
        dialogs_.showMessage(kCannotOpenPortText + number);
        return false;
    }
    PortOpen = 1;
    settings_.setValue(platform::kComPortKey, "Com" + number);
    return true;
}

void TransducerLink::TransmitFrame(FrameBuffer Frame, uint8_t Count) {
    // The CRC needs two positions behind the request.
    if (exchangeActive_ || Count + 2 > static_cast<int>(kFrameSize)) {
        LinkError = 1;
        return;
    }
    {
        // The link is busy for the whole exchange, however it ends.
        const platform::ScopedFlag busy(exchangeActive_);
        RunExchange(Frame, Count);
    }
    LinkError = exchangeError_;
}

void TransducerLink::SetExchangeError(uint8_t value) {
    exchangeError_ = value;
    LinkError = value;
}

void TransducerLink::Pause(int milliseconds) const {
    if (timings_.pause) timings_.pause(milliseconds);
}

void TransducerLink::RunExchange(FrameBuffer& frame, uint8_t count) {
    SetExchangeError(0);
    ReplyComplete = 0;
    ByteQueue.Clear();

    const uint16_t crc = Crc16Modbus(frame.data(), count);
    frame[count] = static_cast<uint8_t>(crc & 0xFF);
    frame[count + 1] = static_cast<uint8_t>(crc >> 8);

    RxFrame.fill(0);
    // The line carries no sequence numbers: a reply to a read of another
    // length answers some earlier request.
    parser_.expectByteCount(ExpectedReplyByteCount(frame.data(), count));
    exchangeClock_.start();
    replyCompletedAtMs_ = -1;
    repliesInExchange_.Reset();
    qint64 firstSendMs = 0;
    qint64 lastSendMs = 0;

    // A port kept open after a failed send is used again as it is, unless it
    // has gone away meanwhile (its driver closes a device that vanished).
    if (PortOpen == 0 || !port_.isOpen()) {
        if (PortChanged == 1) port_.close();
        if (!OpenPort()) {
            SetExchangeError(1);
            return;
        }
        PortChanged = 0;
    }

    port_.setDTR(true);
    port_.setRTS(true);
    Pause(timings_.openPauseMs);

    int attempt = 0;
    ui_.setTransferPosition(0);
    bool timedOutMark = false;
    for (;;) {
        ++attempt;
        if (attempt > 1) SettleLine();
        RxPos = 0;
        // What came in before this send (a reply to an earlier exchange, or to
        // the send before) cannot be the reply to it.
        port_.discardInput();
        lastSendMs = exchangeClock_.elapsed();
        if (attempt == 1) firstSendMs = lastSendMs;
        if (port_.sendBytes(frame.data(), count + 2) == 0) {
            SetExchangeError(1);
            Timer2->stop();
            dialogs_.showMessage(kCannotSendText);
            return;  // the port stays open, PortOpen stays 1
        }
        Pause(timings_.sendPauseMs);
        SetExchangeError(0);
        timedOutMark = false;
        TimedOut = 0;
        Timer2->start(timings_.replyTimeoutMs);

        QEventLoop wait;
        while (!WaitPass(wait, timedOutMark)) {
        }

        Timer2->stop();
        if (ReplyComplete == 0) Pause(timings_.retryPauseMs);
        if (ReplyComplete == 1 || attempt >= timings_.attempts) break;
    }
    if (attempt > 1 && ReplyComplete == 1) DropRepliesToEarlierSends(attempt, firstSendMs, lastSendMs);

    if (timedOutMark) {
        dialogs_.showMessage(kNoReplyText);
    } else {
        ui_.setTransferPosition(100);
        // Only the check byte can refuse a reply that came complete; the port
        // stays open while the message shows, as for a missing reply.
        if (exchangeError_ == 1) dialogs_.showMessage(kRejectedReplyText);
    }

    port_.close();
    PortOpen = 0;
}

void TransducerLink::DropRepliesToEarlierSends(int sends, qint64 firstSendMs, qint64 lastSendMs) {
    // The reply taken may answer any of the sends, the first one included, so
    // the transducer can take as long as that to answer the last one; replies
    // come in the order of their requests, the last one's a reply's length
    // after the one before at most.
    const qint64 completedMs = replyCompletedAtMs_ >= 0 ? replyCompletedAtMs_ : exchangeClock_.elapsed();
    const qint64 replyMs = (static_cast<qint64>(RxPos) + 1) * timings_.byteTimeUs / 1000 + 1;
    const qint64 untilMs = lastSendMs + (completedMs - firstSendMs) + replyMs;
    // Once as many replies came as there were sends, every one has been
    // answered: nothing more can come.
    DropIncoming([untilMs] { return untilMs; }, [this, sends] { return repliesInExchange_.completed() >= sends; });
}

void TransducerLink::SettleLine() {
    // Dropping the port's input under a reply that is still arriving would
    // leave its tail behind the send, and the parser would take that tail for
    // the start of the next reply and lose the attempt: wait for silence,
    // at most as long as the longest reply takes on the line.
    const qint64 startMs = exchangeClock_.elapsed();
    const qint64 longestReplyMs = static_cast<qint64>(kFrameSize) * timings_.byteTimeUs / 1000;
    const qint64 untilMs = startMs + timings_.settleQuietMs + longestReplyMs;
    lastByteAtMs_ = startMs;
    DropIncoming([this, untilMs] { return std::min(lastByteAtMs_ + timings_.settleQuietMs, untilMs); },
                 [] { return false; });
}

void TransducerLink::DropIncoming(const std::function<qint64()>& endsAtMs, const std::function<bool()>& enough) {
    if (QAbstractEventDispatcher::instance() == nullptr) return;
    const platform::ScopedFlag dropping(droppingLateReplies_);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QEventLoop wait;
    for (;;) {
        const qint64 leftMs = endsAtMs() - exchangeClock_.elapsed();
        if (leftMs <= 0 || enough()) return;
        wake.start(static_cast<int>(leftMs));
        wait.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool TransducerLink::WaitPass(QEventLoop& wait, bool& timedOutMark) {
    // A pass handles everything that is pending, as one round of the message
    // pump does; it sleeps in the event dispatcher until the port, Timer2 or
    // the operator gives it something. When the outcome is already there, the
    // pass only takes in what is pending and does not sleep.
    if (QAbstractEventDispatcher::instance() == nullptr) {
        // Without an event loop neither the port nor Timer2 could ever wake
        // the wait: give the attempt up at once instead of hanging.
        TimedOut = 1;
    } else {
        const bool decided = ReplyComplete == 1 || TimedOut == 1;
        wait.processEvents(decided ? QEventLoop::AllEvents : QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    // Whichever came first decides. A reply completed before the time-out has
    // stopped Timer2, so TimedOut set here means the time-out came first, even
    // when the reply was completed later in the same pass: it came too late.
    if (TimedOut == 1) {
        timedOutMark = true;
        SetExchangeError(1);
    }
    if (ReplyComplete == 1) {
        LinkError = exchangeError_;
        return true;
    }
    return timedOutMark;
}

void TransducerLink::CommPortDriverReceiveData(const uint8_t* DataPtr, int32_t DataSize) {
    if (exchangeActive_ && DataPtr != nullptr && DataSize > 0) {
        repliesInExchange_.Take(DataPtr, DataSize);
        lastByteAtMs_ = exchangeClock_.elapsed();
    }
    if (droppingLateReplies_) return;
    if (ReceiveDelivery(ByteQueue, parser_, DataPtr, DataSize)) ui_.setTransferPosition(100);
    if (ReplyComplete == 1 && replyCompletedAtMs_ < 0 && exchangeClock_.isValid())
        replyCompletedAtMs_ = exchangeClock_.elapsed();
    // A modal box opened above the wait (a file dialog, a warning) runs its own
    // event loop, and the wait only looks at the outcome once the box closes.
    // The reply is in now: the time-out must not overtake it meanwhile.
    if (ReplyComplete == 1) Timer2->stop();
}

void TransducerLink::Timer2Timer() {
    // A time-out already on its way when the reply came in is too late.
    if (ReplyComplete == 0) TimedOut = 1;
}

}  // namespace kr3::link
