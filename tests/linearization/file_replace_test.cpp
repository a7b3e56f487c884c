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
    // 250 of the 255 characters a name may have leave no room for the
    // temporary file's suffix: such a file is written where it lies.
    const std::string longName = std::string(246, 'k') + ".txt";
};

// Files of this process grow no further than `bytes`: a write past them fails
// with EFBIG after the bytes that fit, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        set_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved_;
        limited.rlim_cur = bytes;
        set_ = set_ && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (set_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool set() const { return set_; }

private:
    struct rlimit saved_ {};
    void (*previousHandler_)(int) = SIG_DFL;
    bool set_ = false;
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
// disk would: beside the file the new one is dropped, in place the old content
// is written back over the part of the new one (within the limit, as it is
// shorter). What fits is written, in place cut to its length.
TEST_F(ReplaceFile, FailurePartWayLeavesTheOldFile) {
    const std::string shorter = "kratsi\r\n";
    const std::string nearLimit = std::string(97, 'o') + "\r\n";
    struct Row {
        const char* what;
        std::string name, old, content;
        int error;  // 0: `content` written
    };
    const Row rows[] = {
        {"beside", "konfigurace.txt", "old", fresh, EFBIG},
        {"in place", longName, "old", fresh, EFBIG},
        {"in place, old content near the limit", longName, nearLimit, fresh, EFBIG},
        {"in place, empty file", longName, "", fresh, EFBIG},
        {"in place, shorter content", longName, nearLimit, shorter, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string target = path(row.name.c_str());
        put(target, row.old);
        int error = -1;
        {
            const FileSizeLimit limit(100);
            ASSERT_TRUE(limit.set());
            error = ReplaceFileContents(target, row.content);
        }
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(contentOf(target), row.error == 0 ? row.content : row.old);
        EXPECT_EQ(entries(), QStringList{QString::fromStdString(row.name)});
        ASSERT_TRUE(QFile::remove(QString::fromStdString(target)));
    }
}

TEST_F(ReplaceFile, NameTooLongForATemporaryIsWrittenInPlace) {
    const std::string target = path(longName.c_str());
    put(target, std::string(1000, 'o'));  // longer than the new content
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    EXPECT_EQ(ReplaceFileContents(target, fresh), 0);
    EXPECT_EQ(contentOf(target), fresh);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(entries(), QStringList{QString::fromStdString(longName)});
}

// Written in place, a file whose old content could not be given back is not
// written at all.
TEST_F(ReplaceFile, InPlaceLeavesAFileItCannotRead) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, who may read every file";
    const std::string target = path(longName.c_str());
    put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0200), 0);
    EXPECT_EQ(ReplaceFileContents(target, fresh), EACCES);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    EXPECT_EQ(contentOf(target), "old");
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
