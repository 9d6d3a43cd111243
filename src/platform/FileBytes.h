#pragma once

// Reads a whole regular file into memory, from any thread. Anything else at the path (a folder, a device,
// a pipe) is refused rather than read, so a path never makes a reader block or run without end.

#include <filesystem>
#include <string>

namespace platform {

[[nodiscard]] bool readFileBytes(const std::filesystem::path& path, std::string& out);

}  // namespace platform
