#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

PathType typeOf(mode_t mode) {
    if (S_ISREG(mode)) return PathType::File;
    if (S_ISDIR(mode)) return PathType::Directory;
    if (S_ISLNK(mode)) return PathType::SymbolicLink;
    return PathType::Other;
}

FileResult makeOneDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    const int error = errno;
    if (error == EEXIST && pathType(path, LinkHandling::Follow) == PathType::Directory) return {};
    return {error};
}

}  // namespace

PathType pathType(const std::string& path, LinkHandling links) {
    struct stat status {};
    const int result =
        links == LinkHandling::Follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result != 0) return PathType::Missing;
    return typeOf(status.st_mode);
}

FileResult listDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return {errno == ELOOP ? ENOTDIR : errno};
    DIR* directory = ::fdopendir(descriptor);
    if (directory == nullptr) {
        const int error = errno;
        ::close(descriptor);
        return {error};
    }
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat status {};
        PathType type = PathType::Missing;
        if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            type = typeOf(status.st_mode);
        entries.push_back({entry->d_name, type});
    }
    ::closedir(directory);
    return {};
}

FileResult createDirectories(const std::string& path) {
    if (path.empty()) return {ENOENT};
    if (pathType(path, LinkHandling::Follow) == PathType::Directory) return {};
    for (size_t next = path.find(kPathSeparator, 1); next != std::string::npos;
         next = path.find(kPathSeparator, next + 1)) {
        if (path[next - 1] == kPathSeparator) continue;
        if (FileResult made = makeOneDirectory(path.substr(0, next)); !made) return made;
    }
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
    if (errno != EINVAL && errno != ENOSYS) return {errno};
    // A file system without the flag: a hard link cannot replace either.
    if (::link(oldPath.c_str(), newPath.c_str()) != 0) return {errno};
    if (::unlink(oldPath.c_str()) != 0) return {errno};
    return {};
}

FileResult readOnlyState(const std::string& path, bool& readOnly, uint32_t& mode) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {errno};
    mode = status.st_mode & 07777;
    readOnly = (status.st_mode & S_IWUSR) == 0;
    return {};
}

FileResult makeOwnerWritable(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {errno};
    if (S_ISLNK(status.st_mode)) return {ELOOP};
    mode_t mode = (status.st_mode & 07777) | S_IWUSR;
    if (S_ISDIR(status.st_mode)) mode |= S_IRUSR | S_IXUSR;
    if (::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0) return {errno};
    return {};
}

}  // namespace platform
