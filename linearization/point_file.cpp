#include "linearization/point_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>

#include "linearization/file_access.h"
#include "platform/number_text.h"

namespace kr3::lin {

namespace {

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text-file reading of the point file over a stdio stream. A read error
// is remembered and ends the reading like a bad number.
class TextReader {
public:
    explicit TextReader(std::FILE* f) : f_(f) {}

    int peek() {
        errno = 0;
        const int c = std::getc(f_);
        if (c == EOF) {
            if (std::ferror(f_)) error_ = errno != 0 ? errno : EIO;
            return EOF;
        }
        std::ungetc(c, f_);
        return c;
    }
    int get() {
        errno = 0;
        const int c = std::getc(f_);
        if (c == EOF && std::ferror(f_)) error_ = errno != 0 ? errno : EIO;
        return c;
    }
    bool atEnd() { return peek() == EOF; }
    int error() const { return error_; }

    // Nothing when the token is not a number (or longer than a number may be).
    std::optional<long double> readNumber() {
        while (isSpace(peek())) get();
        if (peek() == EOF) {
            if (error_ != 0) return std::nullopt;
            return 0.0L;  // a number that finds the end of the file
        }
        std::string token;
        while (peek() != EOF && !isSpace(peek())) {
            if (token.size() == static_cast<std::size_t>(kMaxNumberLength)) return std::nullopt;
            token += static_cast<char>(get());
        }
        if (error_ != 0) return std::nullopt;
        try {
            return platform::StrToFloat(token, '.');
        } catch (const platform::ConversionError&) {
            return std::nullopt;
        }
    }

    // Up to and including the line end: LF, CR LF or a lone CR.
    void skipLine() {
        for (int c = get(); c != EOF; c = get()) {
            if (c == '\n') return;
            if (c == '\r') {
                if (peek() == '\n') get();
                return;
            }
        }
    }

private:
    std::FILE* f_;
    int error_ = 0;
};

std::optional<LinearizationPoint> ReadPoint(TextReader& in) {
    const auto measured = in.readNumber();
    if (!measured) return std::nullopt;
    const auto required = in.readNumber();
    if (!required) return std::nullopt;
    in.skipLine();
    if (in.error() != 0) return std::nullopt;
    return LinearizationPoint{*measured, *required};
}

void StorePoints(LinearizationWorkArea& work, const PointFileReading& reading) {
    std::size_t index = 1;
    for (const auto& p : reading.points) {
        work.MeasuredValues[index] = p.measured;
        work.RequiredValues[index] = p.required;
        ++index;
    }
    work.PointCount = static_cast<uint8_t>(reading.lineCount);
}

// x = C*y + D through the first and the last point; nothing when the two
// required values are equal or the line does not fit the extended range.
std::optional<LineInverse> LineThroughEnds(const PointFileReading& reading) {
    if (reading.points.empty()) return std::nullopt;
    const LinearizationPoint& first = reading.points.front();
    const LinearizationPoint& last = reading.points.back();
    if (last.required == first.required) return std::nullopt;
    LineInverse line;
    line.C = (last.measured - first.measured) / (last.required - first.required);
    line.D = first.measured - line.C * first.required;
    if (!std::isfinite(line.C) || !std::isfinite(line.D)) return std::nullopt;
    return line;
}

}  // namespace

PointFileReading ReadPointFile(const std::string& fileName) {
    PointFileReading reading;
    FileHandle file = OpenFile(fileName, "rb", reading.errorNumber);
    if (!file) return reading;

    TextReader in(file.get());
    // The first end-of-file test is the first read: a file that fails it has
    // given nothing and is reported like one that does not open.
    const bool empty = in.atEnd();
    if (in.error() != 0) {
        reading.errorNumber = in.error();
        return reading;
    }
    if (empty) {
        reading.status = PointFileStatus::Complete;
        return reading;
    }

    while (!in.atEnd()) {
        ++reading.lineCount;
        const auto point = ReadPoint(in);
        if (!point) {
            reading.status = PointFileStatus::UnreadablePoint;
            return reading;
        }
        reading.points.push_back(*point);
        if (reading.points.size() > static_cast<std::size_t>(kMaxFilePoints)) {
            reading.status = PointFileStatus::TooManyPoints;
            return reading;
        }
    }
    reading.status = in.error() != 0 ? PointFileStatus::UnreadablePoint : PointFileStatus::Complete;
    if (in.error() != 0) ++reading.lineCount;
    return reading;
}

LoadOutcome ApplyPointFile(LinearizationWorkArea& work, const PointFileReading& reading) {
    if (reading.status == PointFileStatus::CannotOpen) return LoadOutcome::NothingRead;
    StorePoints(work, reading);
    switch (reading.status) {
    case PointFileStatus::UnreadablePoint:
        work.FileOk = 0;
        return LoadOutcome::UnreadablePoint;
    case PointFileStatus::TooManyPoints:
        work.FileOk = 0;
        return LoadOutcome::TooManyPoints;
    case PointFileStatus::CannotOpen:
    case PointFileStatus::Complete:
        break;
    }
    if (reading.points.empty()) {
        work.FileOk = 0;
        return LoadOutcome::NoPoints;
    }
    const auto line = LineThroughEnds(reading);
    if (!line) {
        work.FileOk = 0;
        return LoadOutcome::NoLine;
    }
    work.FileLineInverse = *line;
    work.LoadedPointCount = static_cast<int32_t>(reading.points.size());
    work.FileOk = 1;
    return LoadOutcome::Complete;
}

}  // namespace kr3::lin
