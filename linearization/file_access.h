#pragma once
// Opening the program's files by their UTF-8 names, with the system's error
// number when that fails. Plain stdio underneath, so the readers that use it
// need no toolkit.

#include <cstdio>
#include <memory>
#include <string>

namespace kr3::lin {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// `mode` is an fopen mode ("rb", "wb"). On failure the handle is empty and
// `errorNumber` holds errno (for instance 2 for a missing file, 13 for a file
// the user may not read). On Linux only plain files open: a folder gives 21,
// a named pipe, a device or a socket 6, at once and without waiting.
FileHandle OpenFile(const std::string& fileName, const char* mode, int& errorNumber);

}  // namespace kr3::lin
