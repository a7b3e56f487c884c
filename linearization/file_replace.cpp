#include "linearization/file_replace.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kr3::lin {

#ifdef _WIN32

int ReplaceFileContents(const std::string& fileName, const std::string& bytes) {
    namespace fs = std::filesystem;
    const fs::path target(reinterpret_cast<const char8_t*>(fileName.c_str()));
    std::error_code ec;
    if (fs::exists(target, ec) && !fs::is_regular_file(target, ec))
        return fs::is_directory(target, ec) ? EISDIR : ENXIO;
    // A name of its own beside the target; one left by an earlier run is passed over.
    fs::path temporary;
    std::FILE* f = nullptr;
    for (int attempt = 0; attempt < 100 && f == nullptr; ++attempt) {
        temporary = target;
        temporary += L".kr3-" + std::to_wstring(attempt) + L".tmp";
        f = _wfopen(temporary.c_str(), L"wbx");
        if (f == nullptr && errno != EEXIST) break;
    }
    if (f == nullptr) return errno != 0 ? errno : EIO;
    int error = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0)
        error = errno != 0 ? errno : EIO;
    if (std::fclose(f) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error == 0) {
        fs::rename(temporary, target, ec);  // replaces an existing target
        if (ec) error = ec.value();
    }
    if (error != 0) fs::remove(temporary, ec);
    return error;
}

#else

namespace {

int lastError() { return errno != 0 ? errno : EIO; }

// Where the file really lies: a symbolic link is followed, so that the file
// it leads to is replaced and the link stays.
int resolveTarget(const std::string& fileName, std::string& target) {
    struct stat info {};
    if (::lstat(fileName.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        target = fileName;
        return 0;
    }
    char resolved[PATH_MAX];
    if (::realpath(fileName.c_str(), resolved) == nullptr) return lastError();
    target = resolved;
    return 0;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file beside the target, made by this call alone. Created like the
// target would be (the user's file mode mask applies); an existing target
// passes its mode on, so replacing it does not change who may read it.
int createTemporary(const std::string& target, const struct stat* existing, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folderOf(target) + "/." + baseNameOf(target) + "." + std::to_string(::getpid()) + "-" +
               std::to_string(attempt) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (existing) (void)::fchmod(fd, existing->st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

int writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Everything the file holds, read from its start.
int ReadAll(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) return 0;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// `bytes` become the whole file: written from its start, what was longer cut
// off, and on the disk before this returns.
int WriteFromStart(int fd, const std::string& bytes) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return lastError();
    if (const int error = writeAll(fd, bytes); error != 0) return error;
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return lastError();
    if (::fsync(fd) != 0) return lastError();
    return 0;
}

// The existing file written over where it lies, for when no new file can be
// put beside it. Opened without creating, so a file that went away meanwhile
// is not made anew. The old content is read first and written back when the
// new one cannot be written whole (a full disk, a size limit, a pulled
// medium): the file then holds what it held before, not part of each. A file
// whose content cannot be read is not written at all, as it could not be
// given back.
int writeInPlace(const std::string& target, const std::string& bytes) {
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return lastError();
    std::string old;
    int error = ReadAll(fd, old);
    if (error == 0) {
        error = WriteFromStart(fd, bytes);
        // The failure of the new content is the one to report, whether or
        // not the old one could be put back.
        if (error != 0) (void)WriteFromStart(fd, old);
    }
    if (::close(fd) != 0 && error == 0) error = lastError();
    return error;
}

}  // namespace

int ReplaceFileContents(const std::string& fileName, const std::string& bytes) {
    errno = 0;
    std::string target;
    if (const int error = resolveTarget(fileName, target); error != 0) return error;

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return EISDIR;
    // A pipe or a device would be replaced by a plain file, not written to.
    if (exists && !S_ISREG(info.st_mode)) return ENXIO;
    // Renaming over a file needs only the folder's write access: a file the
    // user has protected from writing must stay as it is, as it would if it
    // were opened for writing.
    if (exists && ::access(target.c_str(), W_OK) != 0) return lastError();

    std::string temporary;
    const int fd = createTemporary(target, exists ? &info : nullptr, temporary);
    if (fd < 0) {
        // A folder that lets the user change its files but not add one, or a
        // name too long to take the temporary's suffix: the existing file can
        // still get its new content, though not all at once.
        if (exists && (errno == EACCES || errno == ENAMETOOLONG)) return writeInPlace(target, bytes);
        return lastError();
    }
    int error = writeAll(fd, bytes);
    // On the disk before the name moves: a crash right after the rename must
    // not leave an empty file where the configuration was.
    if (error == 0 && ::fsync(fd) != 0) error = lastError();
    if (::close(fd) != 0 && error == 0) error = lastError();
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = lastError();
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

#endif

}  // namespace kr3::lin
