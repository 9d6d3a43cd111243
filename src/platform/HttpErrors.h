#pragma once

// The native error numbers in which the HTTP layer reports failures, and the one table that turns
// libcurl's result codes into them. The connector and the download engine classify these numbers with
// their own tables; nothing above the platform layer sees a libcurl code. Stateless, any thread.

#include <cstdint>

namespace platform {

enum HttpError : uint32_t {
    kHttpErrorNone = 0,
    kHttpErrorNotEnoughMemory = 8,
    kHttpErrorInsufficientBuffer = 122,
    kHttpErrorOutOfHandles = 12001,
    kHttpErrorTimeout = 12002,
    kHttpErrorInternal = 12004,
    kHttpErrorInvalidUrl = 12005,
    kHttpErrorUnrecognizedScheme = 12006,
    kHttpErrorNameNotResolved = 12007,
    kHttpErrorInvalidOption = 12009,
    kHttpErrorLoginFailure = 12015,
    kHttpErrorOperationCancelled = 12017,
    kHttpErrorIncorrectHandleState = 12019,
    kHttpErrorCannotConnect = 12029,
    kHttpErrorConnectionError = 12030,
    kHttpErrorResendRequest = 12032,
    kHttpErrorClientCertificateNeeded = 12044,
    kHttpErrorHeaderNotFound = 12150,
    kHttpErrorInvalidServerResponse = 12152,
    kHttpErrorInvalidHeader = 12153,
    kHttpErrorRedirectFailed = 12156,
    kHttpErrorUnableToDownloadScript = 12167,
    kHttpErrorSecureFailure = 12175,
    kHttpErrorAutodetectionFailed = 12180,
};

// The range of network failures (12001-12185).
inline constexpr uint32_t kHttpErrorFirstNetwork = 12001;
inline constexpr uint32_t kHttpErrorLastNetwork = 12185;

// `curlCode` is a CURLcode; codes the table does not list are internal errors (12004).
[[nodiscard]] uint32_t httpErrorFromCurl(int curlCode);

// Flags of a certificate check that failed, as the secure-failure notice reports them, from the
// verification result of the TLS library (an X509_V_ERR_* number; 0 when verification passed).
enum SecureFailureFlag : uint32_t {
    kSecureFailureRevocationFailed = 0x1,
    kSecureFailureInvalidCertificate = 0x2,
    kSecureFailureCertificateRevoked = 0x4,
    kSecureFailureInvalidCa = 0x8,
    kSecureFailureNameMismatch = 0x10,
    kSecureFailureDateInvalid = 0x20,
    kSecureFailureChannelError = 0x80000000,
};
[[nodiscard]] uint32_t secureFailureFlagsFromVerifyResult(long verifyResult);

}  // namespace platform
