#pragma once
// The link to the transducer: builds request frames, runs one exchange at a
// time over the serial port (open, send up to three times, wait for the reply,
// close), parses the reply byte by byte and keeps the outcome in its flags.

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/operator_dialogs.h"
#include "platform/pause.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "transducer_link/frames.h"
#include "transducer_link/link_channel.h"
#include "transducer_link/reply_parser.h"

class QEventLoop;
class QTimer;

namespace kr3::link {

// What the link reads from and shows on the main window.
class LinkUi {
public:
    virtual ~LinkUi() = default;
    virtual int selectedPortIndex() const = 0;    // SetCom.ItemIndex, 0..7
    virtual void selectPortIndex(int index) = 0;  // selects that port in SetCom
    virtual void setTransferPosition(int position) = 0;  // moves the small bar Transfer1
};

struct LinkTimings {
    int openPauseMs = 50;       // after raising DTR and RTS
    int sendPauseMs = 1;        // after each send
    int retryPauseMs = 200;     // after an attempt without a complete reply
    int replyTimeoutMs = 1000;  // Timer2
    int attempts = 3;
    // One byte on the line: 11 bits at 2400 Bd.
    int byteTimeUs = 4584;
    // Before a request goes out again, the line must have been silent this
    // long: longer than a USB adapter holds received bytes back (16 ms).
    int settleQuietMs = 40;
    // The pauses block the GUI thread, as the transducer's timing expects.
    // Tests put a recorder here to count them without waiting.
    std::function<void(int milliseconds)> pause = platform::BlockingPause;
};

// Texts the link shows to the operator.
inline constexpr const char* kCannotOpenPortText = "Není možno inicializovat COM";
inline constexpr const char* kCannotSendText = "Chyba na portu PC, nelze poslat data pres port !";
inline constexpr const char* kNoReplyText = "Nepřišla odpověď od převodníku !";
// A reply that came complete but failed its check byte: it is not asked for
// again, and without a word the operator would see a sequence stop for nothing.
inline constexpr const char* kRejectedReplyText = "Chybná odpověď od převodníku !";

// The port, settings, dialogs and UI given to the constructor must outlive the link.
class TransducerLink : public QObject, public LinkChannel {
    Q_OBJECT
public:
    TransducerLink(LinkUi& ui, platform::SerialPort& port, platform::SettingsStore& settings,
                   platform::OperatorDialogs& dialogs, LinkTimings timings = {}, QObject* parent = nullptr);
    ~TransducerLink() override;

    // Start-up: clears the byte queue, selects the port kept in "ComPort", and marks the port closed (PortOpen 0).
    void FormCreate();

    // Builds the named request in TxFrame. A Len that would not fit the
    // exchange's 51-byte buffer is refused: LinkError becomes 1 and the following
    // SendCommand sends nothing.
    void PrepareCommand(const std::string& name, int32_t value, uint8_t len) override;
    // One exchange with the request last prepared; the outcome is in LinkError
    // and, when it is 0, in RxData.
    void SendCommand() override;
    void ReadKonst(uint16_t address, uint8_t len) override;
    void ReadVar(uint16_t address, uint8_t len) override;
    // The operator picked a port. While a sequence runs it waits for that
    // sequence's end (see SequenceOnOnePort).
    void SetComClick();

    // Opens the port chosen in SetCom; on success keeps its name in "ComPort".
    bool OpenPort();
    // One complete exchange: Frame holds the request and its zero byte in
    // positions 0..Count-1; the CRC goes behind them.
    void TransmitFrame(FrameBuffer Frame, uint8_t Count);
    // A delivery of received bytes from the serial port.
    void CommPortDriverReceiveData(const uint8_t* DataPtr, int32_t DataSize);
    // Timer2's time-out: the current attempt has waited long enough.
    void Timer2Timer();

    // True from the start of an exchange until it has closed the port again.
    // While it is true every further request is refused (LinkError 1, no
    // message, nothing sent), since the link has one set of buffers.
    bool exchangeInProgress() const { return exchangeActive_; }

    // A transducer sequence (a read, a write, the note, ...) runs between
    // these two; use SequenceOnOnePort. A sequence begun inside another's
    // wait joins it.
    void beginSequence();
    void endSequence();

    // TxData, RxData and LinkError are the channel's.
    // The request frame being built and its length through the check byte.
    FrameBuffer TxFrame{};
    uint8_t FrameLength = 0;
    // The current reply by position, and the position of its next byte.
    FrameBuffer RxFrame{};
    uint8_t RxPos = 0;
    TCircleCharBuffer ByteQueue{&RxPos};
    QTimer* const Timer2;

    uint8_t PortOpen = 0;
    uint8_t PortChanged = 0;
    uint8_t TimedOut = 0;
    uint8_t ReplyComplete = 0;

private:
    void RunExchange(FrameBuffer& frame, uint8_t count);
    // The port every exchange of the running sequence uses: the one chosen
    // when it began. Between sequences, the one chosen in SetCom.
    int portIndexInUse() const;
    // After a request that had to be sent again: the transducer may still
    // answer the earlier sends. Listens for those replies and drops them, so
    // that none is taken for the next exchange's reply.
    void DropRepliesToEarlierSends(int sends, qint64 firstSendMs, qint64 lastSendMs);
    // Before a request is sent again: lets a reply still on its way (the
    // answer to the send before, come too late) arrive whole and drops it.
    void SettleLine();
    // Runs the event loop with every received byte kept from the replies
    // (only counted) until the exchange's clock reaches endsAtMs(), which may
    // move as bytes come in, or until enough() holds.
    void DropIncoming(const std::function<qint64()>& endsAtMs, const std::function<bool()>& enough);
    // Sets the running exchange's error flag and what its caller will see.
    void SetExchangeError(uint8_t value);
    // One pass of the nested event loop, then the two tests of the wait in
    // their order; true when the wait is over.
    bool WaitPass(QEventLoop& wait, bool& timedOutMark);
    void Pause(int milliseconds) const;

    LinkUi& ui_;
    platform::SerialPort& port_;
    platform::SettingsStore& settings_;
    platform::OperatorDialogs& dialogs_;
    LinkTimings timings_;

    // The running exchange's own error flag: the parser silences itself on it.
    // It is kept apart from LinkError so that a refused nested request, which
    // must report 1 to its own caller, cannot silence the reply the waiting
    // exchange is receiving; LinkError gets this value whenever the exchange
    // hands control back to its caller.
    uint8_t exchangeError_ = 0;
    bool exchangeActive_ = false;
    // The next SendCommand must not send: its PrepareCommand was refused.
    bool requestRefused_ = false;
    ReplyParser parser_;

    // The running exchange's clock: when its sends went out and its reply came in.
    QElapsedTimer exchangeClock_;
    qint64 replyCompletedAtMs_ = -1;
    // Every reply that came in during the exchange, taken or dropped.
    ReplyCounter repliesInExchange_;
    // While true, received bytes reach no reply of the link's.
    bool droppingLateReplies_ = false;
    qint64 lastByteAtMs_ = 0;

    int sequenceDepth_ = 0;
    int sequencePortIndex_ = 0;
    bool portPickedDuringSequence_ = false;
};

// A transducer sequence belongs to one transducer: from its first exchange to
// its last it talks to the port it started on, and a port the operator picks
// meanwhile (the wait for each reply keeps the window live) takes effect once
// it has ended. Otherwise one write could stop one transducer and configure
// another.
class SequenceOnOnePort {
public:
    explicit SequenceOnOnePort(TransducerLink& link) : link_(link) { link_.beginSequence(); }
    ~SequenceOnOnePort() { link_.endSequence(); }
    SequenceOnOnePort(const SequenceOnOnePort&) = delete;
    SequenceOnOnePort& operator=(const SequenceOnOnePort&) = delete;

private:
    TransducerLink& link_;
};

}  // namespace kr3::link
