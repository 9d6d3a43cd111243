#include "download/DLRSFileManager.h"

#include <algorithm>
#include <cstring>

#include "download/EngineFileUtils.h"
#include "download/EngineLog.h"
#include "platform/FileErrors.h"

namespace download {
namespace {

constexpr uint64_t kMagicLength = kDLRSMagic.size();
constexpr uint32_t kRecordWidth = kDLRSRecordLength - 1;  // digits and padding before the line feed
// The header block holds a URL and an ETag: anything longer is not a header block of ours.
constexpr uint64_t kMaximumHeaderBlockLength = 1024 * 1024;
constexpr uint32_t kScanChunk = 64 * 1024;

uint64_t recordOffset(uint64_t index) {
    return kMagicLength + kDLRSRecordLength * index;
}

// A clean slot: blanks, then at least one digit, then the line feed, and a value that fits 32 bits.
bool parseRecord(const char* slot, uint32_t& value) {
    value = 0;
    uint32_t position = 0;
    while (position < kRecordWidth && slot[position] == ' ') ++position;
    if (position == kRecordWidth || slot[kRecordWidth] != '\n') return false;
    uint64_t number = 0;
    for (; position < kRecordWidth; ++position) {
        if (slot[position] < '0' || slot[position] > '9') return false;
        number = number * 10 + static_cast<uint64_t>(slot[position] - '0');
    }
    if (number > UINT32_MAX) return false;
    value = static_cast<uint32_t>(number);
    return true;
}

uint64_t parseNumber(const DLRSHeaders& headers, const wchar_t* key) {
    const auto entry = headers.find(key);
    uint64_t value = 0;
    if (entry != headers.end()) (void)EngineFileUtils::parseDecimalDigits(entry->second, value);
    return value;
}

std::wstring textOf(const DLRSHeaders& headers, const wchar_t* key) {
    const auto entry = headers.find(key);
    return entry == headers.end() ? std::wstring() : entry->second;
}

ErrorRecord fileSystemError(uint32_t error, const wchar_t* message) {
    ErrorRecord record;
    record.errorType = ErrorType::FileSystem;
    record.systemCode = static_cast<int32_t>(error);
    record.message = message;
    return record;
}

}  // namespace

DLRSFileManager::DLRSFileManager(orra::AbstractLogger* logger) : logger_(logger), file_(logger) {}

DLRSFileManager::~DLRSFileManager() {
    if (!file_.close()) copyFileError();
}

bool DLRSFileManager::initialize(const std::wstring& path) {
    if (initialized_ && path == path_) return true;
    useFileAt(path);  // kept on failure too, so that a broken file can still be deleted
    if (!file_.open(path)) {
        copyFileError();
        logError(logger_, L"Failed to initialize the dlrs file");
        return false;
    }
    initialized_ = true;
    return true;
}

bool DLRSFileManager::recreate() {
    if (!file_.close()) copyFileError();
    if (!deleteMetaFile()) return false;
    if (createAndOpen()) return true;
    uint32_t error = 0;
    if (!EngineFileUtils::createEmptyFile(path_, error, logger_)) {
        error_ = fileSystemError(error, L"Failed to create the file meta file.");
        return false;
    }
    return initialize(path_);
}

bool DLRSFileManager::createAndOpen() {
    if (path_.empty()) return false;
    platform::File created;
    if (EngineFileUtils::createOrOpenFile(path_, created) != EngineFileUtils::FileOpening::Created)
        return false;
    file_.adopt(path_, std::move(created), true);
    initialized_ = true;
    return true;
}

void DLRSFileManager::useFileAt(const std::wstring& path) {
    if (!file_.close()) copyFileError();
    initialized_ = false;
    path_ = path;
}

bool DLRSFileManager::deleteMetaFile() {
    if (!file_.close()) copyFileError();
    initialized_ = false;
    if (path_.empty()) return true;
    uint32_t error = 0;
    if (!EngineFileUtils::deleteFile(path_, error, logger_)) {
        error_ = fileSystemError(error, L"Failed to delete the file meta file.");
        return false;
    }
    return true;
}

bool DLRSFileManager::isInitialized() const {
    return initialized_;
}

bool DLRSFileManager::writeDLRSMetaInfoString() {
    if (!initialized_) {
        logWarn(logger_, L"writeDLRSMetaInfoString: unintialized. Invalid params");
        return false;
    }
    std::string text(kDLRSMagic);
    text.push_back('\n');
    if (!file_.writeSegment(0, reinterpret_cast<const uint8_t*>(text.data()),
                            static_cast<uint32_t>(text.size()))) {
        copyFileError();
        return false;
    }
    return true;
}

bool DLRSFileManager::writeDLRSMetaInfoString(const DLRSHeaders& headers, uint64_t segmentSlots) {
    if (!initialized_) {
        logWarn(logger_, L"writeDLRSMetaInfoString: unintialized.");
        return false;
    }
    const std::string block = buildHeaderBlock(headers);
    if (block.size() > kMaximumHeaderBlockLength ||
        !file_.writeSegment(recordOffset(segmentSlots + 1), reinterpret_cast<const uint8_t*>(block.data()),
                            static_cast<uint32_t>(block.size()))) {
        copyFileError();
        return false;
    }
    return true;
}

bool DLRSFileManager::isValidDLRSFile() {
    if (!initialized_) {
        logWarn(logger_, L"DLRSFileManager: unintialized. Invalid params");
        return false;
    }
    char magic[kMagicLength];
    if (!file_.readSegment(0, reinterpret_cast<uint8_t*>(magic), kMagicLength)) {
        copyFileError();
        return false;
    }
    const std::string_view text(magic, kMagicLength);
    return text.substr(0, text.find_first_of(" \t\r\n\v\f")) == kDLRSMagic;
}

bool DLRSFileManager::writeSegmentRecord(uint32_t index, uint32_t value) {
    if (!initialized_) {
        logInfo(logger_, L"DLRSFileManager: unintialized. Invalid params");
        return false;
    }
    // Zero first: a write torn at any byte then reads as a value no larger than what is on disk, or as 0.
    const std::string zero = formatRecord(0);
    const std::string record = formatRecord(value);
    const uint64_t offset = recordOffset(index);
    return file_.writeSegment(offset, reinterpret_cast<const uint8_t*>(zero.data()), kDLRSRecordLength) &&
           file_.writeSegment(offset, reinterpret_cast<const uint8_t*>(record.data()), kDLRSRecordLength);
}

bool DLRSFileManager::readSegmentRecord(uint32_t index, uint32_t& value) {
    value = 0;
    if (!initialized_) {
        logWarn(logger_, L"dlrs file manager is not initialized. Hence invalid parameters");
        return false;
    }
    char slot[kDLRSRecordLength] = {};
    if (file_.readSegment(recordOffset(index), reinterpret_cast<uint8_t*>(slot), kDLRSRecordLength) &&
        slot[0] != '\0') {
        (void)parseRecord(slot, value);
    }
    return true;
}

bool DLRSFileManager::readSegmentRecord(uint32_t index, uint32_t segmentLength, uint32_t& value) {
    if (!readSegmentRecord(index, value)) return false;
    if (value > segmentLength) value = 0;
    return true;
}

bool DLRSFileManager::readDLRSHeaders(DLRSHeaders& headers) {
    if (!initialized_) {
        logWarn(logger_, L"dlrs file manager is not initialized. Hence invalid parameters");
        return false;
    }
    // Records and magic never hold a "<": the block starts at the first one.
    uint64_t fileSize = 0;
    if (!file_.size(fileSize)) {
        error_ = fileSystemError(platform::kErrorGeneralFailure, L"");
        return false;
    }
    uint64_t blockStart = fileSize;
    char chunk[kScanChunk];
    for (uint64_t offset = 0; offset < fileSize && blockStart == fileSize; offset += kScanChunk) {
        const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kScanChunk, fileSize - offset));
        if (!file_.readSegment(offset, reinterpret_cast<uint8_t*>(chunk), length)) {
            copyFileError();
            return false;
        }
        if (const void* found = std::memchr(chunk, '<', length)) {
            blockStart = offset + static_cast<uint64_t>(static_cast<const char*>(found) - chunk);
        }
    }
    std::unique_ptr<uint8_t[]> data;
    uint64_t length = 0;
    if (blockStart < fileSize && !file_.readAll(data, length, blockStart, kMaximumHeaderBlockLength)) {
        copyFileError();
        logWarn(logger_, L"header xml is malformed.");
        return false;
    }
    std::wstring text;
    (void)EngineFileUtils::utf8ToWide(std::string_view(reinterpret_cast<const char*>(data.get()), length),
                                      text);

    const size_t open = text.find(L"<headers>");
    const size_t close = text.find(L"</headers>");
    if (open == std::wstring::npos || close == std::wstring::npos || open > close) {
        logWarn(logger_, L"header xml is malformed.");
        return false;
    }
    std::wstring kept = text.substr(open + 9, close - open - 9);
    for (;;) {
        const size_t start = kept.find(L"@START@");
        const size_t end = kept.find(L"@END@");
        if (start == std::wstring::npos || end == std::wstring::npos || start > end) break;
        const std::wstring entry = kept.substr(start + 7, end - start - 7);
        if (const size_t split = entry.find(L"{|}"); split != std::wstring::npos) {
            headers[entry.substr(0, split)] = entry.substr(split + 3);
        }
        kept.erase(0, end + 5);
    }
    return true;
}

ErrorRecord DLRSFileManager::getError() const {
    return error_;
}

std::wstring DLRSFileManager::path() const {
    return path_;
}

std::string DLRSFileManager::formatRecord(uint32_t value) {
    std::string digits = std::to_string(value);
    std::string record(kRecordWidth - digits.size(), ' ');
    return record.append(digits).append("\n");
}

std::string DLRSFileManager::buildHeaderBlock(const DLRSHeaders& headers) {
    std::wstring block = L"<headers>";
    for (const auto& [key, value] : headers)
        block.append(L"@START@").append(key).append(L"{|}").append(value).append(L"@END@");
    block.append(L"</headers>");
    std::string bytes;
    (void)EngineFileUtils::wideToUtf8(block, bytes);
    return bytes;
}

void DLRSFileManager::copyFileError() {
    error_ = file_.getError();
}

void buildDLRSHeaders(const DLRSDownloadFacts& facts, DLRSHeaders& headers) {
    using EngineFileUtils::toDecimalString;
    headers.clear();
    headers[kHeaderDownloadStartAddress] = toDecimalString(facts.downloadStartAddress);
    headers[kHeaderETag] = facts.eTag;
    headers[kHeaderFileSize] = toDecimalString(facts.fileSize);
    if (facts.eTag.empty()) headers[kHeaderLastModified] = facts.lastModified;
    headers[kHeaderBytesToDownload] = toDecimalString(facts.bytesToDownload);
    headers[kHeaderSegmentSize] = toDecimalString(facts.segmentSize);
    headers[kHeaderServerPath] = facts.serverPath;
}

bool validateDLRSHeaders(const DLRSHeaders& headers, const DLRSDownloadFacts& facts,
                         orra::AbstractLogger* logger) {
    const auto refuse = [logger](const wchar_t* reason) {
        logTrace(logger, reason);
        return false;
    };
    if (textOf(headers, kHeaderETag) != facts.eTag ||
        textOf(headers, kHeaderServerPath) != facts.serverPath) {
        return refuse(
            L"Either ETAG value or server URL is changed from the last download. Hence download will "
            L"resume from start again");
    }
    if (facts.eTag.empty() &&
        (facts.lastModified.empty() || textOf(headers, kHeaderLastModified) != facts.lastModified)) {
        return refuse(
            L"Neither ETAG nor Last-Modified shows that the file is unchanged on the server. Hence "
            L"download will resume from start again");
    }
    if (parseNumber(headers, kHeaderFileSize) != facts.fileSize) {
        return refuse(L"File size has changed. Restarting the download");
    }
    if (parseNumber(headers, kHeaderSegmentSize) != facts.segmentSize) {
        return refuse(L"segment size has changed. Restarting the download");
    }
    if (parseNumber(headers, kHeaderBytesToDownload) != facts.bytesToDownload) {
        return refuse(L"NoOfBytesToDownload has changed. Restarting the download");
    }
    if (parseNumber(headers, kHeaderDownloadStartAddress) != facts.downloadStartAddress) {
        return refuse(L"start address of downloading has changed now. Restarting the download");
    }
    if (facts.temporaryFileSize && *facts.temporaryFileSize < facts.bytesToDownload) {
        return refuse(L"The temporary file is shorter than the resume file says. Restarting the download");
    }
    return true;
}

bool checkResumeFile(DLRSFileManager& resumeFile, const std::wstring& path, const DLRSDownloadFacts& facts,
                     orra::AbstractLogger* logger) {
    DLRSHeaders headers;
    const wchar_t* failure = nullptr;
    if (!resumeFile.initialize(path)) {
        failure = L"failed to init dlrs file in write mode.";
    } else if (!resumeFile.isValidDLRSFile()) {
        failure = L"dlrs file is not valid. And download should begin from beginning.";
    } else if (!resumeFile.readDLRSHeaders(headers)) {
        failure = L"Failed to get the headers from the dlrs file.";
    } else if (!validateDLRSHeaders(headers, facts, logger)) {
        failure = L"Headers are invalid in DLRS file. The download would resume from start now.";
    }
    if (!failure) return true;
    logWarn(logger, failure);
    if (!resumeFile.deleteMetaFile()) logWarn(logger, L"[WARN] failed to delete the dlrs file");
    return false;
}

}  // namespace download
