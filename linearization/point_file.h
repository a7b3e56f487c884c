#pragma once
// The linearization point file: one point per line, the measured input value
// and then the value required after linearization, as decimal numbers with "."
// whatever the locale.
//
// A point is read as two numbers, each after any blanks, tabs and line ends,
// and then the rest of its line is skipped: text after the two numbers is
// ignored and a line with one number takes its second number from the next
// line. A number is a token of at most 64 characters; one that finds the end
// of the file reads as 0. The file ends at its physical end, so anything left
// before it (one blank, an empty line) is one more point. At most 100 points.

#include <string>
#include <vector>

#include "linearization/work_area.h"

namespace kr3::lin {

inline constexpr int kMaxNumberLength = 64;

// Straight segments between neighbouring points fill the transducer's 20
// intervals, so that method takes at most 21 points. The points dialog and the
// segment computation refuse more with the same words.
inline constexpr int kMaxStraightSegmentPoints = 21;
inline constexpr const char* kTooManyStraightSegmentPointsMessage =
    "Maximální počet bodů pro linearizaci metodou "
    "proložení lineárními přímkami v zadaných bodech je 21.";

struct LinearizationPoint {
    long double measured = 0;
    long double required = 0;
};

enum class PointFileStatus {
    Complete,         // the file's end was reached with at most 100 points
    CannotOpen,       // nothing was read; errorNumber holds the system's error
    UnreadablePoint,  // the point on line `lineCount` is not two numbers
    TooManyPoints,    // a 101st point was read
};

struct PointFileReading {
    PointFileStatus status = PointFileStatus::CannotOpen;
    int errorNumber = 0;
    // Lines taken, as PointCount counts them: one more than `points` for an
    // unreadable point.
    int lineCount = 0;
    std::vector<LinearizationPoint> points;  // at most 101
};

// Reads the whole file; the file is closed again before this returns. A file
// that opens but cannot be read at all (a folder, on Linux) counts as one that
// cannot be opened, so that it changes nothing.
PointFileReading ReadPointFile(const std::string& fileName);

enum class LoadOutcome {
    NothingRead,      // the file could not be opened: nothing changes
    Complete,         // points, PointCount, LoadedPointCount, FileLineInverse; FileOk 1
    UnreadablePoint,  // points before it, PointCount = its line; FileOk 0
    TooManyPoints,    // points 1..101, PointCount 101; FileOk 0
    NoPoints,         // an empty file; PointCount 0; FileOk 0
    NoLine,           // first and last required values equal (one point included); FileOk 0
};

// Puts a reading into the point tables. Only a complete
// load that gives a line x = C*y + D sets LoadedPointCount and FileLineInverse;
// every other outcome leaves them with the last good file's values and clears
// FileOk, so that nobody goes on with a file that was refused. Entries above
// the last point read keep the values of earlier loads.
LoadOutcome ApplyPointFile(LinearizationWorkArea& work, const PointFileReading& reading);

}  // namespace kr3::lin
