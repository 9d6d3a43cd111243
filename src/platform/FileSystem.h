#pragma once

// Path operations on UTF-8 byte paths, safe from any thread. Nothing here that removes or changes a path
// follows a symbolic link in its last element: a link is removed as a link, and a folder is listed only
// when it is a real folder. Failures carry the system's error number.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"

namespace platform {

inline constexpr char kPathSeparator = '/';

enum class PathType { Missing, File, Directory, SymbolicLink, Other };
enum class LinkHandling { Follow, NoFollow };

[[nodiscard]] PathType pathType(const std::string& path, LinkHandling links);

struct DirectoryEntry {
    std::string name;
    PathType type;  // of the entry itself, never of what a link points to
};

// The entries of a real folder, "." and ".." left out; a symbolic link to a folder is refused (ENOTDIR).
[[nodiscard]] FileResult listDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// Creates the folder and every missing parent; a folder that exists, or that someone else creates at the
// same moment, counts as success. A non-folder in the way fails.
[[nodiscard]] FileResult createDirectories(const std::string& path);

[[nodiscard]] FileResult removeFile(const std::string& path);
[[nodiscard]] FileResult removeDirectory(const std::string& path);
// Replaces an existing target file.
[[nodiscard]] FileResult renamePath(const std::string& oldPath, const std::string& newPath);
// Fails with EEXIST, changing nothing, when something exists at `newPath`.
[[nodiscard]] FileResult renameWithoutReplacing(const std::string& oldPath, const std::string& newPath);

// A path is read-only when its owner may not write it; `mode` holds its permission bits.
[[nodiscard]] FileResult readOnlyState(const std::string& path, bool& readOnly, uint32_t& mode);
// Gives the owner write (and, for a folder, search) permission.
[[nodiscard]] FileResult makeOwnerWritable(const std::string& path);

}  // namespace platform
