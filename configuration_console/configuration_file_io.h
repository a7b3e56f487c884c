#pragma once
// The configuration file on disk: reading it by name, and replacing it so that
// it never holds half a configuration. Plain C++ and stdio underneath.

#include <string>

#include "configuration_console/configuration_file_format.h"

namespace kr3::console {

// Opens the file (only a plain file opens: a folder gives the error number of
// a folder, a pipe or a device the one of no such device, at once and without
// waiting) and reads it. The file is closed again before this returns.
ConfigurationReading ReadConfigurationFile(const std::string& fileName, char separator);

// Makes `bytes` the content of `fileName`. They go to a new file in the same
// folder, which replaces the target only once every byte is written and the
// file is closed; if anything fails the new file goes again and the target
// keeps what it held. Returns 0, or the system's error number of the failure.
// A target that leads elsewhere through a symbolic link is replaced where it
// lies; one that is not a plain file is refused like the reader refuses it.
int ReplaceFileContents(const std::string& fileName, const std::string& bytes);

}  // namespace kr3::console
