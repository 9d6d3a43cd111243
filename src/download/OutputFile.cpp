#include "download/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <new>

#include "download/EngineLog.h"
#include "platform/FileErrors.h"
#include "utils/StringUtils.h"

namespace download {
namespace {


// Moves up to `length` bytes at `offset`; stops early only at the end of the file. -1 on an error.
template <typename Transfer>
int64_t transferAll(Transfer transfer, uint64_t offset, uint64_t length) {
    uint64_t done = 0;
    while (done < length) {
        const ssize_t result = transfer(done, static_cast<off_t>(offset + done));
        if (result < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (result == 0) break;
        done += static_cast<uint64_t>(result);
    }
    return static_cast<int64_t>(done);
}

bool offsetFits(uint64_t offset, uint64_t length) {
    return offset <= static_cast<uint64_t>(LLONG_MAX) && length <= static_cast<uint64_t>(LLONG_MAX) - offset;
}

}  // namespace

const OutputFile::Direction OutputFile::kReading = {
    false, L"file handler to read not initialized", L"failed to read data. Error code - %d",
    L"Failed to read the segment from the downloaded file", platform::kErrorHandleEof};
const OutputFile::Direction OutputFile::kWriting = {
    true, L"file handler not initialized", L"failed to write data. Error code - %d",
    L"Failed to write the segment in the file which is to be downloaded", platform::kErrorDiskFull};

OutputFile::OutputFile(orra::AbstractLogger* logger) : logger_(logger) {}

OutputFile::~OutputFile() { close(); }

bool OutputFile::open(const std::wstring& path) {
    std::lock_guard guard(lock_);
    close();
    int descriptor;
    do {
        descriptor = ::open(StringUtils::toUTF8(path).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    uint32_t error = descriptor < 0 ? platform::lastNativeFileError() : 0;
    struct stat status {};
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        error = platform::kErrorAccessDenied;  // only a regular file is ours to write
        ::close(descriptor);
        descriptor = -1;
    }
    if (descriptor < 0) {
        setError(error, L"Failed to open the file");
        logError(logger_, L"Failed to init file at %s. The error code is %d\n", path, error);
        return false;
    }
    descriptor_ = descriptor;
    path_ = path;
    return true;
}

bool OutputFile::close() {
    std::lock_guard guard(lock_);
    if (descriptor_ < 0) return true;
    logTrace(logger_, L"before closing");
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    logTrace(logger_, L"after closing");
    if (result != 0) {
        setError(platform::lastNativeFileError(), L"Failed to close the file");
        return false;
    }
    return true;
}

bool OutputFile::isOpen() const {
    std::lock_guard guard(lock_);
    return descriptor_ >= 0;
}

bool OutputFile::size(uint64_t& bytes) {
    std::lock_guard guard(lock_);
    struct stat status {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) return false;
    bytes = static_cast<uint64_t>(status.st_size);
    return true;
}

bool OutputFile::readAll(std::unique_ptr<uint8_t[]>& data, uint64_t& length, uint64_t start, uint64_t maximumLength) {
    std::lock_guard guard(lock_);
    data.reset();
    length = 0;
    if (descriptor_ < 0) {
        logTrace(logger_, L"file handler to read not initialized");
        return false;
    }
    uint64_t fileSize = 0;
    if (!size(fileSize)) {
        setError(platform::lastNativeFileError(), L"");
        logError(logger_, L"failed to get the file size of %s", path_);
        return false;
    }
    if (start >= fileSize) {
        logError(logger_, L"start address to read the file is past the file size.");
        return true;
    }
    const uint64_t wanted = fileSize - start;
    const uint64_t limit = maximumLength < 0xFFFFFFFFull ? maximumLength : 0xFFFFFFFFull;
    if (wanted > limit) {
        setError(platform::kErrorNotEnoughMemory, L"");
        logError(logger_, L"failed to read data. Error code - %d", platform::kErrorNotEnoughMemory);
        return false;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[wanted + 1]);
    if (!buffer) {
        setError(platform::kErrorNotEnoughMemory, L"");
        logError(logger_, L"failed to read data. Error code - %d", platform::kErrorNotEnoughMemory);
        return false;
    }
    const int64_t read = transferAll(
        [&](uint64_t done, off_t offset) { return ::pread(descriptor_, buffer.get() + done, wanted - done, offset); },
        start, wanted);
    if (read < 0) {
        const uint32_t error = platform::lastNativeFileError();
        setError(error, L"");
        logError(logger_, L"failed to read data. Error code - %d", error);
        return false;
    }
    buffer[read] = 0;  // a file that shrank while being read ends early, as at the end of the file
    data = std::move(buffer);
    length = static_cast<uint64_t>(read);
    return true;
}

bool OutputFile::readSegment(uint64_t fileOffset, uint8_t* buffer, uint32_t length) {
    return transferSegment(kReading, fileOffset, buffer, length);
}

bool OutputFile::writeSegment(uint64_t fileOffset, const uint8_t* buffer, uint32_t length) {
    return transferSegment(kWriting, fileOffset, const_cast<uint8_t*>(buffer), length);
}

bool OutputFile::transferSegment(const Direction& direction, uint64_t fileOffset, uint8_t* buffer, uint32_t length) {
    std::lock_guard guard(lock_);
    if (descriptor_ < 0) {
        logTrace(logger_, direction.notOpenLine);
        setError(platform::kErrorInvalidParameter, direction.failureMessage);
        return false;
    }
    if (!offsetFits(fileOffset, length)) {
        setError(platform::kErrorInvalidParameter, direction.failureMessage);
        logError(logger_, L"file pointer set error - %d", platform::kErrorInvalidParameter);
        return false;
    }
    const int64_t moved = transferAll(
        [&](uint64_t done, off_t offset) {
            return direction.writes ? ::pwrite(descriptor_, buffer + done, length - done, offset)
                                    : ::pread(descriptor_, buffer + done, length - done, offset);
        },
        fileOffset, length);
    if (moved != static_cast<int64_t>(length)) {
        // Ending early means the end of the file for a read; for a write the system gave no reason,
        // which is a full disk as the system would report it.
        const uint32_t error = moved < 0 ? platform::lastNativeFileError() : direction.shortTransferError;
        setError(error, direction.failureMessage);
        logError(logger_, direction.failureLine, error);
        return false;
    }
    return true;
}

ErrorRecord OutputFile::getError() const {
    std::lock_guard guard(lock_);
    return error_;
}

std::wstring OutputFile::path() const {
    std::lock_guard guard(lock_);
    return path_;
}

void OutputFile::setError(uint32_t nativeError, const std::wstring& message) {
    error_.errorType = ErrorType::FileSystem;
    error_.systemCode = static_cast<int32_t>(nativeError);
    error_.message = message;
}

}  // namespace download
