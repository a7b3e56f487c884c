#include "linearization/file_access.h"

#include <cerrno>

#ifdef _WIN32
#include <filesystem>
#endif

namespace kr3::lin {

FileHandle OpenFile(const std::string& fileName, const char* mode, int& errorNumber) {
    errno = 0;
#ifdef _WIN32
    // The narrow fopen would read the name in the ANSI code page.
    const std::filesystem::path path(reinterpret_cast<const char8_t*>(fileName.c_str()));
    std::wstring wideMode;
    for (const char* m = mode; *m; ++m) wideMode += static_cast<wchar_t>(*m);
    FileHandle file(_wfopen(path.c_str(), wideMode.c_str()));
#else
    FileHandle file(std::fopen(fileName.c_str(), mode));
#endif
    errorNumber = file ? 0 : (errno != 0 ? errno : EIO);
    return file;
}

}  // namespace kr3::lin
