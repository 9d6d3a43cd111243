#pragma once

// The native file-system error numbers that the system's tables are keyed on, from the platform's own
// error values: for example no space 112, access denied 5, path not found 3, file not found 2. Stateless;
// safe from any thread.

#include <cstdint>

namespace platform {

inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorDirectoryNotEmpty = 145;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorFilenameTooLong = 206;
inline constexpr uint32_t kErrorGeneralFailure = 31;

// Translates an errno value; values without their own number give kErrorGeneralFailure.
[[nodiscard]] uint32_t nativeFileError(int errnoValue);
// nativeFileError(errno).
[[nodiscard]] uint32_t lastNativeFileError();

}  // namespace platform
