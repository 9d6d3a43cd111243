/*
 * File operations here wrap POSIX descriptor calls and report a failure as its errno value. An
 * object owns at most one descriptor, with -1 for none; open closes the previous one first, and a
 * move hands it over. read, writeAll and seekToStart work with the descriptor's current position,
 * while readAt and writeAllAt carry their own offset. publishNewFile builds on these: it fills and
 * closes a temporary file, then links it to the final name.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>

namespace platform {
namespace {

int flagsFor(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read:
            return O_RDONLY;
        case OpenMode::ReadWrite:
            // O_NOFOLLOW makes open fail with ELOOP when the last path element is a symbolic link.
            return O_RDWR | O_NOFOLLOW;
        case OpenMode::Append:
            return O_WRONLY | O_APPEND | O_NOFOLLOW;
        case OpenMode::CreateExclusive:
            return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
        case OpenMode::CreateNew:
            return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    }
    return O_RDONLY;
}

}  // namespace

std::string temporaryNameBeside(const std::string& path) {
    // One generator per thread needs no lock. The process id keeps a forked child, which inherits
    // the generator's state, from producing its parent's names.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    return path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(generator() & 0xFFFFFFFFu);
}

bool isAccessDenied(int error) {
    return error == EACCES || error == EPERM;
}

File::~File() {
    close();
}

File::File(File&& other) noexcept : descriptor_(other.descriptor_) {
    // Otherwise both destructors would close the same descriptor.
    other.descriptor_ = -1;
}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the descriptor and then lose it.
    if (this != &other) {
        close();
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

FileResult File::open(const std::string& path, OpenMode mode) {
    close();
    // O_CLOEXEC keeps the descriptor out of programs started by exec. The 0600 counts only for the
    // creating modes, and the umask can narrow it.
    const int descriptor = ::open(path.c_str(), flagsFor(mode) | O_CLOEXEC, 0600);
    if (descriptor < 0) return {errno};
    descriptor_ = descriptor;
    return {};
}

void File::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

FileResult File::read(void* buffer, size_t size, size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer, size);
        // A count below size is passed on as success, so a caller that needs more must call again.
        if (count >= 0) {
            got = static_cast<size_t>(count);
            return {};
        }
        if (errno != EINTR) return {errno};
    }
}

FileResult File::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return {errno};
        }
        // A partial write goes on with the rest: if 4 of 10 bytes were taken, the next call gets
        // the other 6.
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return {};
}

FileResult File::readAt(uint64_t offset, void* buffer, size_t size, size_t& got) {
    got = 0;
    if (offset > static_cast<uint64_t>(INT64_MAX)) return {EINVAL};
    for (;;) {
        const ssize_t count = ::pread(descriptor_, buffer, size, static_cast<off_t>(offset));
        if (count >= 0) {
            got = static_cast<size_t>(count);
            return {};
        }
        if (errno != EINTR) return {errno};
    }
}

FileResult File::writeAllAt(uint64_t offset, std::string_view bytes) {
    // Subtracting avoids the wraparound that offset plus size could have, and the first test keeps
    // the subtraction itself from wrapping. At offset INT64_MAX - 5, 5 bytes pass and 6 are
    // refused.
    if (offset > static_cast<uint64_t>(INT64_MAX) || bytes.size() > static_cast<uint64_t>(INT64_MAX) - offset) {
        return {EINVAL};
    }
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0) {
            if (errno == EINTR) continue;
            return {errno};
        }
        if (count == 0) return {ENOSPC};  // no progress and no reason: nothing more fits
        bytes.remove_prefix(static_cast<size_t>(count));
        // pwrite does not move the descriptor's position, so the offset must advance by hand.
        offset += static_cast<uint64_t>(count);
    }
    return {};
}

FileResult File::size(uint64_t& bytes) const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) return {errno};
    bytes = static_cast<uint64_t>(status.st_size);
    return {};
}

FileResult File::truncate(uint64_t bytes) {
    if (::ftruncate(descriptor_, static_cast<off_t>(bytes)) != 0) return {errno};
    return {};
}

FileResult File::seekToStart() {
    if (::lseek(descriptor_, 0, SEEK_SET) < 0) return {errno};
    return {};
}

PublishResult publishNewFile(const std::string& path, std::string_view content) {
    const std::string temporary = temporaryNameBeside(path);
    {
        // The enclosing block closes the temporary file before it is linked.
        File file;
        if (!file.open(temporary, OpenMode::CreateExclusive) || !file.writeAll(content)) {
            ::unlink(temporary.c_str());
            return PublishResult::Failed;
        }
    }
    PublishResult result = PublishResult::Created;
    // link fails with EEXIST instead of replacing, so checking and publishing are one step.
    // Afterwards both names share one file, and removing the temporary name leaves the content in
    // place.
    if (::link(temporary.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) {
            result = PublishResult::Exists;
        } else {
            // A file system without hard links: create in place and accept the short window.
            File file;
            const FileResult created = file.open(path, OpenMode::CreateExclusive);
            if (created.error == EEXIST) {
                result = PublishResult::Exists;
            } else if (!created || !file.writeAll(content)) {
                result = PublishResult::Failed;
            }
        }
    }
    ::unlink(temporary.c_str());
    return result;
}

}  // namespace platform
