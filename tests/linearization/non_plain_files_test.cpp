// The program's own files chosen by the operator or configured by name: a
// name that leads to something other than a plain file (a named pipe, a
// device) must be refused at once instead of waiting for a writer or reader
// that never comes.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lin_fixtures.h"
#include "linearization/characteristics.h"
#include "linearization/point_file.h"
#include "linearization/spline_backup.h"
#include "support/scripted_dialogs.h"

namespace kr3::lin {
namespace {

struct SpecialFileRow {
    const char* name;
    // Opens the named pipe the way one of the program's files is opened and
    // returns the error number the operator would be shown (0: opened).
    std::function<int(const std::string&)> open;
};

int CheckLinearizationFileError(const std::string& path) {
    LinearizationWorkArea work;
    SplineTables spline;
    platform::ScriptedDialogs dialogs;
    Characteristics characteristics(work, spline, dialogs, "");
    work.LinearizationFile = path;
    characteristics.CheckLinearizationFile();
    return work.FileOk == 1 ? 0 : -1;
}

TEST(SpecialFiles, ANamedPipeIsRefusedWithoutWaiting) {
    const std::vector<SpecialFileRow> rows = {
        {"point file", [](const std::string& p) { return ReadPointFile(p).errorNumber; }},
        {"backup read", [](const std::string& p) { return ReadSplineBackup(p).errorNumber; }},
        {"backup write", [](const std::string& p) { return WriteSplineBackup(p, SplineBackupContent{}); }},
        {"point file open test", CheckLinearizationFileError},
    };
    for (const SpecialFileRow& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        const std::string pipe = folder.file("pipe");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

        auto result = std::async(std::launch::async, row.open, pipe);
        const bool finished = result.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        if (!finished) {
            // Let the blocked open through so that the test itself ends; a
            // writer then meets a closed pipe, which must not end the program.
            std::signal(SIGPIPE, SIG_IGN);
            const int other = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
            if (other >= 0) ::close(other);
        }
        const int error = result.get();
        EXPECT_TRUE(finished) << "the open waited for the other end of the pipe";
        EXPECT_NE(error, 0);
    }
}

TEST(SpecialFiles, ADeviceIsNoPointFile) {
    // /dev/null would read as an empty file and a terminal would wait for typing.
    const PointFileReading reading = ReadPointFile("/dev/null");
    EXPECT_EQ(reading.status, PointFileStatus::CannotOpen);
    EXPECT_NE(reading.errorNumber, 0);
}

}  // namespace
}  // namespace kr3::lin
