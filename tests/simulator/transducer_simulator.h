#pragma once
// A simulated KR3 transducer on a pseudo-terminal, for the tests and for running
// the program without hardware.
//
// The program opens devicePath() like any serial device. The simulator reads the
// requests from the master side on its own thread, checks each one's check byte,
// zero byte and CRC, records it, and answers the valid ones with a long-frame
// reply that echoes the request's address (any address is accepted): two status
// bytes first, then the data. An invalid request is recorded and not answered, as
// a real device would stay silent.
//
// Commands: "ReadEEPROM" 0x71 (addr hi, addr lo, len), "WriteEEPROM" 0x72 (addr hi,
// addr lo, len, bytes), "ReadRAM" 0x6F (addr, len), "Stop" 0x73, "Continue" 0x74,
// "Reset" 0x76. Any other command is recorded as "Unknown" and answered with the
// status bytes 0x40 0x00 (command not implemented). A request shorter than its
// command needs is answered with status 0x05 0x00 and changes nothing. Bytes read
// beyond the end of a memory come back as 0xFF; bytes written there are dropped.
//
// The pseudo-terminal survives the program opening and closing it for every
// exchange: the simulator keeps the slave side open itself, so the master never
// sees the hang-up that the last close of the slave would cause (and an EIO or
// POLLHUP that shows up anyway is waited out, not treated as the end).
//
// Faults, applied to the reply of a valid request (invalid requests get no reply
// and do not count):
//   NoReply          nothing is sent.
//   WrongCheckByte   the reply's check byte is inverted.
//   ForeignAddress   the first address byte of the reply differs from the request's
//                    (the check byte matches the altered frame).
//   WrongDelimiter   0x87 instead of 0x86.
//   SplitBytes       one byte per write, kSplitGap apart.
//   DelayPastTimeout the reply starts Options::delayPastTimeoutMs after the request.
//   GarbageBefore    the bytes 0x00 0xE5 0x3C go out right before the reply. The
//                    program's parser takes the first byte of a reply as preamble
//                    whatever it is, but then takes 0xE5 for the delimiter and
//                    rejects the reply: that attempt times out, and the repeated
//                    request (normally answered) succeeds.
//   NoiseByteBefore  a single 0x00 before the reply: harmless, since the parser takes
//                    it as the first preamble byte and skips the 0xFF that follow.
//
// Pacing (Options::pace): both directions run at 2400 Bd with 11 bits per byte. A
// request byte counts as received one byte time after the previous one (or after
// it showed up, when later), and reply bytes are written one at a time, each when
// it would have been completely on the line. The times are taken from a steady
// clock against the start of the frame, so that they do not drift.

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "simulator/sim_frames.h"
#include "simulator/sim_image.h"

namespace kr3::sim {

enum class Fault { None, NoReply, WrongCheckByte, ForeignAddress, WrongDelimiter,
                   SplitBytes, DelayPastTimeout, GarbageBefore, NoiseByteBefore };

const char* FaultName(Fault fault);

struct Exchange {              // one request as the simulator received it
    uint8_t command = 0;       // 0x71 ReadEEPROM, 0x72 WriteEEPROM, 0x6F ReadRAM, 0x73 Stop, 0x74 Continue, 0x76 Reset ...
    std::string name;          // "ReadEEPROM", "WriteEEPROM", "ReadRAM", "Stop", "Continue", "Reset", or "Unknown"
    uint32_t address = 0;      // EEPROM/RAM address of the request (0 for commands without one)
    uint8_t length = 0;        // Len of the request (bytes asked for or written)
    std::vector<uint8_t> data; // written bytes (WriteEEPROM)
    bool valid = false;        // check byte, zero byte and CRC all right
    Fault fault = Fault::None; // fault that was applied to the reply
    // Beyond what the tests need most of the time:
    std::vector<uint8_t> request;   // the request as received, from the first 0xFF
    std::vector<uint8_t> reply;     // the bytes sent back, garbage included (empty: none)
    bool complete = true;           // false: the request stopped part-way and was given up
    // The reply is held back past the program's time-out: a DelayPastTimeout
    // reply, or one queued behind such a reply still on its way.
    bool late = false;
    // The simulator's own schedule on its steady clock: when the request was
    // complete on the line, and when each reply byte is due to be.
    std::chrono::steady_clock::time_point receivedAt{};
    std::vector<std::chrono::steady_clock::time_point> replyDue;
};

struct Options {
    bool pace = false;             // pace both directions at 2400 Bd, 11 bits per byte
    int delayPastTimeoutMs = 1300; // how late a DelayPastTimeout reply comes
};

class TransducerSimulator {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kEepromSize = 4096;
    static constexpr size_t kRamSize = 256;
    // One byte at 2400 Bd with start, 8 data, parity and stop bit.
    static constexpr std::chrono::nanoseconds kByteTime{11'000'000'000LL / 2400};
    static constexpr std::chrono::milliseconds kSplitGap{3};
    // Silence after which a request that stopped part-way is given up.
    static constexpr std::chrono::milliseconds kAbandonAfter{200};

    explicit TransducerSimulator(Options options = {});
    ~TransducerSimulator();                 // stops the thread, closes the pty
    TransducerSimulator(const TransducerSimulator&) = delete;
    TransducerSimulator& operator=(const TransducerSimulator&) = delete;

    const std::string& devicePath() const;  // the pty the program opens, e.g. /dev/pts/7

    // Memory (EEPROM 4096 bytes, erased to 0xFF at start; RAM 256 bytes, 0 at start).
    // Thread-safe; a block that does not fit throws std::out_of_range.
    void setEeprom(uint16_t address, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> eeprom(uint16_t address, size_t length) const;
    void fillEeprom(uint8_t value);
    void setRam(uint16_t address, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> ram(uint16_t address, size_t length) const;
    // Loads the whole file or nothing (see sim_image.h for the format).
    bool loadImageFile(const std::string& path, std::string* error = nullptr);
    // The two status bytes that every reply starts with (0, 0 at start).
    void setStatusBytes(uint8_t first, uint8_t second);

    // Record of requests, in order.
    std::vector<Exchange> exchanges() const;
    void clearExchanges();
    bool stopped() const;                   // after "Stop", until "Continue"/"Reset"

    // Faults: applied to the n-th valid request counted from now (0 = the next one),
    // or to every valid request matching a predicate (checked before the ordinal
    // rule; a request that a predicate matched drops its ordinal fault). The
    // predicate runs on the simulator's thread without the simulator's lock held.
    void injectFault(int nthRequestFromNow, Fault fault);
    void injectFaultWhen(std::function<bool(const Exchange&)> match, Fault fault, int times = 1);
    void clearFaults();

    // Waits until `count` requests have been recorded (or the timeout passes).
    bool waitForExchanges(size_t count, int timeoutMs) const;
    // Reply bytes that have reached the program's side of the terminal and wait
    // there unread (while the program has the port closed, for instance).
    size_t unreadByProgram() const;

    // Called on the simulator's thread for every recorded request, after its reply
    // was queued (the standalone tool prints them). Set it before the first request.
    void setObserver(std::function<void(const Exchange&)> observer);

private:
    struct TimedByte {
        uint8_t byte;
        Clock::time_point due;
        bool alone;  // written by a write of its own (pacing, split replies)
    };
    struct FaultRule {
        int id;
        std::function<bool(const Exchange&)> match;
        Fault fault;
        int times;
    };

    Options options_;
    int master_ = -1;
    int slaveHolder_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string path_;

    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    std::array<uint8_t, kEepromSize> eeprom_{};
    std::array<uint8_t, kRamSize> ram_{};
    std::array<uint8_t, 2> status_{0, 0};
    std::vector<Exchange> exchanges_;
    bool stopped_ = false;
    size_t validRequests_ = 0;
    std::map<size_t, Fault> ordinalFaults_;
    std::vector<FaultRule> rules_;
    int nextRuleId_ = 0;
    std::function<void(const Exchange&)> observer_;

    // Owned by the simulator's thread alone.
    RequestReader reader_;
    std::deque<TimedByte> input_;
    std::deque<TimedByte> output_;
    Clock::time_point lastInputDue_{};
    Clock::time_point lastOutputDue_{};
    bool lastOutputLate_ = false;  // the reply last queued is held back
    Clock::time_point lastByteSeen_{};

    std::atomic<bool> quit_{false};
    std::thread thread_;

    void openPty();
    void closeFds();
    void run();
    void readMaster(Clock::time_point now);
    void consumeInput(Clock::time_point now);
    void abandonIfSilent(Clock::time_point now);
    void writeDue(Clock::time_point now);
    std::optional<timespec> pollTimeout(Clock::time_point now) const;
    void handle(const Request& request, Clock::time_point receivedAt);
    Fault chooseFault(const Exchange& exchange);
    std::vector<uint8_t> answer(const Request& request, Exchange& exchange);
    std::vector<uint8_t> applyFault(Fault fault, std::vector<uint8_t> reply) const;
    // Fills in the exchange's schedule (late, receivedAt, replyDue).
    void queueReply(const std::vector<uint8_t>& bytes, Exchange& exchange, Clock::time_point receivedAt);
    void record(Exchange exchange);
};

}  // namespace kr3::sim
