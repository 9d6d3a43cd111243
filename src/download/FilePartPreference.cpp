#include "download/FilePartPreference.h"

#include "download/EngineErrors.h"
#include "download/EngineLog.h"

namespace download {
namespace {

void setRecoverableError(DownloadErrorInfo& errorInfo, int32_t code, const wchar_t* message) {
    errorInfo.code = code;
    errorInfo.systemCode = 0;
    errorInfo.message = message;
    errorInfo.recoverable = 1;
}

}  // namespace

bool validateFilePartPreference(const EffectiveDownloadPreference& preference, uint64_t fileSize,
                                FilePart& part, DownloadErrorInfo& errorInfo, orra::AbstractLogger* logger) {
    const uint64_t start = preference.startAddress;
    uint64_t bytes = preference.bytesToDownload;
    logTrace(logger,
             L"Validating preference for startAddress=%llu and bytesToDownload=%llu for fileSize=%llu", start,
             bytes, fileSize);
    if (start == 0 && bytes == 0) {
        part = {0, fileSize};
        return true;
    }
    if (preference.isSingleStreamFileDownload) {
        if (start == 0 && bytes == fileSize) {
            part = {0, fileSize};
            return true;
        }
        constexpr const wchar_t* kMessage = L"File part download is not supported by the server";
        setRecoverableError(errorInfo, kErrorFilePartNotSupported, kMessage);
        logInfo(logger, kMessage);
        return false;
    }
    if (bytes == 0 && fileSize > start) bytes = fileSize - start;
    if (start < fileSize && bytes <= fileSize - start) {
        part = {start, bytes};
        return true;
    }
    constexpr const wchar_t* kMessage = L"File Part to be downloaded doesn't falls in the range of File size";
    setRecoverableError(errorInfo, kErrorInvalidStateOrInput, kMessage);
    logTrace(logger, kMessage);
    return false;
}

}  // namespace download
