#include "utils/FileUtils.h"

#include <new>

#include "platform/FileBytes.h"
#include "platform/FileSystem.h"
#include "platform/OpenDirectory.h"
#include "platform/UserFolders.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr wchar_t kComponent[] = L"FileUtils";
constexpr wchar_t kSeparator = L'/';

template <typename... Args>
void logFile(orra::AbstractLogger* logger, orra::LogLevel level, std::wstring_view format,
             const Args&... args) {
    orra::logUtility(logger, level, kComponent, format, args...);
}

std::wstring wide(const std::string& path) {
    return StringUtils::fromUTF8(path);
}

// `name` inside `folder`; `path` names it in log lines.
bool deleteFileAt(const platform::OpenDirectory& folder, const std::string& name, const std::string& path,
                  ReadOnlyHandling readOnlyHandling, orra::AbstractLogger* logger) {
    if (folder.typeOf(name) == platform::PathType::Missing)
        return true;
    platform::FileResult removed = folder.removeFile(name);
    if (removed) return true;
    bool readOnly = false;
    uint32_t mode = 0;
    if (platform::isAccessDenied(removed.error) && readOnlyHandling == ReadOnlyHandling::Clear &&
        folder.readOnlyState(name, readOnly, mode) && readOnly) {
        logFile(logger, orra::LogLevel::Debug,
                L"File '%s' is with read-only. Its attribute is: '%d'. UnSetting its read-only attr and "
                L"retry deleting",
                wide(path), mode);
        if (folder.makeOwnerWritable(name)) removed = folder.removeFile(name);
        if (removed) return true;
    }
    logFile(logger, orra::LogLevel::Error, L"Failed to delete file: '%s' LastError:%d", wide(path),
            removed.error);
    return false;
}

// One open folder of a delete in progress: its entries are taken one at a time.
struct FolderInWalk {
    platform::OpenDirectory folder;
    std::string name;  // within its parent; the whole path for the top folder
    std::string path;
    std::vector<platform::DirectoryEntry> entries;
    size_t next = 0;
};

void logReadOnlyFolder(orra::AbstractLogger* logger, const std::string& path, uint32_t mode) {
    logFile(logger, orra::LogLevel::Debug,
            L"Directory '%s' is with read-only. Its attribute is: '%d'. UnSetting its read-only attr and "
            L"retry deleting",
            wide(path), mode);
}

// Opens the real folder `walk.name` in `parent`; one its owner may not read is made accessible first.
bool openFolder(const platform::OpenDirectory& parent, FolderInWalk& walk, ReadOnlyHandling readOnlyHandling,
                orra::AbstractLogger* logger) {
    platform::FileResult opened = parent.openChild(walk.name, walk.folder);
    bool readOnly = false;
    uint32_t mode = 0;
    if (!opened && platform::isAccessDenied(opened.error) && readOnlyHandling == ReadOnlyHandling::Clear &&
        parent.typeOf(walk.name) == platform::PathType::Directory &&
        parent.readOnlyState(walk.name, readOnly, mode) && parent.makeOwnerWritable(walk.name)) {
        if (readOnly) logReadOnlyFolder(logger, walk.path, mode);
        opened = parent.openChild(walk.name, walk.folder);
    }
    return static_cast<bool>(opened);
}

// A folder's own write permission governs removing its entries, so it is cleared before them.
void prepareFolder(FolderInWalk& walk, Recursion recursion, ReadOnlyHandling readOnlyHandling,
                   orra::AbstractLogger* logger) {
    bool readOnly = false;
    uint32_t mode = 0;
    if (readOnlyHandling == ReadOnlyHandling::Clear && walk.folder.readOnlyState(".", readOnly, mode) &&
        readOnly) {
        logReadOnlyFolder(logger, walk.path, mode);
        (void)walk.folder.makeOwnerWritable(".");
    }
    if (recursion == Recursion::WholeTree) (void)walk.folder.list(walk.entries);
}

// Works on the byte paths the system lists, so a name that is not valid UTF-8 is still deleted. The walk
// goes through open folders with a stack of its own: no depth overflows the thread's stack, and a folder
// swapped for a link meanwhile is never followed (the link itself is removed, or left as a failure).
bool deleteDirectoryAt(const std::string& path, std::vector<std::wstring>& failedPaths, Recursion recursion,
                       ReadOnlyHandling readOnlyHandling, orra::AbstractLogger* logger,
                       SuccessLogging success) {
    const platform::OpenDirectory workingFolder;
    std::vector<FolderInWalk> stack;
    stack.push_back({{}, path, path, {}, 0});
    if (!openFolder(workingFolder, stack[0], readOnlyHandling, logger)) {
        logFile(logger, orra::LogLevel::Warn, L"Directory to delete not present at location '%s'",
                wide(path));
        return false;
    }
    prepareFolder(stack[0], recursion, readOnlyHandling, logger);
    bool removedTop = false;
    while (!stack.empty()) {
        FolderInWalk& current = stack.back();
        if (current.next < current.entries.size()) {
            const platform::DirectoryEntry& entry = current.entries[current.next++];
            const std::string child = current.path + platform::kPathSeparator + entry.name;
            FolderInWalk inner{{}, entry.name, child, {}, 0};
            if (entry.type == platform::PathType::Directory &&
                openFolder(current.folder, inner, readOnlyHandling, logger)) {
                prepareFolder(inner, recursion, readOnlyHandling, logger);
                stack.push_back(std::move(inner));
            } else if (!deleteFileAt(current.folder, entry.name, child, readOnlyHandling, logger)) {
                logFile(logger, orra::LogLevel::Warn, L"File %s failed to delete", wide(child));
                failedPaths.push_back(wide(child));
            }
            continue;
        }
        const FolderInWalk done = std::move(current);
        stack.pop_back();
        const platform::OpenDirectory& parent = stack.empty() ? workingFolder : stack.back().folder;
        if (platform::FileResult removed = parent.removeDirectory(done.name); !removed) {
            failedPaths.push_back(L"RemoveDirectoryFailed:" + wide(done.path));
            logFile(logger, orra::LogLevel::Info, L"Failed to remove directory %s Error %d", wide(done.path),
                    removed.error);
        } else if (stack.empty()) {
            removedTop = true;
        }
    }
    if (removedTop && success == SuccessLogging::Log) {
        logFile(logger, orra::LogLevel::Info, L"Successfully deleted directory from path: %s. Recursive: %d",
                wide(path), recursion == Recursion::WholeTree ? 1 : 0);
    }
    return removedTop;
}

std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == platform::kPathSeparator) path.pop_back();
    return path;
}

// The text as the C library's UTF-8 text mode reads it: a UTF-8 or UTF-16LE mark chooses the encoding,
// and CR LF pairs become LF.
std::wstring decodeText(std::string_view bytes) {
    std::wstring text;
    if (bytes.starts_with("\xFF\xFE")) {
        text = StringUtils::fromUTF16LE(bytes.substr(2));
    } else {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        text = StringUtils::fromUTF8(bytes);
    }
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

bool FileUtils::getTempPath(std::wstring& path) {
    std::string folder;
    if (!platform::userTempFolder(folder)) {
        logFile(nullptr, orra::LogLevel::Error,
                L"Refused the temporary folder %s: it must be a real folder of this user with mode 0700",
                wide(folder));
        return false;
    }
    path = wide(folder);
    return true;
}

bool FileUtils::getInstallFolder(std::wstring& /*path*/) {
    return false;
}

bool FileUtils::appendPath(std::wstring& path, std::wstring_view part) {
    if (path.empty() || part.empty()) return false;
    const size_t first = part.find_first_not_of(kSeparator);
    if (first == std::wstring_view::npos) return true;
    part.remove_prefix(first);
    if (path.back() != kSeparator) path += kSeparator;
    path += part;
    return true;
}

bool FileUtils::pathExists(const std::wstring& path, bool& isDirectory) {
    const platform::PathType type =
        platform::pathType(StringUtils::toUTF8(path), platform::LinkHandling::Follow);
    if (type == platform::PathType::Missing) return false;
    isDirectory = type == platform::PathType::Directory;
    return true;
}

bool FileUtils::createDirectoryIfMissing(const std::wstring& path) {
    bool isDirectory = false;
    if (pathExists(path, isDirectory)) return isDirectory;
    if (platform::FileResult made = platform::createDirectories(StringUtils::toUTF8(path)); !made) {
        logFile(nullptr, orra::LogLevel::Error, L"SHCreateDirectoryEx failed. Error: %d", made.error);
        return false;
    }
    return true;
}

bool FileUtils::renamePath(const std::wstring& oldPath, const std::wstring& newPath, PermissionRetry retry,
                           orra::AbstractLogger* logger) {
    const std::string from = StringUtils::toUTF8(oldPath);
    const std::string to = StringUtils::toUTF8(newPath);
    platform::FileResult moved = platform::renamePath(from, to);
    if (moved) return true;
    if (platform::isAccessDenied(moved.error) && retry == PermissionRetry::TryAdminAccess) {
        logFile(logger, orra::LogLevel::Info,
                L"Failed to rename path '%s' to '%s'. Trying to set administrative permissions.", oldPath,
                newPath);
        if (!grantAdminAccess(oldPath)) {
            logFile(logger, orra::LogLevel::Error, L"Failed to set permissions for path '%s'. LastError: %d",
                    oldPath, moved.error);
            return false;
        }
        logFile(logger, orra::LogLevel::Info, L"Trying to back up folder '%s' after setting permissions",
                oldPath);
        moved = platform::renamePath(from, to);
        if (moved) return true;
    }
    logFile(logger, orra::LogLevel::Error, L"Failed to rename path '%s' to '%s'. LastError: %d", oldPath,
            newPath, moved.error);
    return false;
}

bool FileUtils::deleteFile(const std::wstring& path, ReadOnlyHandling readOnly,
                           orra::AbstractLogger* logger) {
    const std::string narrowPath = StringUtils::toUTF8(path);
    return deleteFileAt(platform::OpenDirectory(), narrowPath, narrowPath, readOnly, logger);
}

bool FileUtils::deleteDirectory(const std::wstring& path, std::vector<std::wstring>& failedPaths,
                                Recursion recursion, ReadOnlyHandling readOnly, orra::AbstractLogger* logger,
                                SuccessLogging success) {
    return deleteDirectoryAt(withoutTrailingSeparators(StringUtils::toUTF8(path)), failedPaths, recursion,
                             readOnly, logger, success);
}

bool FileUtils::deleteDirectoryTree(const std::wstring& path) {
    std::vector<std::wstring> failedPaths;
    return deleteDirectory(path, failedPaths, Recursion::WholeTree, ReadOnlyHandling::Clear, nullptr,
                           SuccessLogging::Log);
}

bool FileUtils::readUTF8TextFile(const std::wstring& path, std::wstring& text) {
    try {
        std::string bytes;
        if (!platform::readFileBytes(StringUtils::toUTF8(path), bytes)) return false;
        text = decodeText(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool FileUtils::grantAdminAccess(const std::wstring& /*path*/) {
    return false;
}

bool FileUtils::getFileVersion(const std::wstring& /*path*/, std::wstring& /*version*/) {
    return false;
}
