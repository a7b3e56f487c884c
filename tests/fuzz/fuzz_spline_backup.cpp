// Arbitrary bytes as the spline backup file: the reader must refuse every file
// that is not 105 finite records with the count 20 and hand over a complete
// spline otherwise; the fit's reload (LoadSplineBackup) and curve type 13 must
// take whatever the file holds without touching the tables of a refused file.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input_file.h"
#include "linearization/characteristics.h"
#include "linearization/spline_backup.h"

namespace {

using namespace kr3::lin;
using kr3::fuzz::Check;

class SilentDialogs : public kr3::platform::OperatorDialogs {
public:
    void showMessage(const std::string&) override { ++messages; }
    bool confirm(const std::string&) override { return false; }
    std::optional<std::string> chooseOpenFile(const kr3::platform::FileDialogOptions&) override { return {}; }
    std::optional<std::string> chooseSaveFile(const kr3::platform::FileDialogOptions&) override { return {}; }
    int messages = 0;
};

const kr3::fuzz::InputFile& File() {
    static const kr3::fuzz::InputFile file;
    return file;
}

constexpr std::size_t kFullSize = kBackupRecordCount * kExtendedRecordSize;

void CheckReading(const BackupReading& r, std::size_t size) {
    Check(r.status != BackupReadStatus::CannotOpen);
    if (size < 2 * kExtendedRecordSize) Check(r.status == BackupReadStatus::TooShort);
    if (r.status != BackupReadStatus::Ok) return;
    Check(size >= kFullSize);
    Check(std::llround(r.content.IntervalCount) == kSplineIntervals);
    for (long double k : r.content.Knots) Check(std::isfinite(k));
    for (const auto* t : {&r.content.A, &r.content.B, &r.content.C, &r.content.D})
        for (long double v : *t) Check(std::isfinite(v));
}

// A well-formed file of 20 rising pieces as the fit's writer lays it out, so
// that damaged copies of it (cut at any length, records overwritten) are
// reached without a seed corpus.
std::vector<uint8_t> WellFormedFile() {
    SplineBackupContent content;
    content.IntervalCount = kSplineIntervals;
    for (int i = 0; i <= kSplineIntervals; ++i) content.Knots[i] = 0.5L * i;
    for (int i = 0; i < kSplineIntervals; ++i) {
        content.A[i] = 0.5L * i;
        content.B[i] = 1.0L;
        content.C[i] = 0.01L;
        content.D[i] = 0.001L * i;
    }
    content.RangeLow = -2.0L;
    content.RangeHigh = 12.0L;
    const kr3::fuzz::InputFile file;
    const std::string& name = file.write(nullptr, 0);
    Check(WriteSplineBackup(name, content) == 0);
    std::vector<uint8_t> bytes(kFullSize + 1);
    std::FILE* f = std::fopen(name.c_str(), "rb");
    Check(f != nullptr);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    Check(bytes.size() == kFullSize);
    return bytes;
}

// The fit's reload into SplineKnots and SplineA..SplineD.
void CheckFitReload(const std::string& name, const BackupReading& reading) {
    LinearizationWorkArea work;
    work.FitCurveType = kBackupSplineCurve;
    SplineTables spline;
    spline.SplineKnots.fill(5);
    spline.SplineD.fill(6);
    SilentDialogs dialogs;
    const bool loaded = LoadSplineBackup(work, spline, dialogs, name);
    Check(loaded == (reading.status == BackupReadStatus::Ok));
    if (loaded) {
        Check(dialogs.messages == 0 && work.FileOk == 1 && spline.SplineIntervalCount == kSplineIntervals);
        Check(spline.SplineKnots == reading.content.Knots && spline.SplineD == reading.content.D);
        Check(work.BackupRangeLow == reading.content.RangeLow);
    } else {
        Check(dialogs.messages == 2 && work.FileOk == 0 && work.BackupFileOpen == 0);
        Check(spline.SplineKnots[20] == 5 && spline.SplineD[0] == 6 && spline.SplineIntervalCount == 0);
    }
}

// Odd first byte: the input itself is the file. Even: the well-formed file,
// cut to the length in bytes 1..2 (up to 20 bytes beyond its end), with the
// rest of the input written over it from the offset in bytes 3..4.
std::vector<uint8_t> FileBytes(const uint8_t* data, std::size_t size) {
    if (size == 0 || (data[0] & 1) != 0) return std::vector<uint8_t>(data, data + size);
    static const std::vector<uint8_t> wellFormed = WellFormedFile();
    std::vector<uint8_t> bytes = wellFormed;
    const auto word = [&](std::size_t at) { return at + 1 < size ? std::size_t{data[at]} << 8 | data[at + 1] : 0; };
    bytes.resize(size >= 3 ? word(1) % (wellFormed.size() + 21) : wellFormed.size(), 0);
    const std::size_t offset = word(3);
    for (std::size_t i = 5; i < size && !bytes.empty(); ++i) bytes[(offset + i - 5) % bytes.size()] = data[i];
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, std::size_t inputSize) {
    const std::vector<uint8_t> file = FileBytes(input, inputSize);
    const uint8_t* data = file.data();
    const std::size_t size = file.size();
    const std::string& name = File().write(data, size);
    const BackupReading reading = ReadSplineBackup(name);
    CheckReading(reading, size);
    CheckFitReload(name, reading);

    // Curve type 13 over the same file, at an argument taken from the input.
    LinearizationWorkArea work;
    SplineTables spline;
    spline.SplineA.fill(7);
    SilentDialogs dialogs;
    Characteristics characteristics(work, spline, dialogs, name);
    work.CharacteristicType = kBackupSplineCurve;
    work.CharacteristicResult = 42;
    if (inputSize >= kExtendedRecordSize) {
        ExtendedRecord r;
        std::memcpy(r.data(), input + inputSize - r.size(), r.size());
        work.CharacteristicArgument = DecodeExtendedRecord(r).value_or(0);
    }
    characteristics.EvaluateCharacteristic();
    if (reading.status == BackupReadStatus::Ok) {
        Check(work.DataError == 0 && work.FileOk == 1 && spline.SplineIntervalCount == kSplineIntervals);
        Check(spline.BackupKnots == reading.content.Knots && spline.SplineA == reading.content.A);
        // What is read back is what the writer would store again.
        static const kr3::fuzz::InputFile copy;
        const std::string& copyName = copy.write(nullptr, 0);
        Check(WriteSplineBackup(copyName, reading.content) == 0);
        const BackupReading again = ReadSplineBackup(copyName);
        Check(again.status == BackupReadStatus::Ok && again.content.Knots == reading.content.Knots &&
              again.content.D == reading.content.D && again.content.RangeHigh == reading.content.RangeHigh);
    } else {
        Check(work.DataError == 1 && work.FileOk == 0 && dialogs.messages >= 1);
        Check(work.CharacteristicResult == 42 && spline.SplineA[0] == 7 && spline.SplineIntervalCount == 0);
    }
    return 0;
}
