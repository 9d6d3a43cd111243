#include "download/GzipCompletion.h"

#include <memory>
#include <string>

#include "download/DownloadErrorHandler.h"
#include "download/EngineErrors.h"
#include "download/EngineFileUtils.h"
#include "download/EngineLog.h"
#include "download/OutputFile.h"
#include "utils/StringUtils.h"

namespace download {
namespace {

// A gzip body larger than this cannot decode within the decoder's output bound.
constexpr uint64_t kMaximumEncodedSize = StringUtils::kMaxInflatedSize + 1024 * 1024;

void setError(DownloadErrorInfo& errorInfo, int32_t code, int32_t systemCode, const wchar_t* message,
              uint32_t recoverable, ErrorAction action) {
    errorInfo.code = code;
    errorInfo.systemCode = systemCode;
    errorInfo.message = message;
    errorInfo.recoverable = recoverable;
    errorInfo.action = static_cast<uint32_t>(action);
}

bool readWholeFile(const std::wstring& path, std::string& bytes, orra::AbstractLogger* logger) {
    OutputFile file(logger);
    if (!file.open(path)) return false;
    std::unique_ptr<uint8_t[]> data;
    uint64_t length = 0;
    if (!file.readAll(data, length, 0, kMaximumEncodedSize)) return false;
    bytes.assign(reinterpret_cast<const char*>(data.get()), static_cast<size_t>(length));
    return true;
}

}  // namespace

bool isGzipContentEncoding(const std::wstring& contentEncoding) {
    const std::wstring encoding = StringUtils::toLowerCase(StringUtils::trim(contentEncoding, L" \t"));
    return encoding == L"gzip" || encoding == L"x-gzip";
}

bool unzipDownloadedFile(const EffectiveDownloadPreference& preference, DownloadState reportedState,
                         const std::wstring& newName, DownloadErrorInfo& errorInfo,
                         orra::AbstractLogger* logger) {
    const std::wstring source = preference.targetFolderPath + (reportedState == DownloadState::Completed
                                                                   ? preference.targetFileName
                                                                   : preference.temporaryFileName);
    const std::wstring target =
        preference.targetFolderPath + (newName.empty() ? preference.targetFileName : newName);
    uint32_t error = 0;
    if (EngineFileUtils::fileExists(target, logger)) {
        setError(errorInfo, kErrorTargetExists, 0,
                 L"Failed to unzip the file as there is already another file with that name present", 1,
                 ErrorAction::PauseAndReport);
        if (!EngineFileUtils::deleteFile(source, error, logger)) {
            logTrace(logger, L"Failed to delete the temporary file %s. Error (%d)", source, error);
        }
        return false;
    }

    std::string encoded;
    std::string decoded;
    const bool decodedWell =
        readWholeFile(source, encoded, logger) && StringUtils::inflateString(encoded, decoded);
    encoded = std::string();
    if (decodedWell) {
        logInfo(logger, L"successfully unzipped the gzip response");
    } else {
        logError(logger, L"Failed in Unzipping the gzipped http response");
        setError(errorInfo, kErrorHttp, 0, L"Failed in Unzipping the gzipped http response", 0,
                 ErrorAction::Fatal);
    }
    if (!EngineFileUtils::deleteFile(source, error, logger)) {
        logTrace(logger, L"Failed to delete the temporary file %s. Error (%d)", source, error);
    }
    if (!decodedWell) return false;

    if (!EngineFileUtils::createAndWriteFile(target, decoded, error, logger)) {
        classifyFileSystemError(error, preference.targetFolderPath, errorInfo);
        uint32_t ignored = 0;
        (void)EngineFileUtils::deleteFile(target, ignored, logger);  // a partial target would block a retry
        return false;
    }
    return true;
}

}  // namespace download
