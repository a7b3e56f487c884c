// link_benchmark [SIMULATOR_TOOL]
//
// How close the link comes to the line: the simulated transducer runs in a
// process of its own, paced at 2400 Bd, and this program makes 20 "ReadEEPROM"
// 262/2 and 20 "WriteEEPROM" 608/20 exchanges through the real link and serial
// port with the real timings. It prints
//   exchange ratio: R   the median of exchange time / (wire bytes both ways x 11 / 2400 s + 0.051 s)
//   cpu share: S        this process's CPU time over the run / the run's wall time
//   read ratio: R       whole configuration reads ("Přečíst z převodníku" on the
//                       offscreen main window): median read time / the sum of its
//                       exchanges' bounds (configuration_read_benchmark.cpp)
//   write ratio: R      whole "linearizováno" configuration writes ("Uložit vše do
//                       převodníku"), measured the same way with the write's own
//                       100 ms pause in the bound (configuration_write_benchmark.cpp)
// The simulator's own CPU time is not counted: it is another process.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt_serial_port.h"
#include "support/scripted_dialogs.h"
#include "platform/settings_store.h"
#include "support/memory_settings_store.h"
#include "transducer_link/transducer_link.h"

#include "benchmark_support.h"
#include "configuration_read_benchmark.h"
#include "configuration_write_benchmark.h"

namespace {

using kr3::benchmark::Median;

using Clock = std::chrono::steady_clock;

constexpr double kBitsPerByte = 11.0;
constexpr double kBaud = 2400.0;
constexpr double kPausesSeconds = 0.051;  // 50 ms after raising the lines, 1 ms after the send
constexpr int kExchangesPerKind = 20;

// Reply frame around N data bytes: 2 preamble, delimiter, 5 address, command,
// count, check byte.
constexpr int kReplyOverhead = 11;
// Request on the wire: FrameLength (11 + count) plus the zero byte and the CRC.
constexpr int RequestBytes(int count) { return 11 + count + 3; }

class PortOnlyUi : public kr3::link::LinkUi {
public:
    int selectedPortIndex() const override { return 0; }
    void selectPortIndex(int) override {}
    void setTransferPosition(int) override {}
};

// The simulator tool as a child process; stopped by its pid.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const std::string& tool) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            if (std::getenv("KR3_BENCHMARK_VERBOSE") == nullptr) {
                if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDERR_FILENO);
            }
            close(out[0]);
            close(out[1]);
            execl(tool.c_str(), tool.c_str(), "--pace", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        if (pid_ > 0) path_ = readLine(out[0], 5000);
        close(out[0]);
    }
    ~SimulatorProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    const std::optional<std::string>& devicePath() const { return path_; }

private:
    pid_t pid_ = -1;
    std::optional<std::string> path_;

    static std::optional<std::string> readLine(int fd, int timeoutMs) {
        std::string line;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (read(fd, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
        return std::nullopt;
    }
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WireBound(int requestBytes, int replyBytes) {
    return (requestBytes + replyBytes) * kBitsPerByte / kBaud + kPausesSeconds;
}

struct Sample {
    const char* kind;
    double seconds;
    double bound;
    double ratio() const { return seconds / bound; }
};

}  // namespace

int main(int argc, char** argv) {
    // The configuration reads run the main window (offscreen unless told otherwise).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string tool = argc > 1 ? argv[1] : KR3_SIMULATOR_TOOL;

    SimulatorProcess simulator(tool);
    if (!simulator.devicePath()) {
        std::fprintf(stderr, "link_benchmark: the simulator %s did not start\n", tool.c_str());
        return 1;
    }

    kr3::platform::MemorySettingsStore settings;
    settings.setValue("Ports/Com1", *simulator.devicePath());
    kr3::platform::ScriptedDialogs dialogs;
    PortOnlyUi ui;
    kr3::platform::QtSerialPort port(settings);
    kr3::link::TransducerLink link(ui, port, settings, dialogs, kr3::link::LinkTimings{});
    link.FormCreate();

    std::vector<Sample> samples;
    int failures = 0;
    const auto measure = [&](const char* kind, int requestBytes, int replyBytes, auto&& exchange) {
        const auto start = Clock::now();
        exchange();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (link.LinkError != 0) ++failures;
        samples.push_back({kind, seconds, WireBound(requestBytes, replyBytes)});
    };

    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = Clock::now();
    for (int i = 0; i < kExchangesPerKind; ++i) {
        measure("ReadEEPROM 262/2", RequestBytes(3), kReplyOverhead + 2 + 2, [&] { link.ReadKonst(262, 2); });
    }
    for (int i = 0; i < kExchangesPerKind; ++i) {
        for (int k = 1; k <= 20; ++k) link.TxData[k] = static_cast<uint8_t>(i + k);
        measure("WriteEEPROM 608/20", RequestBytes(23), kReplyOverhead + 2, [&] {
            link.PrepareCommand("WriteEEPROM", 608, 20);
            link.SendCommand();
        });
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;

    std::vector<double> ratios;
    for (const char* kind : {"ReadEEPROM 262/2", "WriteEEPROM 608/20"}) {
        std::vector<double> times, own;
        double bound = 0;
        for (const auto& s : samples) {
            if (std::string(s.kind) != kind) continue;
            times.push_back(s.seconds);
            own.push_back(s.ratio());
            bound = s.bound;
        }
        std::printf("%s: median %.1f ms, bound %.1f ms, ratio %.3f (min %.3f, max %.3f)\n", kind,
                    Median(times) * 1000, bound * 1000, Median(own), *std::min_element(own.begin(), own.end()),
                    *std::max_element(own.begin(), own.end()));
    }
    for (const auto& s : samples) ratios.push_back(s.ratio());
    if (failures) std::printf("failed exchanges: %d of %zu\n", failures, samples.size());
    std::printf("exchange ratio: %.3f\n", Median(ratios));
    std::printf("cpu share: %.3f\n", cpu / wall);
    const int readFailures = kr3::benchmark::ReportConfigurationReads(*simulator.devicePath(), WireBound);
    const int writeFailures = kr3::benchmark::ReportConfigurationWrites(*simulator.devicePath(), WireBound);
    return failures || readFailures || writeFailures ? 1 : 0;
}
