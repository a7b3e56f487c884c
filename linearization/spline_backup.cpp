/*
 * Stores a fitted spline as a flat run of ten-byte extended-precision records and brings it back
 * into the work area and the spline tables. Saving copies the tables into a content struct, turns
 * that into one byte string and hands it over to replace the file as a whole. Loading runs the
 * other way: records are read, checked and decoded into a content struct, and the tables are
 * touched only after the whole file has passed. The writer and the reader each spell out the
 * record order, so a change to one must be made in the other. Both directions report through the
 * same FileOk and BackupFileOpen flags.
 */
#include "linearization/spline_backup.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "linearization/file_access.h"
#include "linearization/file_replace.h"

namespace kr3::lin {

namespace {

// x86 compilers keep long double in the x87 format itself: its first ten bytes
// are the record. Elsewhere (binary128, or long double = double) the record is
// taken apart and built again.
constexpr bool kNativeX87 =
    std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;

constexpr int kExponentBias = 16383;
constexpr uint16_t kExponentMask = 0x7FFF;
// The x87 format stores the leading 1 of the significand explicitly, so 1.0 is exponent 16383 with
// just this bit set.
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;

// Byte 7 is the most significant, so the loop shifts in from the top; working on values keeps the
// result independent of the host's byte order.
uint64_t significandOf(const ExtendedRecord& r) {
    uint64_t m = 0;
    for (int i = 7; i >= 0; --i) m = (m << 8) | r[static_cast<std::size_t>(i)];
    return m;
}

uint16_t signAndExponentOf(const ExtendedRecord& r) { return static_cast<uint16_t>(r[8] | (r[9] << 8)); }

// The significand is taken as a whole number, hence the extra 63 in the scale: exponent 16383 with
// significand 2^63 gives 2^63 * 2^-63 = 1. With native x87 storage nothing calls this.
[[maybe_unused]] long double composeValue(bool negative, int exponent, uint64_t significand) {
    // A biased exponent of 0 scales like 1 (denormals and pseudo-denormals).
    const int unbiased = (exponent == 0 ? 1 : exponent) - kExponentBias - 63;
    const long double magnitude = std::ldexp(static_cast<long double>(significand), unbiased);
    return negative ? -magnitude : magnitude;
}

#ifndef _WIN32
// A relative XDG_DATA_HOME is passed over, as if it were unset. With no usable HOME either, the
// current directory is used.
std::string DataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/HZ/KR3";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/HZ/KR3";
    return ".";
}
#endif

// Reads `count` records; false when the file ends before them.
bool ReadRecords(std::FILE* f, std::size_t count, std::vector<ExtendedRecord>& out, int& errorNumber) {
    out.resize(count);
    for (auto& r : out) {
        // errno is cleared so that an old value is not taken for this read's error. A plain end of
        // file leaves errorNumber alone, which is how the caller tells a short file from a failed
        // read; EIO stands in when the error left no number.
        errno = 0;
        if (std::fread(r.data(), 1, r.size(), f) != r.size()) {
            if (std::ferror(f)) errorNumber = errno != 0 ? errno : EIO;
            return false;
        }
    }
    return true;
}

}  // namespace

std::string DefaultSplineBackupFileName() {
#ifdef _WIN32
    return "a:\\uschova.spl";
#else
    return DataFolder() + "/uschova.spl";
#endif
}

std::string SplineBackupFileName(const platform::SettingsStore& settings) {
    const auto configured = settings.value(kSplineBackupFileKey);
    // An empty setting counts as none, so the default place is used.
    if (configured && !configured->empty()) return *configured;
    return DefaultSplineBackupFileName();
}

// Exponent 0 is let through whatever its integer bit, which covers zero and denormals.
std::optional<long double> DecodeExtendedRecord(const ExtendedRecord& record) {
    const uint64_t significand = significandOf(record);
    const uint16_t signExp = signAndExponentOf(record);
    const int exponent = signExp & kExponentMask;
    if (exponent == kExponentMask) return std::nullopt;                          // infinity or NaN
    if (exponent != 0 && (significand & kIntegerBit) == 0) return std::nullopt;  // unnormal
    if constexpr (kNativeX87) {
        // Only the ten record bytes are copied; a long double is usually larger, and the initial 0
        // gives the rest a defined content.
        long double value = 0;
        std::memcpy(&value, record.data(), record.size());
        return value;
    } else {
        return composeValue((signExp & 0x8000) != 0, exponent, significand);
    }
}

ExtendedRecord EncodeExtendedRecord(long double value) {
    ExtendedRecord record{};
    // A NaN or an infinity is stored as the all-zero record and so reads back as 0.
    if (!std::isfinite(value)) return record;
    if constexpr (kNativeX87) {
        std::memcpy(record.data(), &value, record.size());
    } else {
        const bool negative = std::signbit(value);
        uint64_t significand = 0;
        int biased = 0;
        if (value != 0) {
            int e = 0;
            // For 20, frexp gives 0.625 and e = 5: the significand is 0.625 * 2^64, which has the
            // integer bit set, and the biased exponent is 5 - 1 + 16383 = 16387. As the fraction
            // is at least 0.5, the integer bit is set for every nonzero value.
            const long double fraction = std::frexp(std::fabs(value), &e);  // [0.5, 1)
            significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
            biased = e - 1 + kExponentBias;
        }
        for (int i = 0; i < 8; ++i)
            record[static_cast<std::size_t>(i)] = static_cast<unsigned char>(significand >> (8 * i));
        const uint16_t signExp = static_cast<uint16_t>((negative ? 0x8000 : 0) | (biased & kExponentMask));
        record[8] = static_cast<unsigned char>(signExp & 0xFF);
        record[9] = static_cast<unsigned char>(signExp >> 8);
    }
    return record;
}

BackupReading ReadSplineBackup(const std::string& fileName) {
    BackupReading reading;
    FileHandle file = OpenFile(fileName, "rb", reading.errorNumber);
    if (!file) return reading;

    std::vector<ExtendedRecord> head;
    if (!ReadRecords(file.get(), 2, head, reading.errorNumber)) {
        reading.status = reading.errorNumber != 0 ? BackupReadStatus::CannotOpen : BackupReadStatus::TooShort;
        return reading;
    }
    // Record 0 is read past without being decoded; record 1 is the count. Its size is tested
    // before llround, whose result is unspecified for values it cannot represent, and the count
    // need only round to the expected number.
    const auto count = DecodeExtendedRecord(head[1]);
    if (!count) {
        reading.status = BackupReadStatus::BadRecord;
        return reading;
    }
    // The tables hold the row of 20 intervals and nothing else.
    if (!(std::fabs(*count) < 1e9L) || std::llround(*count) != kSplineIntervals) {
        reading.status = BackupReadStatus::BadCount;
        return reading;
    }

    std::vector<ExtendedRecord> body;
    // 20 intervals of five values and three closing values make 103 records here. Bytes after them
    // are not looked at.
    if (!ReadRecords(file.get(), kBackupRecordCount - 2, body, reading.errorNumber)) {
        reading.status = reading.errorNumber != 0 ? BackupReadStatus::CannotOpen : BackupReadStatus::TooShort;
        return reading;
    }
    std::vector<long double> values;
    values.reserve(body.size());
    for (const auto& r : body) {
        const auto v = DecodeExtendedRecord(r);
        if (!v) {
            reading.status = BackupReadStatus::BadRecord;
            return reading;
        }
        values.push_back(*v);
    }

    SplineBackupContent& c = reading.content;
    c.IntervalCount = *count;
    std::size_t at = 0;
    // The order is knot, d, c, b, a, as BackupBytes writes it. Interval 1 therefore starts at
    // values[5], which is record 7 of the file.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSplineIntervals); ++i) {
        c.Knots[i] = values[at++];
        c.D[i] = values[at++];
        c.C[i] = values[at++];
        c.B[i] = values[at++];
        c.A[i] = values[at++];
    }
    // There is one knot more than there are intervals; this one closes the last piece.
    c.Knots[kSplineIntervals] = values[at++];
    c.RangeLow = values[at++];
    c.RangeHigh = values[at++];
    reading.status = BackupReadStatus::Ok;
    return reading;
}

namespace {

// Names are UTF-8 on every system.
std::filesystem::path pathOf(const std::string& name) {
    // A path built from plain char would be taken in the system's own code page on Windows;
    // char8_t marks the bytes as UTF-8.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name.c_str())));
}

// The file's bytes: record 0, the count, then per interval its knot and the
// piece's d, c, b, a, then the last knot and both range ends.
std::string BackupBytes(const SplineBackupContent& content) {
    // The leading 0 only fills record 0, which the reader skips.
    std::vector<long double> values{0.0L, content.IntervalCount};
    values.reserve(kBackupRecordCount);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSplineIntervals); ++i) {
        values.insert(values.end(), {content.Knots[i], content.D[i], content.C[i], content.B[i], content.A[i]});
    }
    values.insert(values.end(), {content.Knots[kSplineIntervals], content.RangeLow, content.RangeHigh});
    std::string bytes;
    bytes.reserve(values.size() * kExtendedRecordSize);
    for (long double v : values) {
        const ExtendedRecord r = EncodeExtendedRecord(v);
        bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    return bytes;
}

}  // namespace

// Returns 0 on success; CreateSplineBackup takes any other value as a failure.
int WriteSplineBackup(const std::string& fileName, const SplineBackupContent& content) {
#ifndef _WIN32
    // The default place is a folder of the program's own that a fresh account
    // does not have yet; a failure shows up when the file is written.
    std::error_code ignored;
    const auto parent = pathOf(fileName).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
#endif
    // The old file stays in place until the new one is complete: a full disk or
    // a pulled medium costs the new spline, never the last good one. Where the
    // folder takes no new file, the file is written where it lies, and its old
    // content, read first, is written back if the new one fails part-way.
    return ReplaceFileContents(fileName, BackupBytes(content));
}

bool IsBackupCurveType(int32_t curveType) { return curveType == 13 || curveType == 14; }

// The curve type is not tested here, unlike in LoadSplineBackup. The range ends come from the work
// area, the rest from the tables, and BackupIntervalCount changes only when the write succeeds.
bool CreateSplineBackup(LinearizationWorkArea& work, const SplineTables& tables, platform::OperatorDialogs& dialogs,
                        const std::string& fileName) {
    SplineBackupContent content;
    content.IntervalCount = tables.Fit.FitIntervalCount;
    content.Knots = tables.SplineKnots;
    content.A = tables.SplineA;
    content.B = tables.SplineB;
    content.C = tables.SplineC;
    content.D = tables.SplineD;
    content.RangeLow = work.BackupRangeLow;
    content.RangeHigh = work.BackupRangeHigh;
    if (WriteSplineBackup(fileName, content) != 0) {
        work.FileOk = 0;
        work.BackupFileOpen = 0;
        dialogs.showMessage("Chyba pri zakladani souboru");
        dialogs.showMessage("Chyba pri zakladani " + fileName + " stiskni ENTER");
        return false;
    }
    work.FileOk = 1;
    work.BackupFileOpen = 1;
    work.BackupIntervalCount = content.IntervalCount;
    return true;
}

bool LoadSplineBackup(LinearizationWorkArea& work, SplineTables& tables, platform::OperatorDialogs& dialogs,
                      const std::string& fileName, bool reportFailure) {
    // For other curve types the flags stay as they were and no message appears, even with
    // reportFailure set.
    if (!IsBackupCurveType(work.FitCurveType)) return false;
    const BackupReading reading = ReadSplineBackup(fileName);
    // On failure the tables, the range ends and BackupIntervalCount keep their earlier values;
    // only the two flags are cleared.
    if (reading.status != BackupReadStatus::Ok) {
        work.FileOk = 0;
        work.BackupFileOpen = 0;
        if (reportFailure) {
            const bool opened = reading.status != BackupReadStatus::CannotOpen;
            dialogs.showMessage(opened ? "Chyba pri cteni souboru" : "Chyba pri otevirani souboru");
            dialogs.showMessage((opened ? "Chyba pri cteni " : "Chyba pri otevirani ") + fileName + " stiskni ENTER");
        }
        return false;
    }
    TakeSplineBackup(work, tables, reading.content, tables.SplineKnots);
    return true;
}

// The knots go to a table the caller names, while the coefficients go straight into `tables`;
// LoadSplineBackup passes the tables' own knots.
void TakeSplineBackup(LinearizationWorkArea& work, SplineTables& tables, const SplineBackupContent& content,
                      SplineKnotTable& knots) {
    work.FileOk = 1;
    work.BackupFileOpen = 1;
    work.BackupIntervalCount = content.IntervalCount;
    // The whole-number constant is used here, whereas BackupIntervalCount keeps the count exactly
    // as the content holds it.
    tables.SplineIntervalCount = kSplineIntervals;
    knots = content.Knots;
    tables.SplineA = content.A;
    tables.SplineB = content.B;
    tables.SplineC = content.C;
    tables.SplineD = content.D;
    work.BackupRangeLow = content.RangeLow;
    work.BackupRangeHigh = content.RangeHigh;
}

}  // namespace kr3::lin
