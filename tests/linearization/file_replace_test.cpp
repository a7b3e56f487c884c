// Replacing a file on disk (the configuration file, the spline backup file):
// either the new content is there completely or the old one is untouched, and
// nothing else is left in the folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linearization/file_replace.h"

namespace kr3::lin {
namespace {

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    static std::string contentOf(const std::string& file) {
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
        return f.readAll().toStdString();
    }
    static void put(const std::string& file, const std::string& content) {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), static_cast<qint64>(content.size()));
    }
    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    // Everything in the folder, hidden files and pipes included.
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    const std::string fresh = std::string(300, 'n') + "\r\n";
};

TEST_F(ReplaceFile, NewContentKeepsTheFileMode) {
    const std::string target = path("konfigurace.txt");
    put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    EXPECT_EQ(ReplaceFileContents(target, fresh), 0);
    EXPECT_EQ(contentOf(target), fresh);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("konfigurace.txt")});
}

// The file a link leads to gets the content; the link stays a link.
TEST_F(ReplaceFile, ThroughASymbolicLink) {
    const std::string real = path("real.txt");
    const std::string link = path("link.txt");
    put(real, "old");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    EXPECT_EQ(ReplaceFileContents(link, fresh), 0);
    EXPECT_EQ(contentOf(real), fresh);
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// The file size limit makes the writing fail after the first bytes, as a full
// disk would.
TEST_F(ReplaceFile, FailurePartWayLeavesTheOldFile) {
    const std::string target = path("konfigurace.txt");
    put(target, "old");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int error = ReplaceFileContents(target, fresh);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("konfigurace.txt")});
}

// A name of 250 of the 255 characters a name may have leaves no room for the
// temporary file's suffix: the existing file is written where it lies.
TEST_F(ReplaceFile, NameTooLongForATemporaryIsWrittenInPlace) {
    const std::string name = std::string(246, 'k') + ".txt";
    const std::string target = path(name.c_str());
    put(target, std::string(1000, 'o'));  // longer than the new content
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    EXPECT_EQ(ReplaceFileContents(target, fresh), 0);
    EXPECT_EQ(contentOf(target), fresh);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(entries(), QStringList{QString::fromStdString(name)});
}

TEST_F(ReplaceFile, RefusesWhatIsNoPlainFile) {
    const std::string folder = path("folder");
    const std::string pipe = path("pipe");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_EQ(ReplaceFileContents(folder, fresh), EISDIR);
    EXPECT_EQ(ReplaceFileContents(pipe, fresh), ENXIO);
    EXPECT_EQ(ReplaceFileContents(path("missing/konfigurace.txt"), fresh), ENOENT);
    struct stat info {};
    ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is not replaced by a file";
    EXPECT_EQ(entries().size(), 2);
}

}  // namespace
}  // namespace kr3::lin
