#pragma once

// Reads a whole regular file into memory, from any thread. Anything else at the path (a folder, a device,
// a pipe) is refused rather than read, so a path never makes a reader block or run without end.

#include <string>

namespace platform {

// `path` is a UTF-8 byte path; a symbolic link is followed.
[[nodiscard]] bool readFileBytes(const std::string& path, std::string& out);

}  // namespace platform
