#pragma once

// A folder held open, reached without following a symbolic link. Its entries are worked on through it, by
// name, so that a folder swapped for a link while it is being walked is never followed. One owner at a
// time; the descriptor closes with the object.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileSystem.h"

namespace platform {

// The kind of path a stat mode describes.
[[nodiscard]] PathType pathTypeOfMode(uint32_t mode);

class OpenDirectory {
  public:
    // The process's working folder: names given to it are plain paths, relative or absolute.
    OpenDirectory() = default;
    ~OpenDirectory();
    OpenDirectory(OpenDirectory&& other) noexcept;
    OpenDirectory& operator=(OpenDirectory&& other) noexcept;
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;

    // The real folder `name` inside this one; a link or a file there gives ENOTDIR.
    [[nodiscard]] FileResult openChild(const std::string& name, OpenDirectory& child) const;

    // The entries, "." and ".." left out.
    [[nodiscard]] FileResult list(std::vector<DirectoryEntry>& entries) const;
    // Of the entry itself, never of what a link points to; "." is the folder itself.
    [[nodiscard]] PathType typeOf(const std::string& name) const;
    // Read-only when its owner may not write it; `mode` holds its permission bits.
    [[nodiscard]] FileResult readOnlyState(const std::string& name, bool& readOnly, uint32_t& mode) const;
    // Gives the owner write (and, for a folder, search) permission; a link is refused (ELOOP).
    [[nodiscard]] FileResult makeOwnerWritable(const std::string& name) const;
    // A link is removed as a link.
    [[nodiscard]] FileResult removeFile(const std::string& name) const;
    [[nodiscard]] FileResult removeDirectory(const std::string& name) const;

  private:
    int descriptor_ = -100;  // AT_FDCWD until a child was opened into it
};

}  // namespace platform
