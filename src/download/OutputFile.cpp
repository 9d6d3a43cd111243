/*
 * Keeps one file open and moves bytes at given offsets under a lock that its methods may take
 * again. A file enters through open or adopt, both of which close the former one first; segments
 * in either direction go through transferSegment, steered by a Direction row. knownEmpty_ lets
 * empty skip system calls, so the methods that change the file update it. A failure recorded in
 * error_ stays there through later successes, so read it only after a call returned false.
 */
#include "download/OutputFile.h"

#include <mutex>
#include <new>

#include "download/EngineLog.h"
#include "download/NativeFileError.h"
#include "platform/FileErrors.h"
#include "platform/FileSystem.h"
#include "utils/StringUtils.h"

namespace download {
namespace {

constexpr int kNoError = 0;

// Reads up to `length` bytes at `offset`, stopping early only at the end of the file.
platform::FileResult readFully(platform::File& file, uint64_t offset, uint8_t* buffer, uint64_t length,
                               uint64_t& done) {
    done = 0;
    // One read may deliver fewer bytes than asked, so the rest is requested again: 10 bytes of
    // which 4 arrive lead to a second read of 6 at offset + 4. Zero bytes without an error mean
    // the end of the file; without the break the loop would not finish there.
    while (done < length) {
        size_t got = 0;
        if (platform::FileResult read = file.readAt(offset + done, buffer + done, length - done, got);
            !read) {
            return read;
        }
        if (got == 0) break;
        done += got;
    }
    // An early end of the file also counts as success; the caller sees it from done.
    return {kNoError};
}

}  // namespace

// Members are filled by position in the order of Direction, where a swap of two neighbouring texts
// would still compile.
const OutputFile::Direction OutputFile::kReading = {
    false, L"file handler to read not initialized", L"failed to read data. Error code - %d",
    L"Failed to read the segment from the downloaded file", platform::kErrorHandleEof};
const OutputFile::Direction OutputFile::kWriting = {
    true, L"file handler not initialized", L"failed to write data. Error code - %d",
    L"Failed to write the segment in the file which is to be downloaded", platform::kErrorDiskFull};

OutputFile::OutputFile(orra::AbstractLogger* logger) : logger_(logger) {}

OutputFile::~OutputFile() {
    close();
}

bool OutputFile::open(const std::wstring& path) {
    std::lock_guard guard(lock_);
    // close takes lock_ a second time, which needs the re-entrant lock. The former file is gone
    // even if the new one fails to open, while path_ then still names the former.
    close();
    const std::string nativePath = StringUtils::toUTF8(path);
    const platform::PathType type = platform::pathType(nativePath, platform::LinkHandling::NoFollow);
    uint32_t error = 0;
    if (type == platform::PathType::Missing) {
        error = platform::kErrorPathNotFound;
    } else if (type != platform::PathType::File) {
        error = platform::kErrorAccessDenied;  // only a regular file is ours to write, never a link
    } else if (platform::FileResult opened = file_.open(nativePath, platform::OpenMode::ReadWrite); !opened) {
        error = nativeFileErrorOf(opened, logger_);
    }
    if (error != 0) {
        setError(error, L"Failed to open the file");
        logError(logger_, L"Failed to init file at %s. The error code is %d\n", path, error);
        return false;
    }
    path_ = path;
    return true;
}

void OutputFile::adopt(const std::wstring& path, platform::File file, bool empty) {
    std::lock_guard guard(lock_);
    close();
    file_ = std::move(file);
    path_ = path;
    // Set after close, which resets the flag.
    knownEmpty_ = empty;
}

bool OutputFile::close() {
    std::lock_guard guard(lock_);
    knownEmpty_ = false;
    if (!file_.isOpen()) return true;
    logTrace(logger_, L"before closing");
    file_.close();
    logTrace(logger_, L"after closing");
    return true;
}

bool OutputFile::isOpen() const {
    std::lock_guard guard(lock_);
    return file_.isOpen();
}

bool OutputFile::size(uint64_t& bytes) {
    std::lock_guard guard(lock_);
    return file_.isOpen() && file_.size(bytes);
}

bool OutputFile::truncate(uint64_t bytes) {
    std::lock_guard guard(lock_);
    if (!file_.isOpen()) return false;
    const platform::FileResult result = file_.truncate(bytes);
    // A failed cut leaves the size unknown, and a cut to 10 bytes leaves content, so just a
    // successful cut to 0 sets the flag.
    knownEmpty_ = result && bytes == 0;
    if (result) return true;
    setError(nativeFileErrorOf(result, logger_), L"Failed to cut the file back");
    return false;
}

// Tries the cheapest proof first: the flag, then the size, then the cut. A size that cannot be
// read also leads to the cut, whose result then counts.
bool OutputFile::empty() {
    std::lock_guard guard(lock_);
    if (knownEmpty_ && file_.isOpen()) return true;
    uint64_t bytes = 0;
    if (size(bytes) && bytes == 0) return true;
    return truncate(0);
}

bool OutputFile::readAll(std::unique_ptr<uint8_t[]>& data, uint64_t& length, uint64_t start,
                         uint64_t maximumLength) {
    std::lock_guard guard(lock_);
    data.reset();
    length = 0;
    if (!file_.isOpen()) {
        logTrace(logger_, L"file handler to read not initialized");
        return false;
    }
    uint64_t fileSize = 0;
    if (platform::FileResult sized = file_.size(fileSize); !sized) {
        setError(nativeFileErrorOf(sized, logger_), L"");
        logError(logger_, L"failed to get the file size of %s", path_);
        return false;
    }
    if (start >= fileSize) {
        logError(logger_, L"start address to read the file is past the file size.");
        return true;
    }
    const uint64_t wanted = fileSize - start;
    // The rest must fit the caller's maximum and 0xFFFFFFFF bytes, whichever is less. With a file
    // of 100 bytes and start 40, wanted is 60 and the buffer 61. A rest over the limit and a
    // refused allocation both give a null buffer and end in the same not-enough-memory error.
    const uint64_t limit = maximumLength < 0xFFFFFFFFull ? maximumLength : 0xFFFFFFFFull;
    std::unique_ptr<uint8_t[]> buffer(wanted > limit ? nullptr : new (std::nothrow) uint8_t[wanted + 1]);
    if (!buffer) {
        setError(platform::kErrorNotEnoughMemory, L"");
        logError(logger_, L"failed to read data. Error code - %d", platform::kErrorNotEnoughMemory);
        return false;
    }
    uint64_t read = 0;
    if (platform::FileResult result = readFully(file_, start, buffer.get(), wanted, read); !result) {
        const uint32_t error = nativeFileErrorOf(result, logger_);
        setError(error, L"");
        logError(logger_, L"failed to read data. Error code - %d", error);
        return false;
    }
    buffer[read] = 0;  // a file that shrank while being read ends early, as at the end of the file
    data = std::move(buffer);
    length = read;
    return true;
}

bool OutputFile::readSegment(uint64_t fileOffset, uint8_t* buffer, uint32_t length) {
    return transferSegment(kReading, fileOffset, buffer, length);
}

bool OutputFile::writeSegment(uint64_t fileOffset, const uint8_t* buffer, uint32_t length) {
    // The cast is sound because the writing branch only reads from the buffer.
    return transferSegment(kWriting, fileOffset, const_cast<uint8_t*>(buffer), length);
}

bool OutputFile::transferSegment(const Direction& direction, uint64_t fileOffset, uint8_t* buffer,
                                 uint32_t length) {
    std::lock_guard guard(lock_);
    if (!file_.isOpen()) {
        logTrace(logger_, direction.notOpenLine);
        setError(platform::kErrorInvalidParameter, direction.failureMessage);
        return false;
    }
    uint32_t error = 0;
    if (direction.writes) {
        knownEmpty_ = knownEmpty_ && length == 0;  // even a failed write may have left bytes behind
        const platform::FileResult written =
            file_.writeAllAt(fileOffset, std::string_view(reinterpret_cast<const char*>(buffer), length));
        if (!written) error = nativeFileErrorOf(written, logger_);
    } else {
        uint64_t read = 0;
        // A segment of 65536 bytes with 1000 left in the file reads 1000 without a system error,
        // and the row's own error makes that a failure.
        const platform::FileResult result = readFully(file_, fileOffset, buffer, length, read);
        if (!result) {
            error = nativeFileErrorOf(result, logger_);
        } else if (read != length) {
            error = direction.shortTransferError;  // the file ends before the segment does
        }
    }
    if (error != 0) {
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

// Callers hold lock_, so that getError copies a record whose three fields belong together.
void OutputFile::setError(uint32_t nativeError, const std::wstring& message) {
    error_.errorType = ErrorType::FileSystem;
    error_.systemCode = static_cast<int32_t>(nativeError);
    error_.message = message;
}

}  // namespace download
