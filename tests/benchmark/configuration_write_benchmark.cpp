// Whole configuration writes for link_benchmark: "Uložit vše do převodníku"
// pressed as the operator presses it, on the whole program (offscreen window,
// scripted dialogs answering Yes, the real link, serial port and timings)
// against the paced simulated transducer. A thermocouple K transducer is read
// first, so that every write fits the spline and sends the interval table:
// 46 exchanges. Each write's time is set against its wire-time bound: the sum
// of the bounds of its exchanges, as for the read, and the one pause the write
// itself prescribes (100 ms after the default image's set-up words).

#include "configuration_write_benchmark.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "configuration_console/main_window.h"
#include "configuration_console/program.h"
#include "benchmark_support.h"
#include "counting_port.h"
#include "support/memory_settings_store.h"
#include "support/scripted_dialogs.h"
#include "platform/settings_store.h"
#include "transducer_link/default_image.h"
#include "transducer_link/device_float.h"
#include "transducer_link/memory_map.h"
#include "transducer_link/transducer_link.h"

namespace kr3::benchmark {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriteExchanges = 46;
constexpr double kWritePausesSeconds = link::kDefaultImagePauseMs / 1000.0;

// A KR3 transducer linearized for a thermocouple K, with its output calibrated.
bool PrepareTransducer(link::TransducerLink& transducer) {
    namespace ee = link::eeprom;
    std::vector<uint8_t> storedRange{0xFB};
    const std::vector<uint8_t> range = Reals({500.0F, 0.0F, 100.0F});
    storedRange.insert(storedRange.end(), range.begin(), range.end());
    return WriteBlocks(transducer, {
        {ee::FirmwareNumber.address, {12, 7}},
        {ee::TransducerTypeId.address, {ee::kKr3TypeId.begin(), ee::kKr3TypeId.end()}},
        {ee::OutputCalibration.address, Reals({1000.0F, 17000.0F, 4.0F, 20.0F})},
        {ee::ConfigurationBytesTransfer.address, {ee::kConfigurationByte400, 1, 26, ee::kConfigurationByte403}},
        {ee::DampingTimeTransfer.address, Reals({1.0F})},
        {ee::StoredRangeWrite.address, storedRange},
        {ee::TypeBytesTransfer.address, {0xFB, 1, 1, 2}},
    });
}

bool LinkSaidSomething(const platform::ScriptedDialogs& dialogs) {
    for (const std::string& text : dialogs.messages())
        if (text.rfind("Nepřišla", 0) == 0 || text.rfind("Chyb", 0) == 0 || text.rfind("Není možno", 0) == 0)
            return true;
    return false;
}


}  // namespace

int ReportConfigurationWrites(const std::string& devicePath, const WireBoundFunction& wireBound) {
    constexpr int kWrites = 5;
    platform::MemorySettingsStore settings;
    settings.setValue("Ports/Com1", devicePath);
    platform::ScriptedDialogs dialogs;
    CountingPort port(settings);
    console::Program program(settings, dialogs, port, link::LinkTimings{});
    console::TForm1& window = program.form1();
    if (!PrepareTransducer(program.form2())) {
        std::printf("configuration write: the transducer could not be prepared\n");
        return kWrites;
    }
    window.Konf.Precist->click();
    QCoreApplication::processEvents();
    window.Konf.Pocatek->setText(QStringLiteral("0"));
    window.Konf.Konec->setText(QStringLiteral("500"));

    std::vector<ReadSample> samples;
    int failures = 0;
    for (int i = 0; i < kWrites; ++i) {
        port.takeExchanges();
        dialogs.clear();
        const auto started = Clock::now();
        window.Konf.Poslat->click();
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        QCoreApplication::processEvents();

        double bound = kWritePausesSeconds;
        const std::vector<CountingPort::Counted> exchanges = port.takeExchanges();
        for (const CountingPort::Counted& e : exchanges) bound += wireBound(e.requestBytes, e.replyBytes);
        const int count = static_cast<int>(exchanges.size());
        if (window.Prenos->value() != 100 || count != kWriteExchanges || LinkSaidSomething(dialogs)) {
            ++failures;
            continue;
        }
        samples.push_back({seconds, bound, count});
    }
    if (samples.empty()) {
        std::printf("configuration write: no write completed (%d failed)\n", failures);
        return failures;
    }
    std::vector<double> ratios, times;
    for (const ReadSample& s : samples) {
        ratios.push_back(s.ratio());
        times.push_back(s.seconds);
    }
    std::printf("configuration write (%d exchanges): median %.1f ms, bound %.1f ms, ratio %.3f (min %.3f, max %.3f)\n",
                samples.front().exchanges, Median(times) * 1000, samples.front().bound * 1000, Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    if (failures) std::printf("failed writes: %d of %d\n", failures, kWrites);
    std::printf("write ratio: %.3f\n", Median(ratios));
    return failures;
}

}  // namespace kr3::benchmark
