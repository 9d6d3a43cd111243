#include "download/EngineFileUtils.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "download/EngineLog.h"
#include "download/NativeFileError.h"
#include "platform/File.h"
#include "platform/FileErrors.h"
#include "platform/FileSystem.h"
#include "utils/FileUtils.h"
#include "utils/StringUtils.h"

namespace EngineFileUtils {
namespace {

using download::logError;
using download::logTrace;

std::string nativePath(const std::wstring& path) {
    return StringUtils::toUTF8(path);
}

platform::PathType typeOf(const std::wstring& path) {
    return platform::pathType(nativePath(path), platform::LinkHandling::NoFollow);
}

// Creates the file, or empties the regular file that is there; a link is refused, never followed.
bool openEmptied(const std::wstring& path, platform::File& file, uint32_t& error,
                 orra::AbstractLogger* logger) {
    const std::string native = nativePath(path);
    platform::FileResult result = file.open(native, platform::OpenMode::CreateExclusive);
    if (result.error == EEXIST) {
        result = file.open(native, platform::OpenMode::ReadWrite);
        if (result) result = file.truncate(0);
    }
    if (result) return true;
    error = download::nativeFileErrorOf(result, logger);
    return false;
}

// Copies a regular file to a new path that must not exist yet; a partial copy is removed.
bool copyToNewFile(const std::wstring& newPath, const std::wstring& oldPath, uint32_t& error,
                   orra::AbstractLogger* logger) {
    std::error_code code;
    if (std::filesystem::copy_file(std::filesystem::path(nativePath(oldPath)),
                                   std::filesystem::path(nativePath(newPath)),
                                   std::filesystem::copy_options::none, code)) {
        return true;
    }
    error = download::nativeFileErrorOf(platform::FileResult{code.value()}, logger);
    if (code != std::errc::file_exists) (void)platform::removeFile(nativePath(newPath));
    return false;
}

}  // namespace

bool createDirectoryTree(const std::wstring& path, uint32_t& error, orra::AbstractLogger* logger) {
    const platform::FileResult result = platform::createDirectories(nativePath(path));
    if (result) return true;
    error = download::nativeFileErrorOf(result, logger);
    return false;
}

bool createEmptyFile(const std::wstring& path, uint32_t& error, orra::AbstractLogger* logger) {
    platform::File file;
    if (!openEmptied(path, file, error, logger)) {
        logError(logger, L"Failed to create a file at %s. Error (%d)", path, error);
        return false;
    }
    return true;
}

FileOpening createOrOpenFile(const std::wstring& path, platform::File& file) {
    const std::string native = nativePath(path);
    const platform::FileResult created = file.open(native, platform::OpenMode::CreateNew);
    if (created) return FileOpening::Created;
    if (created.error != EEXIST) return FileOpening::Failed;
    if (!file.open(native, platform::OpenMode::ReadWrite) || typeOf(path) != platform::PathType::File)
        file.close();
    return FileOpening::Existing;
}

bool createAndWriteFile(const std::wstring& path, std::string_view bytes, uint32_t& error,
                        orra::AbstractLogger* logger) {
    platform::File file;
    if (!openEmptied(path, file, error, logger)) {
        logError(logger, L"Failed to create file at path :%s Error:%d", path, error);
        return false;
    }
    if (const platform::FileResult written = file.writeAll(bytes); !written) {
        error = download::nativeFileErrorOf(written, logger);
        logError(logger, L"Failed to write in file ERROR_VAL:%d\n", error);
        return false;
    }
    return true;
}

bool createAndWriteFile(const std::wstring& path, std::string_view bytes, orra::AbstractLogger* logger) {
    uint32_t error = 0;
    return createAndWriteFile(path, bytes, error, logger);
}

bool deleteFile(const std::wstring& path, uint32_t& error, orra::AbstractLogger* logger) {
    // The common cases in one system call; any other failure looks first, and logs what fails.
    const platform::FileResult removedAtOnce = platform::removeFile(nativePath(path));
    if (removedAtOnce) return true;
    if (removedAtOnce.error == ENOENT) {
        logMissingFile(path, logger);
        return true;
    }
    if (typeOf(path) == platform::PathType::Missing) {
        logMissingFile(path, logger);
        return true;
    }
    if (const platform::FileResult removed = platform::removeFile(nativePath(path)); !removed) {
        error = download::nativeFileErrorOf(removed, logger);
        logTrace(logger, L"Failed to delete file at path:%ls error:%d", path, error);
        return false;
    }
    return true;
}

bool deleteDirectoryTree(const std::wstring& path, uint32_t& error, orra::AbstractLogger* logger) {
    if (!isDirectory(path, logger)) return false;
    std::vector<std::wstring> work{path};
    std::vector<std::wstring> directories{path};
    std::vector<std::wstring> files;
    while (!work.empty()) {
        const std::wstring directory = work.back();
        work.pop_back();
        std::vector<platform::DirectoryEntry> entries;
        if (const platform::FileResult listed = platform::listDirectory(nativePath(directory), entries);
            !listed) {
            error = download::nativeFileErrorOf(listed, logger);
            return false;
        }
        for (const platform::DirectoryEntry& entry : entries) {
            const std::wstring child = directory + L'/' + StringUtils::fromUTF8(entry.name);
            // A link is an entry like a file: removed, never followed.
            if (entry.type == platform::PathType::Directory) {
                work.push_back(child);
                directories.push_back(child);
            } else {
                files.push_back(child);
            }
        }
    }
    for (const std::wstring& file : files) {
        const platform::FileResult removed = platform::removeFile(nativePath(file));
        if (!removed && removed.error != ENOENT) {
            error = download::nativeFileErrorOf(removed, logger);
            return false;
        }
    }
    // Children were always listed after their parents, so the reversed list removes them first.
    for (auto directory = directories.rbegin(); directory != directories.rend(); ++directory) {
        if (const platform::FileResult removed = platform::removeDirectory(nativePath(*directory));
            !removed) {
            error = download::nativeFileErrorOf(removed, logger);
            return false;
        }
    }
    return true;
}

bool removeDirectoryIfEmpty(const std::wstring& path, bool& removed, uint32_t& error,
                            orra::AbstractLogger* logger) {
    removed = false;
    const platform::FileResult result = platform::removeDirectory(nativePath(path));
    if (result) {
        removed = true;
        return true;
    }
    if (result.error == ENOTEMPTY || result.error == EEXIST || result.error == ENOENT) return true;
    error = download::nativeFileErrorOf(result, logger);
    logTrace(logger, L"Failed to remove the folder %s. Error (%d)", path, error);
    return false;
}

bool extendFile(const std::wstring& path, uint32_t& error, uint64_t size, orra::AbstractLogger* logger) {
    platform::File file;
    if (const platform::FileResult opened = file.open(nativePath(path), platform::OpenMode::ReadWrite);
        !opened) {
        error = download::nativeFileErrorOf(opened, logger);
        logError(logger, L"Failed to open the file handle at %s. Error (%d)", path, error);
        return false;
    }
    return extendFile(file, std::nullopt, error, size, logger);
}

bool extendFile(platform::File& file, std::optional<uint64_t> knownSize, uint32_t& error, uint64_t size,
                orra::AbstractLogger* logger) {
    logTrace(logger, L"file size to which we have to extend is %llu", size);
    if (knownSize == size) return true;
    if (const platform::FileResult extended = file.truncate(size); !extended) {
        error = download::nativeFileErrorOf(extended, logger);
        logError(logger, L"Failed to set the end of the file to size %llu. Error - %d", size, error);
        return false;
    }
    return true;
}

bool isDirectory(const std::wstring& path, orra::AbstractLogger* logger) {
    const platform::PathType type = typeOf(path);
    if (type == platform::PathType::Missing) {
        logError(logger, L"Failed to get the directory attributes for - %s. Error is %d.", path,
                 platform::kErrorPathNotFound);
        return false;
    }
    logTrace(logger, L"The file attributes of directory - %s is %d", path, static_cast<int>(type));
    return type == platform::PathType::Directory;
}

bool fileExists(const std::wstring& path, orra::AbstractLogger* logger) {
    if (typeOf(path) != platform::PathType::Missing) return true;
    logMissingFile(path, logger);
    return false;
}

void logMissingFile(const std::wstring& path, orra::AbstractLogger* logger) {
    logTrace(logger, L"File does not exist at %s", path);
}

bool renameFile(const std::wstring& newPath, const std::wstring& oldPath, uint32_t& error,
                orra::AbstractLogger* logger) {
    if (newPath.empty() || oldPath.empty()) {
        logTrace(logger, L"invalid params for renameFile");
        return false;
    }
    uint32_t failure = 0;
    // Never over an existing target: the caller decides what a taken name means.
    const platform::FileResult moved =
        platform::renameWithoutReplacing(nativePath(oldPath), nativePath(newPath));
    if (moved.error == EXDEV) {
        if (copyToNewFile(newPath, oldPath, failure, logger)) (void)platform::removeFile(nativePath(oldPath));
    } else if (!moved) {
        failure = download::nativeFileErrorOf(moved, logger);
    }
    if (failure != 0) {
        error = failure;
        logError(logger, L"Failed to rename file from %s to %s. The error is :%d", oldPath, newPath, error);
        return false;
    }
    return true;
}

FileMove moveToFreeName(const std::wstring& newPath, const std::wstring& oldPath) {
    const platform::FileResult moved =
        platform::renameWithoutReplacing(nativePath(oldPath), nativePath(newPath));
    if (moved) return FileMove::Moved;
    return moved.error == EEXIST ? FileMove::TargetTaken : FileMove::Failed;
}

bool getTempPath(std::wstring& path, orra::AbstractLogger* /*logger*/) {
    return FileUtils::getTempPath(path);
}

bool utf8ToWide(std::string_view bytes, std::wstring& text) {
    return StringUtils::convertUTF8ToNative(bytes, text);
}

bool wideToUtf8(std::wstring_view text, std::string& bytes) {
    return StringUtils::convertNativeToUTF8(text, bytes);
}

bool parseDecimalDigits(std::wstring_view text, uint64_t& value) {
    value = 0;
    for (const wchar_t character : text) {
        const auto digit = static_cast<uint64_t>(character - L'0');
        // A number past 2^64 - 1 would wrap to a small one, which a caller could take for a valid length.
        if (character < L'0' || character > L'9' || value > (UINT64_MAX - digit) / 10) {
            value = 0;
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}

int32_t parseInteger(std::wstring_view text) {
    // The shared conversion also reads "0x"; here a number is decimal only.
    const size_t first = text.find_first_not_of(L" \t\r\n\v\f+-");
    if (first != std::wstring_view::npos && first + 1 < text.size() && text[first] == L'0' &&
        (text[first + 1] == L'x' || text[first + 1] == L'X')) {
        return 0;
    }
    const int64_t value = StringUtils::convertStringToInt64(text);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::wstring toDecimalString(uint64_t value) {
    return std::to_wstring(value);
}

}  // namespace EngineFileUtils
