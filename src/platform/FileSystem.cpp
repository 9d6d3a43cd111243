/*
 * Most operations here are single POSIX calls that hand back errno, while listing and permission
 * work go through OpenDirectory. createDirectories builds a path from the top down, with pathType
 * telling an existing folder from another obstacle. No state is kept between calls.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/OpenDirectory.h"

namespace platform {
namespace {

FileResult makeOneDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    // Saved first, because the stat inside pathType may overwrite errno.
    const int error = errno;
    if (error == EEXIST && pathType(path, LinkHandling::Follow) == PathType::Directory) return {};
    return {error};
}

}  // namespace

PathType pathType(const std::string& path, LinkHandling links) {
    struct stat status {};
    const int result =
        links == LinkHandling::Follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    // A failed stat of any kind counts as Missing, for example when a parent folder may not be
    // searched.
    if (result != 0) return PathType::Missing;
    return pathTypeOfMode(status.st_mode);
}

FileResult listDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
    // Cleared first, so a failed open leaves no entries from an earlier call.
    entries.clear();
    OpenDirectory folder;
    if (FileResult opened = OpenDirectory().openChild(path, folder); !opened) return opened;
    return folder.list(entries);
}

FileResult createDirectories(const std::string& path) {
    if (path.empty()) return {ENOENT};
    if (pathType(path, LinkHandling::Follow) == PathType::Directory) return {};
    // Starting at 1 passes over a leading separator: "/a/b" makes "/a" in this loop and "/a/b" in
    // the last line.
    for (size_t next = path.find(kPathSeparator, 1); next != std::string::npos;
         next = path.find(kPathSeparator, next + 1)) {
        // A doubled separator adds no new folder: in "a//b" the second one is skipped.
        if (path[next - 1] == kPathSeparator) continue;
        if (FileResult made = makeOneDirectory(path.substr(0, next)); !made) return made;
    }
    // With a trailing separator the loop has already made the full path.
    if (path.back() == kPathSeparator) return {};
    return makeOneDirectory(path);
}

FileResult removeFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return {errno};
    return {};
}

FileResult removeDirectory(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) return {errno};
    return {};
}

FileResult renamePath(const std::string& oldPath, const std::string& newPath) {
    if (::rename(oldPath.c_str(), newPath.c_str()) != 0) return {errno};
    return {};
}

FileResult renameWithoutReplacing(const std::string& oldPath, const std::string& newPath) {
    if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return {};
    // These two mean the flag is not supported; any other error, EEXIST included, is the final
    // answer.
    if (errno != EINVAL && errno != ENOSYS) return {errno};
    // A file system without the flag: a hard link cannot replace either.
    if (::link(oldPath.c_str(), newPath.c_str()) != 0) return {errno};
    if (::unlink(oldPath.c_str()) != 0) return {errno};
    return {};
}

FileResult readOnlyState(const std::string& path, bool& readOnly, uint32_t& mode) {
    return OpenDirectory().readOnlyState(path, readOnly, mode);
}

FileResult makeOwnerWritable(const std::string& path) {
    return OpenDirectory().makeOwnerWritable(path);
}

}  // namespace platform
