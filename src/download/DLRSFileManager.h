#pragma once

// The resume file (".dlrs") beside a segmented download's temporary file: a magic, one fixed-width
// record slot per segment (bytes of the segment already written to the download file), and a header
// block with the facts that must not change for those bytes to stay valid. Created and checked on the
// caller's thread before any job runs; records are written by the serializer thread only, after their
// data. The file's own lock serialises every access. Failures leave a file-system ErrorRecord.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "download/EngineErrors.h"
#include "download/OutputFile.h"

namespace orra {
class AbstractLogger;
}

namespace download {

inline constexpr const wchar_t* kResumeFileSuffix = L".dlrs";
// "Quillon_Download_" followed by the format version "001".
inline constexpr std::string_view kDLRSMagic = "Quillon_Download_001";
inline constexpr uint32_t kDLRSRecordLength = 21;  // "%20lu\n"

// Header keys, in the order they appear in the file (ascending).
inline constexpr const wchar_t* kHeaderDownloadStartAddress = L"DOWNLOAD_START_ADDRESS";
inline constexpr const wchar_t* kHeaderETag = L"ETAG";
inline constexpr const wchar_t* kHeaderFileSize = L"FILE_SIZE";
// Written only when the server sent no ETag: without it a resume needs an unchanged Last-Modified.
inline constexpr const wchar_t* kHeaderLastModified = L"LAST_MODIFIED";
inline constexpr const wchar_t* kHeaderBytesToDownload = L"NO_Of_BYTES_TO_DOWNLOAD";
inline constexpr const wchar_t* kHeaderSegmentSize = L"SEGMENT_SIZE";
inline constexpr const wchar_t* kHeaderServerPath = L"SERVER_PATH";

using DLRSHeaders = std::map<std::wstring, std::wstring>;

class DLRSFileManager {
  public:
    explicit DLRSFileManager(orra::AbstractLogger* logger = nullptr);
    ~DLRSFileManager();
    DLRSFileManager(const DLRSFileManager&) = delete;
    DLRSFileManager& operator=(const DLRSFileManager&) = delete;

    // Opens the existing file at `path`; already open there: true. A file open at another path is closed
    // and left where it is.
    [[nodiscard]] bool initialize(const std::wstring& path);
    // Closes the file open now, if any, and records `path` without opening it: what deleteMetaFile and
    // recreate act on from now.
    void useFileAt(const std::wstring& path);
    // Closes, deletes, creates empty and reopens the file at the recorded path.
    [[nodiscard]] bool recreate();
    // Creates the file at the recorded path and keeps it open, in one system call. False when the name is
    // taken or the create fails, with nothing logged or recorded: the caller then takes the longer way.
    [[nodiscard]] bool createAndOpen();
    // Closes and deletes; no recorded path: true.
    [[nodiscard]] bool deleteMetaFile();
    [[nodiscard]] bool isInitialized() const;

    // The magic and a line feed at offset 0.
    [[nodiscard]] bool writeDLRSMetaInfoString();
    // The header block after slot `segmentSlots` (K = bytes to download / segment size).
    [[nodiscard]] bool writeDLRSMetaInfoString(const DLRSHeaders& headers, uint64_t segmentSlots);
    [[nodiscard]] bool isValidDLRSFile();

    [[nodiscard]] bool writeSegmentRecord(uint32_t index, uint32_t value);
    // A slot that is short, begins with a zero byte, or is not a clean right-aligned number reads as 0.
    [[nodiscard]] bool readSegmentRecord(uint32_t index, uint32_t& value);
    // The same, with a value larger than the segment's length read as 0.
    [[nodiscard]] bool readSegmentRecord(uint32_t index, uint32_t segmentLength, uint32_t& value);
    [[nodiscard]] bool readDLRSHeaders(DLRSHeaders& headers);

    [[nodiscard]] ErrorRecord getError() const;
    [[nodiscard]] std::wstring path() const;

    // The slot text for a value: right-aligned in 20 characters and a line feed.
    [[nodiscard]] static std::string formatRecord(uint32_t value);
    [[nodiscard]] static std::string buildHeaderBlock(const DLRSHeaders& headers);

  private:
    void copyFileError();

    orra::AbstractLogger* const logger_;
    bool initialized_ = false;
    OutputFile file_;
    std::wstring path_;
    ErrorRecord error_;
};

// What a resume file must agree with.
struct DLRSDownloadFacts {
    uint64_t downloadStartAddress = 0;
    std::wstring eTag;          // the server's "ETag" response header, empty when none
    std::wstring lastModified;  // the server's "Last-Modified" response header, empty when none
    uint64_t fileSize = 0;
    uint64_t bytesToDownload = 0;
    uint32_t segmentSize = 0;
    std::wstring serverPath;
    // The temporary file's size when it is known: shorter than the bytes to download refuses the resume.
    std::optional<uint64_t> temporaryFileSize;
};

void buildDLRSHeaders(const DLRSDownloadFacts& facts, DLRSHeaders& headers);
// False (with the reason at TRACE) on the first fact that differs, and when neither an ETag nor a
// Last-Modified value is there to show that the file on the server is the one already partly fetched.
[[nodiscard]] bool validateDLRSHeaders(const DLRSHeaders& headers, const DLRSDownloadFacts& facts,
                                       orra::AbstractLogger* logger = nullptr);

// The resume check of a segmented download: opens the file at `path`, checks its magic, reads its
// header block and validates it against `facts`, logging the first failure at WARN. On any failure the
// file is closed and deleted, so that the download starts afresh; true when it may resume from the file.
[[nodiscard]] bool checkResumeFile(DLRSFileManager& resumeFile, const std::wstring& path,
                                   const DLRSDownloadFacts& facts, orra::AbstractLogger* logger = nullptr);

}  // namespace download
