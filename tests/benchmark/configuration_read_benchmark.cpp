// Whole configuration reads for link_benchmark: "Přečíst z převodníku" pressed
// as the operator presses it, on the whole program (offscreen window, scripted
// dialogs, the real link, serial port and timings) against the paced simulated
// transducer. Each read's time is set against its wire-time bound: the sum,
// over the exchanges the read made, of the bound of one exchange as the
// exchange ratio computes it from the bytes that went over the line.

#include "configuration_read_benchmark.h"

#include "benchmark_support.h"
#include "counting_port.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <vector>

#include "configuration_console/main_window.h"
#include "configuration_console/program.h"
#include "platform/qt_serial_port.h"
#include "support/scripted_dialogs.h"
#include "platform/settings_store.h"
#include "support/memory_settings_store.h"
#include "transducer_link/device_float.h"
#include "transducer_link/memory_map.h"

namespace kr3::benchmark {

namespace {

using Clock = std::chrono::steady_clock;

// A thermocouple K transducer, so that every read also runs both searches of
// the inverse characteristic: written over the link before the measurement,
// in the frames the program's own write uses.
bool PrepareTransducer(link::TransducerLink& transducer) {
    namespace ee = link::eeprom;
    std::vector<uint8_t> storedRange{0x3A};
    const std::vector<uint8_t> range = Reals({0.020644F, -0.000778F, 0.0042844F});  // 500 °C, -20 °C, a fifth
    storedRange.insert(storedRange.end(), range.begin(), range.end());
    std::vector<uint8_t> note(ee::kUserNoteWriteFrameLength, ' ');
    const std::string label = "benchmark";
    std::copy(label.begin(), label.end(), note.begin());

    return WriteBlocks(transducer, {
        {ee::ConfigurationBytesTransfer.address, {ee::kConfigurationByte400, 1, 0x34, ee::kConfigurationByte403}},
        {ee::DampingTimeTransfer.address, Reals({1.0F})},
        {ee::StoredRangeWrite.address, storedRange},
        {ee::TypeBytesTransfer.address, {0x3A, 16, 1, 2}},
        {ee::UserNoteWrite(0).address, note},
        {ee::UserNoteWrite(1).address, std::vector<uint8_t>(ee::kUserNoteWriteFrameLength, ' ')},
        {ee::UserNoteWrite(2).address, std::vector<uint8_t>(ee::kUserNoteWriteFrameLength, ' ')},
    });
}

}  // namespace

ReadRun RunConfigurationReads(const std::string& devicePath, int reads, const WireBoundFunction& wireBound) {
    ReadRun run;
    platform::MemorySettingsStore settings;
    settings.setValue("Ports/Com1", devicePath);
    platform::ScriptedDialogs dialogs;
    CountingPort port(settings);
    console::Program program(settings, dialogs, port, link::LinkTimings{});
    console::TForm1& window = program.form1();
    if (!PrepareTransducer(program.form2())) {
        run.failures = reads;
        return run;
    }

    for (int i = 0; i < reads; ++i) {
        port.takeExchanges();
        dialogs.clear();
        const auto started = Clock::now();
        window.Konf.Precist->click();
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        QCoreApplication::processEvents();

        double bound = 0;
        const std::vector<CountingPort::Counted> exchanges = port.takeExchanges();
        for (const CountingPort::Counted& e : exchanges) bound += wireBound(e.requestBytes, e.replyBytes);
        const bool complete = window.Prenos->value() == 100 && dialogs.events().empty();
        if (!complete || exchanges.empty()) {
            ++run.failures;
            continue;
        }
        run.samples.push_back({seconds, bound, static_cast<int>(exchanges.size())});
    }
    return run;
}

int ReportConfigurationReads(const std::string& devicePath, const WireBoundFunction& wireBound) {
    constexpr int kReads = 9;
    const ReadRun run = RunConfigurationReads(devicePath, kReads, wireBound);
    if (run.samples.empty()) {
        std::printf("configuration read: no read completed (%d failed)\n", run.failures);
        return run.failures > 0 ? run.failures : 1;
    }
    std::vector<double> ratios, times;
    for (const ReadSample& s : run.samples) {
        ratios.push_back(s.ratio());
        times.push_back(s.seconds);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    const ReadSample& first = run.samples.front();
    std::printf("configuration read (%d exchanges): median %.1f ms, bound %.1f ms, ratio %.3f (min %.3f, max %.3f)\n",
                first.exchanges, median(times) * 1000, first.bound * 1000, median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    if (run.failures) std::printf("failed reads: %d of %d\n", run.failures, kReads);
    std::printf("read ratio: %.3f\n", median(ratios));
    return run.failures;
}

}  // namespace kr3::benchmark
