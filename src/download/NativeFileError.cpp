/*
 * Translates a failed file result into the native error number that its caller goes on with, and
 * traces both numbers with the system's message beside them.
 */
#include "download/NativeFileError.h"

#include <system_error>

#include "download/EngineLog.h"
#include "platform/FileErrors.h"
#include "utils/StringUtils.h"

namespace download {

uint32_t nativeFileErrorOf(const platform::FileResult& result, orra::AbstractLogger* logger) {
    const uint32_t native = platform::nativeFileError(result.error);
    logTrace(logger, L"system error %d (%s) is native error %d", result.error,
             StringUtils::fromUTF8(std::generic_category().message(result.error)), native);
    return native;
}

}  // namespace download
