#pragma once
// The configuration file on disk, read by name. It is written through
// lin::ReplaceFileContents, so that it never holds half a configuration.

#include <string>

#include "configuration_console/configuration_file_format.h"

namespace kr3::console {

// Opens the file (only a plain file opens: a folder gives the error number of
// a folder, a pipe or a device the one of no such device, at once and without
// waiting) and reads it. The file is closed again before this returns.
ConfigurationReading ReadConfigurationFile(const std::string& fileName, char separator);

}  // namespace kr3::console
