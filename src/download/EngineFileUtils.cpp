#include "download/EngineFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <vector>

#include "download/EngineLog.h"
#include "platform/FileErrors.h"
#include "utils/StringUtils.h"

namespace EngineFileUtils {
namespace {

using download::logError;
using download::logTrace;

constexpr mode_t kNewFileMode = 0666;  // narrowed by the process's umask

std::string nativePath(const std::wstring& path) { return StringUtils::toUTF8(path); }

// Opens without following a symbolic link; -1 with `error` set on failure.
int openNoFollow(const std::wstring& path, int flags, uint32_t& error) {
    int descriptor;
    do {
        descriptor = ::open(nativePath(path).c_str(), flags | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) error = platform::lastNativeFileError();
    return descriptor;
}

bool writeAll(int descriptor, std::string_view bytes, uint32_t& error) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0) {
            if (errno == EINTR) continue;
            error = platform::lastNativeFileError();
            return false;
        }
        written += static_cast<size_t>(result);
    }
    return true;
}

bool linkStatus(const std::wstring& path, struct stat& status) {
    return ::lstat(nativePath(path).c_str(), &status) == 0;
}

// Copies a regular file to a new path that must not exist yet.
bool copyToNewFile(const std::wstring& newPath, const std::wstring& oldPath, uint32_t& error) {
    std::error_code code;
    if (std::filesystem::copy_file(std::filesystem::path(nativePath(oldPath)),
                                   std::filesystem::path(nativePath(newPath)),
                                   std::filesystem::copy_options::none, code)) {
        return true;
    }
    error = platform::nativeFileError(code.value());
    // A partial copy goes; an existing target was never touched.
    if (code != std::errc::file_exists) ::unlink(nativePath(newPath).c_str());
    return false;
}

}  // namespace

bool createDirectoryTree(const std::wstring& path, uint32_t& error, orra::AbstractLogger* /*logger*/) {
    if (path.empty()) {
        error = platform::kErrorPathNotFound;
        return false;
    }
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(nativePath(path)), code);
    // Another thread may have made it at the same moment; what counts is a folder at the path.
    if (std::filesystem::is_directory(std::filesystem::path(nativePath(path)))) return true;
    error = code ? platform::nativeFileError(code.value()) : platform::kErrorAlreadyExists;
    return false;
}

bool createEmptyFile(const std::wstring& path, uint32_t& error, orra::AbstractLogger* logger) {
    const int descriptor = openNoFollow(path, O_WRONLY | O_CREAT | O_TRUNC, error);
    if (descriptor < 0) {
        logError(logger, L"Failed to create a file at %s. Error (%d)", path, error);
        return false;
    }
    ::close(descriptor);
    return true;
}

bool createAndWriteFile(const std::wstring& path, std::string_view bytes, uint32_t& error,
                        orra::AbstractLogger* logger) {
    const int descriptor = openNoFollow(path, O_WRONLY | O_CREAT | O_TRUNC, error);
    if (descriptor < 0) {
        logError(logger, L"Failed to create file at path :%s Error:%d", path, error);
        return false;
    }
    const bool written = writeAll(descriptor, bytes, error);
    if (!written) logError(logger, L"Failed to write in file ERROR_VAL:%d\n", error);
    if (::close(descriptor) != 0 && written) {
        error = platform::lastNativeFileError();
        logError(logger, L"Failed to write in file ERROR_VAL:%d\n", error);
        return false;
    }
    return written;
}

bool createAndWriteFile(const std::wstring& path, std::string_view bytes, orra::AbstractLogger* logger) {
    uint32_t error = 0;
    return createAndWriteFile(path, bytes, error, logger);
}

bool deleteFile(const std::wstring& path, uint32_t& error, orra::AbstractLogger* logger) {
    struct stat status {};
    if (!linkStatus(path, status)) {
        logTrace(logger, L"File does not exist at %s", path);
        return true;
    }
    if (::unlink(nativePath(path).c_str()) != 0) {
        error = platform::lastNativeFileError();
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
        DIR* stream = ::opendir(nativePath(directory).c_str());
        if (!stream) {
            error = platform::lastNativeFileError();
            return false;
        }
        errno = 0;
        while (const dirent* entry = ::readdir(stream)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::wstring child = directory + L'/' + StringUtils::fromUTF8(name);
            struct stat status {};
            // A link is an entry like a file: removed, never followed.
            if (linkStatus(child, status) && S_ISDIR(status.st_mode)) {
                work.push_back(child);
                directories.push_back(child);
            } else {
                files.push_back(child);
            }
            errno = 0;
        }
        const int enumerationError = errno;
        ::closedir(stream);
        if (enumerationError != 0) {
            error = platform::nativeFileError(enumerationError);
            return false;
        }
    }
    for (const std::wstring& file : files) {
        if (::unlink(nativePath(file).c_str()) != 0 && errno != ENOENT) {
            error = platform::lastNativeFileError();
            return false;
        }
    }
    for (auto directory = directories.rbegin(); directory != directories.rend(); ++directory) {
        if (::rmdir(nativePath(*directory).c_str()) != 0) {
            error = platform::lastNativeFileError();
            return false;
        }
    }
    return true;
}

bool removeDirectoryIfEmpty(const std::wstring& path, bool& removed, uint32_t& error,
                            orra::AbstractLogger* logger) {
    removed = false;
    if (::rmdir(nativePath(path).c_str()) == 0) {
        removed = true;
        return true;
    }
    if (errno == ENOTEMPTY || errno == EEXIST || errno == ENOENT) return true;
    error = platform::lastNativeFileError();
    logTrace(logger, L"Failed to remove the folder %s. Error (%d)", path, error);
    return false;
}

bool extendFile(const std::wstring& path, uint32_t& error, uint64_t size, orra::AbstractLogger* logger) {
    const int descriptor = openNoFollow(path, O_WRONLY, error);
    if (descriptor < 0) {
        logError(logger, L"Failed to open the file handle at %s. Error (%d)", path, error);
        return false;
    }
    logTrace(logger, L"file size to which we have to extend is %llu", size);
    if (size > static_cast<uint64_t>(LLONG_MAX)) {
        error = platform::kErrorInvalidParameter;
        logError(logger, L"Failed to move the file pointer to %llu. Error - %d", size, error);
        ::close(descriptor);
        return false;
    }
    int result;
    do {
        result = ::ftruncate(descriptor, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        error = platform::lastNativeFileError();
        logError(logger, L"Failed to set the end of the file to size %llu. Error - %d", size, error);
    }
    ::close(descriptor);
    return result == 0;
}

bool isDirectory(const std::wstring& path, orra::AbstractLogger* logger) {
    struct stat status {};
    if (!linkStatus(path, status)) {
        logError(logger, L"Failed to get the directory attributes for - %s. Error is %d.", path,
                 platform::lastNativeFileError());
        return false;
    }
    logTrace(logger, L"The file attributes of directory - %s is %d", path, status.st_mode);
    return S_ISDIR(status.st_mode);
}

bool fileExists(const std::wstring& path, orra::AbstractLogger* logger) {
    struct stat status {};
    if (linkStatus(path, status)) return true;
    logTrace(logger, L"File does not exist at %s", path);
    return false;
}

bool renameFile(const std::wstring& newPath, const std::wstring& oldPath, uint32_t& error,
                orra::AbstractLogger* logger) {
    if (newPath.empty() || oldPath.empty()) {
        logTrace(logger, L"invalid params for renameFile");
        return false;
    }
    const std::string from = nativePath(oldPath);
    const std::string to = nativePath(newPath);
    uint32_t failure = 0;
    // A hard link never replaces an existing target; the old name is dropped afterwards.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
    } else if (errno == EXDEV) {
        if (copyToNewFile(newPath, oldPath, failure)) ::unlink(from.c_str());
    } else if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
        // The file system has no hard links: rename, once nothing is there to be replaced.
        struct stat status {};
        if (linkStatus(newPath, status)) {
            failure = platform::kErrorFileExists;
        } else if (::rename(from.c_str(), to.c_str()) != 0) {
            failure = platform::lastNativeFileError();
        }
    } else {
        failure = platform::lastNativeFileError();
    }
    if (failure != 0) {
        error = failure;
        logError(logger, L"Failed to rename file from %s to %s. The error is :%d", oldPath, newPath, error);
        return false;
    }
    return true;
}

bool utf8ToWide(std::string_view bytes, std::wstring& text) { return StringUtils::convertUTF8ToNative(bytes, text); }

bool wideToUtf8(std::wstring_view text, std::string& bytes) { return StringUtils::convertNativeToUTF8(text, bytes); }

bool parseDecimalDigits(std::wstring_view text, uint64_t& value) {
    value = 0;
    for (const wchar_t character : text) {
        if (character < L'0' || character > L'9') {
            value = 0;
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(character - L'0');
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

std::wstring toDecimalString(uint64_t value) { return std::to_wstring(value); }

}  // namespace EngineFileUtils
