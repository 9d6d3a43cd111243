#pragma once

// An open file: one descriptor, closed when the object goes. Paths are UTF-8 byte strings. The modes
// that write never follow a symbolic link in the last path element; reading does. An object is used by
// one thread at a time (or under the caller's lock); a forked child opens its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The error number of a failed operation; 0 is success.
struct FileResult {
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

// Access denied, as the system's permission fallbacks understand it.
[[nodiscard]] bool isAccessDenied(int error);

enum class OpenMode {
    Read,             // an existing file, following a symbolic link
    ReadWrite,        // an existing file, read and write anywhere
    Append,           // an existing file, every write lands at its end
    CreateExclusive,  // a new file for writing; fails when the name exists
    CreateNew,        // a new file for reading and writing; fails when the name exists
};

class File {
  public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes what was open first. New files get mode 0600.
    [[nodiscard]] FileResult open(const std::string& path, OpenMode mode);
    void close();
    [[nodiscard]] bool isOpen() const { return descriptor_ >= 0; }

    // Reads up to `size` bytes at the current position; `got` 0 means the end.
    [[nodiscard]] FileResult read(void* buffer, size_t size, size_t& got);
    // Writes all of `bytes` in one call where the system allows, so an appended line is never split.
    [[nodiscard]] FileResult writeAll(std::string_view bytes);
    // Positioned transfers that leave the current position alone, for files that several parts of one
    // object are read and written at once. `got` 0 means the end of the file.
    [[nodiscard]] FileResult readAt(uint64_t offset, void* buffer, size_t size, size_t& got);
    [[nodiscard]] FileResult writeAllAt(uint64_t offset, std::string_view bytes);
    [[nodiscard]] FileResult size(uint64_t& bytes) const;
    [[nodiscard]] FileResult truncate(uint64_t bytes);
    [[nodiscard]] FileResult seekToStart();

  private:
    int descriptor_ = -1;
};

// A fresh name for a temporary file next to `path` (same folder, so a rename into place is atomic).
[[nodiscard]] std::string temporaryNameBeside(const std::string& path);

enum class PublishResult { Created, Exists, Failed };

// Creates `path` holding `content` so that no other process ever sees it partly written: the content
// goes to a private temporary file beside it, which is then linked into place unless the name exists.
[[nodiscard]] PublishResult publishNewFile(const std::string& path, std::string_view content);

}  // namespace platform
