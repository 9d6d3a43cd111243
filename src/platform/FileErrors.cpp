/*
 * Maps errno values to native numbers by a linear search through a constant table. Several errno
 * values may share one number, so the translation cannot be reversed. ENOENT gives 3 (path not
 * found), whether a file or a folder is missing.
 */
#include "platform/FileErrors.h"

#include <cerrno>
#include <utility>

namespace platform {
namespace {

constexpr uint32_t kErrorTooManyOpenFiles = 4;
constexpr uint32_t kErrorNotSameDevice = 17;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorFileTooLarge = 223;
constexpr uint32_t kErrorIoDevice = 1117;

// errno value, native number.
constexpr std::pair<int, uint32_t> kErrnoTable[] = {
    {0, 0},
    {ENOENT, kErrorPathNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EROFS, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {ELOOP, kErrorAccessDenied},  // a symbolic link where none may be
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {ENOMEM, kErrorNotEnoughMemory},
    {EEXIST, kErrorFileExists},
    {ENAMETOOLONG, kErrorFilenameTooLong},
    {ENOTEMPTY, kErrorDirectoryNotEmpty},
    {EINVAL, kErrorInvalidParameter},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EXDEV, kErrorNotSameDevice},
    {EBUSY, kErrorSharingViolation},
    {ETXTBSY, kErrorSharingViolation},
    {EFBIG, kErrorFileTooLarge},
    {EIO, kErrorIoDevice},
};

}  // namespace

uint32_t nativeFileError(int errnoValue) {
    for (const auto& [value, native] : kErrnoTable) {
        if (value == errnoValue) return native;
    }
    // An errno without a row, such as EPIPE, ends here and gives 31.
    return kErrorGeneralFailure;
}

// Call it directly after the failed operation, because a later library call may overwrite errno.
uint32_t lastNativeFileError() {
    return nativeFileError(errno);
}

}  // namespace platform
