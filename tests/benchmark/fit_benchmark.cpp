// fit_benchmark
//
// How long the spline fit takes, as the configuration write runs it. Prints
//   spline fit ms: T   a thermocouple K fit over 0 ... 1370 °C (median of 25)
//   spline fit ms: T   a type-13 fit with its backup file written and reloaded
//                      before each of the walk's points (median of 25)
// The backup file goes to a temporary folder of its own. Exits with 1 when a
// fit fails or shows a message.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "linearization/spline_backup.h"
#include "linearization/spline_fit.h"
#include "support/scripted_dialogs.h"

#include <unistd.h>

namespace {

using namespace kr3::lin;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 25;

template <typename Fit>
double medianMilliseconds(Fit fit) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        fit();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool fitOnce(int fitCurve, int characteristic, long double low, long double high, const std::string& backup,
             const LinearizationWorkArea& prepared) {
    static SplineTables tables;
    LinearizationWorkArea work = prepared;
    kr3::platform::ScriptedDialogs dialogs;
    work.SwapAxes = false;
    work.FitMode = 1;
    work.FitState = 2;
    work.FitCurveType = fitCurve;
    work.CharacteristicType = static_cast<uint8_t>(characteristic);
    work.RangeLow = low;
    work.RangeHigh = high;
    RunSplineFit(work, tables, dialogs, backup);
    return work.DataError == 0 && dialogs.messages().empty();
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kr3-fit-benchmark-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path folder = pattern;
    const std::string backup = (folder / "uschova.spl").string();
    bool ok = true;

    const LinearizationWorkArea plain;
    const double k = medianMilliseconds([&] { ok = fitOnce(1, 1, 0, 1370, backup, plain) && ok; });
    std::printf("spline fit ms: %.3f   (thermocouple K, 0 ... 1370 °C)\n", k);

    // Curve type 13's rules (backup file, end slopes) over the identity characteristic.
    const double backupFit = medianMilliseconds([&] { ok = fitOnce(13, 16, 0, 1000, backup, plain) && ok; });
    std::printf("spline fit ms: %.3f   (type 13 with the backup file's reloads)\n", backupFit);

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!ok) std::fprintf(stderr, "a fit failed\n");
    return ok ? 0 : 1;
}
