#include "platform/OpenDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
static_assert(AT_FDCWD == -100);

PathType pathTypeOfMode(uint32_t mode) {
    if (S_ISREG(mode)) return PathType::File;
    if (S_ISDIR(mode)) return PathType::Directory;
    if (S_ISLNK(mode)) return PathType::SymbolicLink;
    return PathType::Other;
}

OpenDirectory::~OpenDirectory() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

OpenDirectory::OpenDirectory(OpenDirectory&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = AT_FDCWD;
}

OpenDirectory& OpenDirectory::operator=(OpenDirectory&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.descriptor_;
        other.descriptor_ = AT_FDCWD;
    }
    return *this;
}

FileResult OpenDirectory::openChild(const std::string& name, OpenDirectory& child) const {
    const int opened = ::openat(descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) return {errno == ELOOP ? ENOTDIR : errno};
    OpenDirectory made;
    made.descriptor_ = opened;
    child = std::move(made);
    return {};
}

FileResult OpenDirectory::list(std::vector<DirectoryEntry>& entries) const {
    entries.clear();
    // The listing consumes a descriptor of its own, so that this one stays open and at its start.
    const int listed = ::openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return {errno};
    DIR* directory = ::fdopendir(listed);
    if (directory == nullptr) {
        const int error = errno;
        ::close(listed);
        return {error};
    }
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat status {};
        PathType type = PathType::Missing;
        if (::fstatat(listed, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            type = pathTypeOfMode(status.st_mode);
        entries.push_back({entry->d_name, type});
    }
    ::closedir(directory);
    return {};
}

PathType OpenDirectory::typeOf(const std::string& name) const {
    struct stat status {};
    if (::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return PathType::Missing;
    return pathTypeOfMode(status.st_mode);
}

FileResult OpenDirectory::readOnlyState(const std::string& name, bool& readOnly, uint32_t& mode) const {
    struct stat status {};
    if (::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {errno};
    mode = status.st_mode & 07777;
    readOnly = (status.st_mode & S_IWUSR) == 0;
    return {};
}

FileResult OpenDirectory::makeOwnerWritable(const std::string& name) const {
    struct stat status {};
    if (::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {errno};
    if (S_ISLNK(status.st_mode)) return {ELOOP};
    mode_t mode = (status.st_mode & 07777) | S_IWUSR;
    if (S_ISDIR(status.st_mode)) mode |= S_IRUSR | S_IXUSR;
    if (::fchmodat(descriptor_, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0) return {errno};
    return {};
}

FileResult OpenDirectory::removeFile(const std::string& name) const {
    if (::unlinkat(descriptor_, name.c_str(), 0) != 0) return {errno};
    return {};
}

FileResult OpenDirectory::removeDirectory(const std::string& name) const {
    if (::unlinkat(descriptor_, name.c_str(), AT_REMOVEDIR) != 0) return {errno};
    return {};
}

}  // namespace platform
