#pragma once

// A file handle with positioned reads and writes, used for the temporary download file and the resume
// file. Every read, write and close takes the object's re-entrant lock, so the serializer thread and the
// resume logic never interleave. Each failure leaves a file-system ErrorRecord (type 1, native error).

#include <cstdint>
#include <memory>
#include <string>

#include "download/EngineErrors.h"
#include "platform/CriticalSection.h"
#include "platform/File.h"

namespace orra {
class AbstractLogger;
}

namespace download {

class OutputFile {
  public:
    explicit OutputFile(orra::AbstractLogger* logger = nullptr);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens an existing regular file for reading and writing; a symbolic link is refused.
    [[nodiscard]] bool open(const std::wstring& path);
    // Takes over `file`, open for reading and writing on the regular file at `path`, so that a download
    // keeps the descriptor its create and extend steps used. `empty` tells that the file holds nothing.
    void adopt(const std::wstring& path, platform::File file, bool empty);
    bool close();
    [[nodiscard]] bool isOpen() const;

    // Reads from `start` to the end of the file into a new buffer with one extra zero byte; `length`
    // excludes that byte. At or past the end: true, length 0 and no data. `maximumLength` bounds what
    // one call may allocate; a longer rest fails.
    [[nodiscard]] bool readAll(std::unique_ptr<uint8_t[]>& data, uint64_t& length, uint64_t start,
                               uint64_t maximumLength = 0xFFFFFFFFull);
    // Exactly `length` bytes at `fileOffset`, or false.
    [[nodiscard]] bool readSegment(uint64_t fileOffset, uint8_t* buffer, uint32_t length);
    [[nodiscard]] bool writeSegment(uint64_t fileOffset, const uint8_t* buffer, uint32_t length);
    // The current size of the open file; false when it cannot be read.
    [[nodiscard]] bool size(uint64_t& bytes);
    // Cuts (or extends) the open file to `bytes`.
    [[nodiscard]] bool truncate(uint64_t bytes);
    // Leaves the open file empty. An empty file is not cut again: a file cut to nothing is written out
    // in full when it is closed on some file systems.
    [[nodiscard]] bool empty();

    [[nodiscard]] ErrorRecord getError() const;
    [[nodiscard]] std::wstring path() const;

  private:
    // What differs between a positioned read and a positioned write.
    struct Direction {
        bool writes;
        const wchar_t* notOpenLine;
        const wchar_t* failureLine;
        const wchar_t* failureMessage;
        uint32_t shortTransferError;  // a transfer that ended early without a system error
    };
    static const Direction kReading;
    static const Direction kWriting;

    [[nodiscard]] bool transferSegment(const Direction& direction, uint64_t fileOffset, uint8_t* buffer,
                                       uint32_t length);
    void setError(uint32_t nativeError, const std::wstring& message);

    orra::AbstractLogger* const logger_;

    mutable platform::CriticalSection lock_;
    // Guarded by lock_.
    platform::File file_;
    std::wstring path_;
    bool knownEmpty_ = false;  // nothing was written or extended since it was found empty
    ErrorRecord error_;
};

}  // namespace download
