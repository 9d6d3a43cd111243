#pragma once

// The download engine's own file, folder and text functions. Stateless; safe from any thread. `error`
// receives the native system error number on failure (5 access denied, 112 disk full, 3 path not found,
// ...). Nothing here follows a symbolic link when it deletes, extends or writes. Lines go to `logger`
// when one is given.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orra {
class AbstractLogger;
}

namespace platform {
class File;
}

namespace EngineFileUtils {

// An existing folder counts as success.
[[nodiscard]] bool createDirectoryTree(const std::wstring& path, uint32_t& error,
                                       orra::AbstractLogger* logger = nullptr);
// Creates or truncates.
[[nodiscard]] bool createEmptyFile(const std::wstring& path, uint32_t& error,
                                   orra::AbstractLogger* logger = nullptr);
enum class FileOpening { Created, Existing, Failed };
// Creates the file open for reading and writing; Existing when the name is taken, with `file` open on it
// only when it is a regular file (a link is never followed). Logs nothing, so a caller may try this first
// and fall back to the functions here.
[[nodiscard]] FileOpening createOrOpenFile(const std::wstring& path, platform::File& file);
[[nodiscard]] bool createAndWriteFile(const std::wstring& path, std::string_view bytes,
                                      orra::AbstractLogger* logger = nullptr);
[[nodiscard]] bool createAndWriteFile(const std::wstring& path, std::string_view bytes, uint32_t& error,
                                      orra::AbstractLogger* logger = nullptr);
// A missing path is success. A symbolic link is removed itself.
[[nodiscard]] bool deleteFile(const std::wstring& path, uint32_t& error,
                              orra::AbstractLogger* logger = nullptr);
// Deletes the folder and everything in it; a link inside is removed, never followed. False with `error`
// untouched when the path is not a folder.
[[nodiscard]] bool deleteDirectoryTree(const std::wstring& path, uint32_t& error,
                                       orra::AbstractLogger* logger = nullptr);
// Removes the folder only when it is empty; a folder that still holds anything stays and is success
// with `removed` false.
[[nodiscard]] bool removeDirectoryIfEmpty(const std::wstring& path, bool& removed, uint32_t& error,
                                          orra::AbstractLogger* logger = nullptr);
// Sets the end of an existing file at `size` (64-bit); the new part reads as zero bytes.
[[nodiscard]] bool extendFile(const std::wstring& path, uint32_t& error, uint64_t size,
                              orra::AbstractLogger* logger = nullptr);
// The same on a file open for writing. One known to be `size` already is left as it is: a new file is
// not cut to nothing, which on some file systems would make its close write it out in full.
[[nodiscard]] bool extendFile(platform::File& file, std::optional<uint64_t> knownSize, uint32_t& error,
                              uint64_t size, orra::AbstractLogger* logger = nullptr);
[[nodiscard]] bool isDirectory(const std::wstring& path, orra::AbstractLogger* logger = nullptr);
[[nodiscard]] bool fileExists(const std::wstring& path, orra::AbstractLogger* logger = nullptr);
// The line fileExists writes for a missing path, for a caller that learnt it another way.
void logMissingFile(const std::wstring& path, orra::AbstractLogger* logger);
// Moves oldPath to newPath, copying across file systems when needed.
[[nodiscard]] bool renameFile(const std::wstring& newPath, const std::wstring& oldPath, uint32_t& error,
                              orra::AbstractLogger* logger = nullptr);
enum class FileMove { Moved, TargetTaken, Failed };
// Moves oldPath to newPath on one file system, never over anything at newPath. Logs nothing, so a caller
// may try this first and fall back to renameFile.
[[nodiscard]] FileMove moveToFreeName(const std::wstring& newPath, const std::wstring& oldPath);
// The user's temporary folder, ending in the path separator.
[[nodiscard]] bool getTempPath(std::wstring& path, orra::AbstractLogger* logger = nullptr);

[[nodiscard]] bool utf8ToWide(std::string_view bytes, std::wstring& text);
[[nodiscard]] bool wideToUtf8(std::wstring_view text, std::string& bytes);
// Every character must be 0..9 and the value at most 2^64 - 1; otherwise the value is 0 and the result
// false. Empty gives 0 and true.
[[nodiscard]] bool parseDecimalDigits(std::wstring_view text, uint64_t& value);
// Leading blanks, an optional sign, digits up to the first other character; 0 when there are none.
[[nodiscard]] int32_t parseInteger(std::wstring_view text);
[[nodiscard]] std::wstring toDecimalString(uint64_t value);

}  // namespace EngineFileUtils
