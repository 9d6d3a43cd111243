#include "download/GzipCompletion.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "download/DownloadErrorHandler.h"
#include "download/EngineErrors.h"
#include "download/EngineFileUtils.h"
#include "download/EngineLog.h"
#include "download/NativeFileError.h"
#include "platform/File.h"
#include "utils/StringUtils.h"

namespace download {
namespace {

constexpr size_t kDecodeBlockSize = 262144;
constexpr int kGzipWindowBits = 15 + 16;  // gzip framing only

void setError(DownloadErrorInfo& errorInfo, int32_t code, int32_t systemCode, const wchar_t* message,
              uint32_t recoverable, ErrorAction action) {
    errorInfo.code = code;
    errorInfo.systemCode = systemCode;
    errorInfo.message = message;
    errorInfo.recoverable = recoverable;
    errorInfo.action = static_cast<uint32_t>(action);
}

// Why a decode stopped: the body, or the disk.
enum class DecodeResult { Decoded, BadBody, FileSystem };

// Decodes every gzip member of `source` into `target`, a block at a time: any size decodes in the same
// memory. Bytes after the last member that do not begin another are a malformed body.
DecodeResult decodeMembers(platform::File& source, platform::File& target, uint32_t& fileError,
                           orra::AbstractLogger* logger) {
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return DecodeResult::BadBody;
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};
    std::vector<Bytef> input(kDecodeBlockSize);
    std::vector<Bytef> output(kDecodeBlockSize);
    uint64_t written = 0;
    bool inMember = false;  // a member has begun and not yet ended
    bool anyMember = false;
    for (;;) {
        if (stream.avail_in == 0) {
            size_t got = 0;
            const platform::FileResult read = source.read(input.data(), input.size(), got);
            if (!read) {
                fileError = nativeFileErrorOf(read, logger);
                return DecodeResult::FileSystem;
            }
            if (got == 0) return inMember || !anyMember ? DecodeResult::BadBody : DecodeResult::Decoded;
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(got);
        }
        inMember = true;
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return DecodeResult::BadBody;
        const size_t produced = output.size() - stream.avail_out;
        if (produced > 0) {
            const platform::FileResult wrote = target.writeAllAt(
                written, std::string_view(reinterpret_cast<const char*>(output.data()), produced));
            if (!wrote) {
                fileError = nativeFileErrorOf(wrote, logger);
                return DecodeResult::FileSystem;
            }
            written += produced;
        }
        if (result == Z_STREAM_END) {
            // The next member, if any, starts where this one ended.
            inMember = false;
            anyMember = true;
            if (inflateReset(&stream) != Z_OK) return DecodeResult::BadBody;
        }
    }
}

}  // namespace

bool isGzipContentEncoding(const std::wstring& contentEncoding) {
    const std::wstring encoding = StringUtils::toLowerCase(StringUtils::trim(contentEncoding, L" \t"));
    return encoding == L"gzip" || encoding == L"x-gzip";
}

bool isIdentityContentEncoding(const std::wstring& contentEncoding) {
    const std::wstring encoding = StringUtils::toLowerCase(StringUtils::trim(contentEncoding, L" \t"));
    return encoding.empty() || encoding == L"identity";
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
    auto removeSource = [&] {
        if (!EngineFileUtils::deleteFile(source, error, logger)) {
            logTrace(logger, L"Failed to delete the temporary file %s. Error (%d)", source, error);
        }
    };
    if (EngineFileUtils::fileExists(target, logger)) {
        setError(errorInfo, kErrorTargetExists, 0,
                 L"Failed to unzip the file as there is already another file with that name present", 1,
                 ErrorAction::PauseAndReport);
        removeSource();
        return false;
    }

    std::string sourcePath;
    std::string targetPath;
    platform::File input;
    platform::File output;
    uint32_t fileError = 0;
    bool createdTarget = false;
    DecodeResult result = DecodeResult::FileSystem;
    if (!EngineFileUtils::wideToUtf8(source, sourcePath) || !EngineFileUtils::wideToUtf8(target, targetPath)) {
        result = DecodeResult::BadBody;
    } else if (const platform::FileResult opened = input.open(sourcePath, platform::OpenMode::Read); !opened) {
        fileError = nativeFileErrorOf(opened, logger);
    } else if (const platform::FileResult created = output.open(targetPath, platform::OpenMode::CreateExclusive);
               !created) {
        fileError = nativeFileErrorOf(created, logger);
    } else {
        createdTarget = true;
        result = decodeMembers(input, output, fileError, logger);
    }
    input.close();
    output.close();

    if (result == DecodeResult::Decoded) {
        logInfo(logger, L"successfully unzipped the gzip response");
    } else if (result == DecodeResult::BadBody) {
        logError(logger, L"Failed in Unzipping the gzipped http response");
        setError(errorInfo, kErrorHttp, 0, L"Failed in Unzipping the gzipped http response", 0, ErrorAction::Fatal);
    } else {
        classifyFileSystemError(fileError, preference.targetFolderPath, errorInfo);
    }
    removeSource();
    if (result != DecodeResult::Decoded && createdTarget) {
        uint32_t ignored = 0;
        (void)EngineFileUtils::deleteFile(target, ignored, logger);  // a partial target would block a retry
    }
    return result == DecodeResult::Decoded;
}

}  // namespace download
