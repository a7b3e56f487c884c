#pragma once
// The spline backup file "uschova.spl": fixed 10-byte records, each one x87
// extended real (64-bit significand with explicit integer bit, then sign and
// 15-bit exponent, little-endian). With n intervals:
//
//   record 0            not read (written as 0)
//   record 1            n as an extended value
//   records 2+5i..6+5i  knot x[i], then d[i], c[i], b[i], a[i]   (i = 0..n-1)
//   record 5n+2         the last knot x[n]
//   records 5n+3, 5n+4  BackupRangeLow, BackupRangeHigh
//
// For n = 20 that is 105 records, 1050 bytes.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "linearization/spline_tables.h"
#include "linearization/work_area.h"
#include "platform/operator_dialogs.h"
#include "platform/settings_store.h"

namespace kr3::lin {

inline constexpr std::size_t kExtendedRecordSize = 10;
inline constexpr int kBackupRecordCount = 5 * kSplineIntervals + 5;

// Where the backup file lives: the value of this key when it is set and not
// empty, else "a:\uschova.spl" on Windows and, elsewhere, uschova.spl in the
// program's data folder ($XDG_DATA_HOME/HZ/KR3, by default ~/.local/share/HZ/KR3).
inline constexpr const char* kSplineBackupFileKey = "SplineBackupFile";
std::string DefaultSplineBackupFileName();
std::string SplineBackupFileName(const platform::SettingsStore& settings);

using ExtendedRecord = std::array<unsigned char, kExtendedRecordSize>;

// Nothing for a record that is no finite number (infinities, NaNs and the
// encodings with a wrong integer bit, which the FPU refuses to compute with).
std::optional<long double> DecodeExtendedRecord(const ExtendedRecord& record);
// Finite values only; a non-finite value gives the record of 0.
ExtendedRecord EncodeExtendedRecord(long double value);

struct SplineBackupContent {
    long double IntervalCount = 0;  // the count record as stored
    SplineKnotTable Knots{};
    SplineCoefficientTable A{}, B{}, C{}, D{};
    long double RangeLow = 0;
    long double RangeHigh = 0;
};

enum class BackupReadStatus {
    Ok,
    CannotOpen,  // errorNumber holds the system's error
    TooShort,    // fewer records than the count needs (an empty file included)
    BadRecord,   // a record that is no finite number
    BadCount,    // a count other than the tables' 20 intervals
};

struct BackupReading {
    BackupReadStatus status = BackupReadStatus::CannotOpen;
    int errorNumber = 0;
    SplineBackupContent content;  // complete only when status is Ok
};

// Reads the whole file before anything is handed over, so that a short or
// damaged file leaves the caller's tables as they were.
BackupReading ReadSplineBackup(const std::string& fileName);

// Creates or replaces the file with the layout above for 20 intervals. The
// records go to "<name>.tmp" in the same folder, which is renamed over the old
// file only once complete, so a failed write leaves the earlier file as it was.
// Returns 0, or the system's error number when the file cannot be written.
int WriteSplineBackup(const std::string& fileName, const SplineBackupContent& content);

// The curve types whose fit keeps its spline in the backup file.
bool IsBackupCurveType(int32_t curveType);

// Writes the fit's knots and coefficients with the fit's interval count and the
// backup range of the work area. On failure: "Chyba pri zakladani souboru" and
// "Chyba pri zakladani <name> stiskni ENTER", FileOk and BackupFileOpen 0.
bool CreateSplineBackup(LinearizationWorkArea& work, const SplineTables& tables, platform::OperatorDialogs& dialogs,
                        const std::string& fileName);

// For FitCurveType 13 and 14 only: reads the file into SplineKnots and
// SplineA..SplineD and sets SplineIntervalCount to 20. A file that cannot be
// opened gives "Chyba pri otevirani souboru" and "Chyba pri otevirani <name>
// stiskni ENTER", one that is short, damaged or of another interval count
// "Chyba pri cteni souboru" and "Chyba pri cteni <name> stiskni ENTER" (both
// only with reportFailure); either way the tables stay as they were and false
// is returned.
bool LoadSplineBackup(LinearizationWorkArea& work, SplineTables& tables, platform::OperatorDialogs& dialogs,
                      const std::string& fileName, bool reportFailure = true);

// Takes a file that was read whole: its knots into `knots` (the fit's own
// table or the backup characteristic's), its pieces into SplineA..SplineD, the
// count of 20 and both range ends, and marks the file as open.
void TakeSplineBackup(LinearizationWorkArea& work, SplineTables& tables, const SplineBackupContent& content,
                      SplineKnotTable& knots);

}  // namespace kr3::lin
