#pragma once
// Replacing a file's content so that the file never holds half of it, where
// its folder allows it: the configuration file and the spline backup file are
// both written this way.

#include <string>

namespace kr3::lin {

// Makes `bytes` the content of `fileName`. They go to a new file in the same
// folder, which replaces the target only once every byte is written and the
// file is closed; if anything fails the new file goes again and the target
// keeps what it held. Where the folder takes no new file, or the target's
// name leaves no room for the new file's, an existing target is written over
// in place instead; its old content, read beforehand, is written back if the
// new one fails part-way (a target it cannot read is left alone). Returns 0,
// or the system's error number of the failure.
// A target that leads elsewhere through a symbolic link is replaced where it
// lies; one that is not a plain file is refused like the reader refuses it.
int ReplaceFileContents(const std::string& fileName, const std::string& bytes);

}  // namespace kr3::lin
