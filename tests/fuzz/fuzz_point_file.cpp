// Arbitrary bytes as a linearization point file: the reader and the load into
// the point tables must neither crash nor leave the tables inconsistent.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz_input_file.h"
#include "linearization/point_file.h"

namespace {

using namespace kr3::lin;
using kr3::fuzz::Check;

// Takes one input from raw bytes to loaded tables and aborts at the first broken rule. The bytes
// replace the content of a single temporary file, come back as a reading that is checked on its
// own, and only then go into the work area. The reading's line count and points are the measure
// for the load's result.
const kr3::fuzz::InputFile& File() {
    static const kr3::fuzz::InputFile file;
    return file;
}

void CheckReading(const PointFileReading& r) {
    Check(r.points.size() <= static_cast<std::size_t>(kMaxFilePoints) + 1);
    for (const auto& p : r.points) Check(std::isfinite(p.measured) && std::isfinite(p.required));
    switch (r.status) {
    case PointFileStatus::Complete:
        Check(r.lineCount == static_cast<int>(r.points.size()));
        Check(r.points.size() <= static_cast<std::size_t>(kMaxFilePoints));
        break;
    // The line that fails is counted but gives no point: a bad third line means lineCount 3 and
    // two points.
    case PointFileStatus::UnreadablePoint:
        Check(r.lineCount == static_cast<int>(r.points.size()) + 1);
        break;
    case PointFileStatus::TooManyPoints:
        Check(r.lineCount == kMaxFilePoints + 1 && r.points.size() == static_cast<std::size_t>(kMaxFilePoints) + 1);
        break;
    case PointFileStatus::CannotOpen:
        Check(false);  // a regular file that exists always opens
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const PointFileReading reading = ReadPointFile(File().write(data, size));
    CheckReading(reading);

    // Static, so a load meets whatever the previous input left. FileOk is preset to 1 so that a
    // load that is not complete has to clear it.
    static LinearizationWorkArea work;
    work.FileOk = 1;
    const LoadOutcome outcome = ApplyPointFile(work, reading);
    Check(work.PointCount == reading.lineCount);
    Check(work.FileOk == (outcome == LoadOutcome::Complete ? 1 : 0));
    if (outcome == LoadOutcome::Complete) {
        Check(work.LoadedPointCount == static_cast<int32_t>(reading.points.size()));
        Check(std::isfinite(work.FileLineInverse.C) && std::isfinite(work.FileLineInverse.D));
    }
    return 0;
}
