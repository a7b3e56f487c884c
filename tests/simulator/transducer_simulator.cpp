/*
 * Plays the transducer on the master side of a pseudo-terminal, with one thread that does all the
 * serial work. Bytes read from the master wait in input_ until their due time, then go through the
 * request reader to handle(), which carries out the request, applies a chosen fault and puts the
 * reply into output_, from where it is written when due. The two queues, the reader and the line
 * timing belong to that thread alone. Memories, status bytes, faults and recorded exchanges are
 * shared with the callers' threads under mutex_. Callbacks run on the simulator's thread with the
 * mutex released.
 */
#include "simulator/transducer_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kr3::sim {

namespace {

constexpr uint8_t kReadRam = 0x6F;
constexpr uint8_t kReadEeprom = 0x71;
constexpr uint8_t kWriteEeprom = 0x72;
constexpr uint8_t kStop = 0x73;
constexpr uint8_t kContinue = 0x74;
constexpr uint8_t kReset = 0x76;

// Status bytes of the replies that refuse a request.
constexpr std::array<uint8_t, 2> kTooFewDataBytes{0x05, 0x00};
constexpr std::array<uint8_t, 2> kNotImplemented{0x40, 0x00};

// A reply's byte count is one byte and holds the status bytes too.
constexpr size_t kMaxReadLength = 253;

// None of these bytes is 0xFF or the reply delimiter, so they cannot be taken for the start of a
// frame.
const std::array<uint8_t, 3> kGarbage{0x00, 0xE5, 0x3C};

std::string CommandName(uint8_t command) {
    switch (command) {
    case kReadEeprom: return "ReadEEPROM";
    case kWriteEeprom: return "WriteEEPROM";
    case kReadRam: return "ReadRAM";
    case kStop: return "Stop";
    case kContinue: return "Continue";
    case kReset: return "Reset";
    default: return "Unknown";
    }
}

// A block that does not lie wholly inside its image is the test's mistake.
void CheckBlock(size_t imageSize, uint16_t address, size_t length, const char* image) {
    // The address is tested first so that the subtraction cannot wrap; an empty block right at the
    // end passes.
    if (address > imageSize || length > imageSize - address) throw std::out_of_range(std::string(image) + " block");
}

// Reads errno, so it has to be called before anything else can change it.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("simulated transducer: " + what + ": " + std::strerror(errno));
}

// Raw mode switches off echo, line buffering and character translation; otherwise data bytes such
// as 0x0D or 0x13 would be changed or swallowed on their way through the terminal.
void MakeRaw(int fd, bool clearHangUp) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) Fail("tcgetattr");
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    if (clearHangUp) t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    cfsetispeed(&t, B2400);
    cfsetospeed(&t, B2400);
    if (tcsetattr(fd, TCSANOW, &t) != 0) Fail("tcsetattr");
}

// Fills the fields that the request's command gives meaning to.
Exchange Describe(const Request& request) {
    Exchange e;
    e.command = request.command;
    e.name = CommandName(request.command);
    e.valid = request.valid();
    e.complete = request.complete;
    e.request = request.raw;
    const auto& d = request.data;
    // When the data is too short, address and length keep their defaults, and answer() later
    // refuses the request by the same size limits. The EEPROM address has two bytes, high one
    // first: 01 2C is 300. A RAM address has only one.
    if ((request.command == kReadEeprom || request.command == kWriteEeprom) && d.size() >= 3) {
        e.address = static_cast<uint32_t>(d[0] << 8 | d[1]);
        e.length = d[2];
        // These are the bytes that really came; their number can differ from the length byte.
        if (request.command == kWriteEeprom) e.data.assign(d.begin() + 3, d.end());
    } else if (request.command == kReadRam && d.size() >= 2) {
        e.address = d[0];
        e.length = d[1];
    }
    return e;
}

template <size_t N>
void CopyOut(const std::array<uint8_t, N>& memory, uint32_t address, size_t length, std::vector<uint8_t>& out) {
    for (size_t i = 0; i < length; ++i) {
        const size_t at = address + i;
        // Reading past the end gives 0xFF, so the reply always has the length asked for: 4 bytes
        // from N - 2 are two from memory and two 0xFF.
        out.push_back(at < N ? memory[at] : 0xFF);
    }
}

}  // namespace

// The switch has no default, so that a compiler with switch warnings can point out a Fault without
// a name.
const char* FaultName(Fault fault) {
    switch (fault) {
    case Fault::None: return "None";
    case Fault::NoReply: return "NoReply";
    case Fault::WrongCheckByte: return "WrongCheckByte";
    case Fault::ForeignAddress: return "ForeignAddress";
    case Fault::WrongDelimiter: return "WrongDelimiter";
    case Fault::SplitBytes: return "SplitBytes";
    case Fault::DelayPastTimeout: return "DelayPastTimeout";
    case Fault::GarbageBefore: return "GarbageBefore";
    case Fault::NoiseByteBefore: return "NoiseByteBefore";
    }
    return "?";
}

TransducerSimulator::TransducerSimulator(Options options) : options_(options) {
    eeprom_.fill(0xFF);
    // The destructor does not run when a constructor throws, so descriptors opened before the
    // failure are closed here.
    try {
        openPty();
    } catch (...) {
        closeFds();
        throw;
    }
    // Started last, because the thread uses the descriptors at once.
    thread_ = std::thread([this] { run(); });
}

TransducerSimulator::~TransducerSimulator() {
    // The flag is set before the wake-up byte is written, so the thread finds it when ppoll
    // returns. Joining comes before closing; otherwise the thread could still use a closed
    // descriptor.
    quit_ = true;
    const uint8_t wake = 1;
    [[maybe_unused]] const auto n = ::write(wakeWrite_, &wake, 1);
    if (thread_.joinable()) thread_.join();
    closeFds();
}

void TransducerSimulator::openPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) Fail("posix_openpt");
    // The slave can be opened only after grantpt and unlockpt.
    if (grantpt(master_) != 0) Fail("grantpt");
    if (unlockpt(master_) != 0) Fail("unlockpt");
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) Fail("ptsname_r");
    path_ = name;
    MakeRaw(master_, false);
    // Non-blocking, because readMaster() reads until nothing is left, and a write must not stall
    // the thread when nobody empties the slave's queue.
    if (fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) Fail("fcntl");
    if (fcntl(master_, F_SETFD, FD_CLOEXEC) != 0) Fail("fcntl");
    // Held open for the simulator's whole life: the program's own open and close
    // of the slave then never leave the master without a slave (EIO, hang-up).
    slaveHolder_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveHolder_ < 0) Fail("open " + path_);
    // HUPCL is cleared here so that a last close of the slave does not ask for a hang-up.
    MakeRaw(slaveHolder_, true);
    int wake[2];
    // The read end must not block either: run() drains it until read() fails.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) Fail("pipe2");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
}

// Negative descriptors are skipped and closed ones set to -1, so calling it again does nothing.
void TransducerSimulator::closeFds() {
    for (int* fd : {&master_, &slaveHolder_, &wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

const std::string& TransducerSimulator::devicePath() const { return path_; }

void TransducerSimulator::setEeprom(uint16_t address, const std::vector<uint8_t>& bytes) {
    CheckBlock(kEepromSize, address, bytes.size(), "EEPROM");
    std::lock_guard lock(mutex_);
    std::copy(bytes.begin(), bytes.end(), eeprom_.begin() + address);
}

std::vector<uint8_t> TransducerSimulator::eeprom(uint16_t address, size_t length) const {
    CheckBlock(kEepromSize, address, length, "EEPROM");
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so a write request is seen either wholly or not at
    // all.
    return {eeprom_.begin() + address, eeprom_.begin() + address + static_cast<std::ptrdiff_t>(length)};
}

void TransducerSimulator::fillEeprom(uint8_t value) {
    std::lock_guard lock(mutex_);
    eeprom_.fill(value);
}

void TransducerSimulator::setRam(uint16_t address, const std::vector<uint8_t>& bytes) {
    CheckBlock(kRamSize, address, bytes.size(), "RAM");
    std::lock_guard lock(mutex_);
    std::copy(bytes.begin(), bytes.end(), ram_.begin() + address);
}

std::vector<uint8_t> TransducerSimulator::ram(uint16_t address, size_t length) const {
    CheckBlock(kRamSize, address, length, "RAM");
    std::lock_guard lock(mutex_);
    return {ram_.begin() + address, ram_.begin() + address + static_cast<std::ptrdiff_t>(length)};
}

bool TransducerSimulator::loadImageFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Parsed before the lock is taken and before any memory changes: a bad file leaves both
    // memories as they were.
    const ImageParse parsed = ParseImage(text.str(), kEepromSize, kRamSize);
    if (!parsed.ok()) {
        if (error) *error = path + ": " + parsed.error;
        return false;
    }
    // One lock covers all blocks, so no request is answered from a half-loaded image. Blocks go in
    // file order: a later one overwrites an earlier one where they overlap, and bytes that no
    // block names keep their value.
    std::lock_guard lock(mutex_);
    for (const auto& block : parsed.blocks) {
        auto target = block.ram ? ram_.begin() : eeprom_.begin();
        std::copy(block.bytes.begin(), block.bytes.end(), target + block.address);
    }
    return true;
}

// Used for requests that are carried out; refusals bring their own status bytes.
void TransducerSimulator::setStatusBytes(uint8_t first, uint8_t second) {
    std::lock_guard lock(mutex_);
    status_ = {first, second};
}

std::vector<Exchange> TransducerSimulator::exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

// Restarts the count that waitForExchanges() looks at, but not the count of valid requests behind
// injectFault().
void TransducerSimulator::clearExchanges() {
    std::lock_guard lock(mutex_);
    exchanges_.clear();
}

bool TransducerSimulator::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

// 0 means the next valid request; invalid ones are not counted. With 5 valid requests so far, 2 is
// stored under index 7, the eighth. A second fault for the same index replaces the first, and
// negative numbers are ignored.
void TransducerSimulator::injectFault(int nthRequestFromNow, Fault fault) {
    if (nthRequestFromNow < 0) return;
    std::lock_guard lock(mutex_);
    ordinalFaults_[validRequests_ + static_cast<size_t>(nthRequestFromNow)] = fault;
}

// A positive times is the number of matches the rule lasts for; zero or less keeps it until
// clearFaults(). Rules are tried in the order they were added.
void TransducerSimulator::injectFaultWhen(std::function<bool(const Exchange&)> match, Fault fault, int times) {
    std::lock_guard lock(mutex_);
    rules_.push_back({nextRuleId_++, std::move(match), fault, times});
}

void TransducerSimulator::clearFaults() {
    std::lock_guard lock(mutex_);
    ordinalFaults_.clear();
    rules_.clear();
}

// The count is the total recorded since the last clearExchanges(), not the number of new ones;
// false means the time ran out first.
bool TransducerSimulator::waitForExchanges(size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return recorded_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return exchanges_.size() >= count; });
}

size_t TransducerSimulator::unreadByProgram() const {
    // The slave side's input queue is one for every opening of it, ours included.
    int pending = 0;
    if (::ioctl(slaveHolder_, FIONREAD, &pending) != 0) return 0;
    return static_cast<size_t>(pending);
}

void TransducerSimulator::setObserver(std::function<void(const Exchange&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// ---- the simulator's thread -------------------------------------------------

void TransducerSimulator::run() {
    while (!quit_) {
        const auto now = Clock::now();
        // Input comes before output, so that a reply that is already due goes out in the same pass
        // as the request that caused it.
        consumeInput(now);
        abandonIfSilent(now);
        writeDue(now);

        pollfd fds[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // Without a timeout ppoll sleeps until a descriptor is ready; this is why the destructor
        // has to write to the pipe.
        const auto wait = pollTimeout(Clock::now());
        const int ready = ::ppoll(fds, 2, wait ? &*wait : nullptr, nullptr);
        if (ready < 0 && errno != EINTR) break;
        if (quit_) break;
        if (ready <= 0) continue;
        if (fds[1].revents & POLLIN) {
            uint8_t drain[16];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {}
        }
        if (fds[0].revents & POLLIN) readMaster(Clock::now());
        if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) {
            // No slave open at all (should not happen while we hold one): wait
            // for the program to open it again instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// Looking at the front of each queue is enough, because both are filled in order of due time. The
// silence limit counts only while no input waits, the same condition as in abandonIfSilent().
std::optional<timespec> TransducerSimulator::pollTimeout(Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    const auto consider = [&](Clock::time_point t) { if (!next || t < *next) next = t; };
    if (!input_.empty()) consider(input_.front().due);
    if (!output_.empty()) consider(output_.front().due);
    if (reader_.midRequest() && input_.empty()) consider(lastByteSeen_ + kAbandonAfter);
    if (!next) return std::nullopt;  // nothing due: sleep until a byte or the wake-up comes
    // Nanoseconds, not milliseconds: paced bytes are 4.583 ms apart.
    const auto wait = std::max<Clock::duration>(*next - now, Clock::duration::zero());
    // An overdue time was raised to zero above, since ppoll refuses a negative timeout. 1.5 s
    // becomes 1 second and 500,000,000 ns.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

void TransducerSimulator::readMaster(Clock::time_point now) {
    uint8_t buffer[512];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            // EAGAIN: all taken. EIO: the slave side is not open right now; the
            // program will open it again for its next exchange.
            if (n < 0 && errno == EIO) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            Clock::time_point due = now;
            if (options_.pace) {
                // A byte is complete one byte time after the previous one, or after now if the
                // line was idle. Two bytes read together at 0 are thus due at about 4.58 and 9.17
                // ms, however quickly the terminal delivered them.
                due = std::max(now, lastInputDue_) + kByteTime;
                lastInputDue_ = due;
            }
            input_.push_back({buffer[i], due, false});
        }
        lastByteSeen_ = now;
    }
}

void TransducerSimulator::consumeInput(Clock::time_point now) {
    while (!input_.empty() && input_.front().due <= now) {
        const TimedByte b = input_.front();
        input_.pop_front();
        // With pacing a byte is due later than it was read, and the silence must be measured from
        // the later time.
        lastByteSeen_ = std::max(lastByteSeen_, b.due);
        // The byte's due time, not the current time, is passed on as the time of receipt, so a
        // late wake-up of the thread does not shift the reply's schedule.
        if (auto request = reader_.feed(b.byte)) handle(*request, b.due);
    }
}

void TransducerSimulator::abandonIfSilent(Clock::time_point now) {
    // Bytes still waiting in input_ count as being on the line, so the request is not given up
    // while there are any.
    if (!reader_.midRequest() || !input_.empty() || now - lastByteSeen_ < kAbandonAfter) return;
    if (auto partial = reader_.abandon()) handle(*partial, now);
}

void TransducerSimulator::writeDue(Clock::time_point now) {
    std::vector<uint8_t> batch;
    const auto flush = [&] {
        if (batch.empty()) return;
        // A full queue means nobody reads the slave: those bytes are lost, as on a line.
        [[maybe_unused]] const ssize_t n = ::write(master_, batch.data(), batch.size());
        batch.clear();
    };
    while (!output_.empty() && output_.front().due <= now) {
        const TimedByte b = output_.front();
        output_.pop_front();
        batch.push_back(b.byte);
        // Bytes due together go out in one write; a byte marked alone ends the batch, and those
        // after it need another write.
        if (b.alone) flush();
    }
    flush();
}

void TransducerSimulator::handle(const Request& request, Clock::time_point receivedAt) {
    Exchange exchange = Describe(request);
    std::vector<uint8_t> reply;
    if (exchange.valid) {
        // Called before the lock is taken, because chooseFault() locks the mutex itself.
        exchange.fault = chooseFault(exchange);
        std::lock_guard lock(mutex_);
        // The request is carried out before the fault is applied: a write whose reply is lost by
        // NoReply has still changed the EEPROM.
        reply = applyFault(exchange.fault, BuildReply(request.address, request.command, answer(request, exchange)));
        exchange.reply = reply;
    }
    // Comes before record(), because it fills in the times and the late flag. The exchange is
    // therefore recorded once its reply is queued, which can be before the bytes are written.
    queueReply(reply, exchange, receivedAt);
    record(std::move(exchange));
}

// The match functions run on a copy of the rules without the lock, so they may call the
// simulator's own methods. The rule list can change meanwhile, so the matching rule is looked up
// again by its id.
Fault TransducerSimulator::chooseFault(const Exchange& exchange) {
    std::vector<FaultRule> rules;
    size_t index = 0;
    {
        std::lock_guard lock(mutex_);
        rules = rules_;
        index = validRequests_++;
    }
    std::optional<int> matched;
    Fault fault = Fault::None;
    for (const auto& rule : rules) {
        if (rule.match && rule.match(exchange)) {
            matched = rule.id;
            fault = rule.fault;
            break;
        }
    }
    std::lock_guard lock(mutex_);
    if (matched) {
        const auto it = std::find_if(rules_.begin(), rules_.end(), [&](const FaultRule& r) { return r.id == *matched; });
        if (it == rules_.end()) {
            fault = Fault::None;  // cleared while we looked
        } else if (it->times > 0 && --it->times == 0) {
            rules_.erase(it);
        }
    }
    // A matching rule goes before a fault set by number; the numbered one is removed all the same,
    // since its request has passed.
    if (const auto it = ordinalFaults_.find(index); it != ordinalFaults_.end()) {
        if (!matched) fault = it->second;
        ordinalFaults_.erase(it);
    }
    return fault;
}

// The reply's data bytes; carries out the request on the memories. Runs locked.
std::vector<uint8_t> TransducerSimulator::answer(const Request& request, Exchange& exchange) {
    const auto& d = request.data;
    const auto refuse = [](const std::array<uint8_t, 2>& status) { return std::vector<uint8_t>(status.begin(), status.end()); };
    std::vector<uint8_t> out(status_.begin(), status_.end());
    switch (request.command) {
    case kReadEeprom:
        if (d.size() < 3) return refuse(kTooFewDataBytes);
        // Capped so that two status bytes and the data fit the one-byte count: a length of 255
        // gives 253 data bytes.
        CopyOut(eeprom_, exchange.address, std::min<size_t>(exchange.length, kMaxReadLength), out);
        return out;
    case kReadRam:
        if (d.size() < 2) return refuse(kTooFewDataBytes);
        CopyOut(ram_, exchange.address, std::min<size_t>(exchange.length, kMaxReadLength), out);
        return out;
    case kWriteEeprom: {
        if (d.size() < 3) return refuse(kTooFewDataBytes);
        // The smaller number counts: with a length byte of 10 and 4 bytes present, 4 are written.
        // Bytes that would fall past the end of the EEPROM are dropped, and the reply is still a
        // normal one.
        const size_t n = std::min<size_t>(exchange.length, exchange.data.size());
        for (size_t i = 0; i < n; ++i)
            if (exchange.address + i < kEepromSize) eeprom_[exchange.address + i] = exchange.data[i];
        return out;
    }
    case kStop:
        // Only remembered for stopped(); reads and writes are answered the same way while it is
        // set.
        stopped_ = true;
        return out;
    case kContinue:
    case kReset:
        stopped_ = false;
        return out;
    default:
        return refuse(kNotImplemented);
    }
}

// The positions count from the two 0xFF: [2] is the delimiter, [3] the first address byte, and the
// last byte is the check byte. Bytes put in front therefore leave the frame itself intact.
std::vector<uint8_t> TransducerSimulator::applyFault(Fault fault, std::vector<uint8_t> reply) const {
    switch (fault) {
    case Fault::NoReply:
        return {};
    case Fault::WrongCheckByte:
        reply.back() ^= 0xFF;
        break;
    case Fault::ForeignAddress:
        // Only the address is wrong: the check byte follows the altered frame.
        reply[3] ^= 0x5A;
        reply.back() ^= 0x5A;
        break;
    case Fault::WrongDelimiter:
        reply[2] = 0x87;
        // The check byte is an XOR, so changing one byte by a mask changes it by the same mask,
        // here 0x86 ^ 0x87 = 0x01. Only the delimiter is then wrong.
        reply.back() ^= static_cast<uint8_t>(kReplyDelimiter ^ 0x87);
        break;
    case Fault::GarbageBefore:
        reply.insert(reply.begin(), kGarbage.begin(), kGarbage.end());
        break;
    case Fault::NoiseByteBefore:
        reply.insert(reply.begin(), 0x00);
        break;
    // The last two change only the timing, which queueReply() takes care of.
    case Fault::None:
    case Fault::SplitBytes:
    case Fault::DelayPastTimeout:
        break;
    }
    return reply;
}

void TransducerSimulator::queueReply(const std::vector<uint8_t>& bytes, Exchange& exchange,
                                     Clock::time_point receivedAt) {
    exchange.receivedAt = receivedAt;
    // No bytes means no due times, and the line timing stays as it was for the next reply.
    if (bytes.empty()) return;
    const Fault fault = exchange.fault;
    const bool queuedBehindLate = lastOutputLate_ && lastOutputDue_ > receivedAt;
    // A reply never starts before the previous one is through, so their bytes cannot mix. It also
    // counts as late when it waits behind a late one: with a delay of 500 ms, a request received
    // at 100 ms on an idle line is answered from 600 ms, and one received at 300 ms waits behind
    // it and is late too.
    auto start = std::max(receivedAt, lastOutputDue_);
    if (fault == Fault::DelayPastTimeout) start += std::chrono::milliseconds(options_.delayPastTimeoutMs);
    lastOutputLate_ = fault == Fault::DelayPastTimeout || queuedBehindLate;
    const bool split = fault == Fault::SplitBytes;
    for (size_t k = 0; k < bytes.size(); ++k) {
        Clock::time_point due = start;
        if (options_.pace) {
            // Each byte goes out when it would be completely on the line.
            due = start + kByteTime * static_cast<int64_t>(k + 1);
            // With both pacing and splitting, the later of the two times holds, so the gap never
            // makes a byte faster than the line.
            if (split) due = std::max(due, start + kSplitGap * static_cast<int64_t>(k));
        } else if (split) {
            // The first byte goes out without delay, each further one a gap later.
            due = start + kSplitGap * static_cast<int64_t>(k);
        }
        output_.push_back({bytes[k], due, options_.pace || split});
        exchange.replyDue.push_back(due);
        lastOutputDue_ = due;
    }
    exchange.late = lastOutputLate_;
}

// The observer is copied under the lock and called without it, so it may use the simulator's
// methods. Waiting threads are notified first and can go on before the observer has run.
void TransducerSimulator::record(Exchange exchange) {
    std::function<void(const Exchange&)> observer;
    {
        std::lock_guard lock(mutex_);
        exchanges_.push_back(exchange);
        observer = observer_;
    }
    recorded_.notify_all();
    if (observer) observer(exchange);
}

}  // namespace kr3::sim
