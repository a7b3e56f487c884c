#include "linearization/file_access.h"

#include <cerrno>

#ifdef _WIN32
#include <filesystem>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kr3::lin {

#ifndef _WIN32
namespace {

// The name may lead to a named pipe or a device: a plain open would wait for
// the other end of a pipe (or for a terminal's typing) with the window frozen.
// So the open does not wait, and anything but a plain file is refused: a folder
// with EISDIR, everything else with ENXIO.
int OpenPlainFile(const std::string& fileName, bool forWriting) {
    const int access = forWriting ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
    const int fd = ::open(fileName.c_str(), access | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat info {};
    int refusal = 0;
    if (::fstat(fd, &info) != 0)
        refusal = errno != 0 ? errno : EIO;
    else if (S_ISDIR(info.st_mode))
        refusal = EISDIR;
    else if (!S_ISREG(info.st_mode))
        refusal = ENXIO;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refusal = errno != 0 ? errno : EIO;
    if (refusal != 0) {
        ::close(fd);
        errno = refusal;
        return -1;
    }
    return fd;
}

}  // namespace
#endif

FileHandle OpenFile(const std::string& fileName, const char* mode, int& errorNumber) {
    errno = 0;
#ifdef _WIN32
    // The narrow fopen would read the name in the ANSI code page.
    const std::filesystem::path path(reinterpret_cast<const char8_t*>(fileName.c_str()));
    std::wstring wideMode;
    for (const char* m = mode; *m; ++m) wideMode += static_cast<wchar_t>(*m);
    FileHandle file(_wfopen(path.c_str(), wideMode.c_str()));
#else
    FileHandle file;
    const int fd = OpenPlainFile(fileName, mode[0] == 'w');
    if (fd >= 0) {
        file.reset(::fdopen(fd, mode));
        if (!file) {
            const int error = errno;
            ::close(fd);
            errno = error;
        }
    }
#endif
    errorNumber = file ? 0 : (errno != 0 ? errno : EIO);
    return file;
}

}  // namespace kr3::lin
