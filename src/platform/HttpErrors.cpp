/*
 * Two constant tables turn failure numbers of libcurl and OpenSSL into the numbers the HTTP layer
 * reports. One lookup wants an exact code, the other a range that holds the number, and both fall
 * back to a general value when no row fits. Rows are tried from the top and the first match
 * decides, so a later row cannot override an earlier one. Nothing is written at run time, so
 * threads need no lock.
 */
#include "platform/HttpErrors.h"

#include <curl/curl.h>

namespace platform {
namespace {

struct CurlErrorRow {
    CURLcode code;
    uint32_t error;
};

// Several codes share one error, so the mapping cannot be turned round: whoever must tell two TLS
// failures apart needs the CURLcode itself. Success has a row of its own because a code without
// one comes out as an internal error.
constexpr CurlErrorRow kCurlErrors[] = {
    {CURLE_OK, kHttpErrorNone},
    {CURLE_UNSUPPORTED_PROTOCOL, kHttpErrorUnrecognizedScheme},
    {CURLE_URL_MALFORMAT, kHttpErrorInvalidUrl},
    {CURLE_COULDNT_RESOLVE_PROXY, kHttpErrorNameNotResolved},
    {CURLE_COULDNT_RESOLVE_HOST, kHttpErrorNameNotResolved},
    {CURLE_COULDNT_CONNECT, kHttpErrorCannotConnect},
    {CURLE_INTERFACE_FAILED, kHttpErrorCannotConnect},
    {CURLE_NO_CONNECTION_AVAILABLE, kHttpErrorCannotConnect},
    {CURLE_PROXY, kHttpErrorCannotConnect},
    {CURLE_OPERATION_TIMEDOUT, kHttpErrorTimeout},
    {CURLE_SEND_ERROR, kHttpErrorConnectionError},
    {CURLE_RECV_ERROR, kHttpErrorConnectionError},
    {CURLE_PARTIAL_FILE, kHttpErrorConnectionError},
    {CURLE_AGAIN, kHttpErrorConnectionError},
    {CURLE_WEIRD_SERVER_REPLY, kHttpErrorInvalidServerResponse},
    {CURLE_GOT_NOTHING, kHttpErrorInvalidServerResponse},
    {CURLE_BAD_CONTENT_ENCODING, kHttpErrorInvalidServerResponse},
    {CURLE_HTTP2, kHttpErrorInvalidServerResponse},
    {CURLE_HTTP2_STREAM, kHttpErrorInvalidServerResponse},
    {CURLE_RANGE_ERROR, kHttpErrorInvalidServerResponse},
    {CURLE_TOO_MANY_REDIRECTS, kHttpErrorRedirectFailed},
    {CURLE_ABORTED_BY_CALLBACK, kHttpErrorOperationCancelled},
    {CURLE_OUT_OF_MEMORY, kHttpErrorNotEnoughMemory},
    {CURLE_BAD_FUNCTION_ARGUMENT, kHttpErrorInvalidOption},
    {CURLE_UNKNOWN_OPTION, kHttpErrorInvalidOption},
    {CURLE_LOGIN_DENIED, kHttpErrorLoginFailure},
    {CURLE_AUTH_ERROR, kHttpErrorLoginFailure},
    {CURLE_SSL_CLIENTCERT, kHttpErrorClientCertificateNeeded},
    {CURLE_SSL_CONNECT_ERROR, kHttpErrorSecureFailure},
    {CURLE_PEER_FAILED_VERIFICATION, kHttpErrorSecureFailure},
    {CURLE_SSL_CERTPROBLEM, kHttpErrorSecureFailure},
    {CURLE_SSL_CIPHER, kHttpErrorSecureFailure},
    {CURLE_SSL_CACERT_BADFILE, kHttpErrorSecureFailure},
    {CURLE_SSL_CRL_BADFILE, kHttpErrorSecureFailure},
    {CURLE_SSL_ISSUER_ERROR, kHttpErrorSecureFailure},
    {CURLE_SSL_SHUTDOWN_FAILED, kHttpErrorSecureFailure},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, kHttpErrorSecureFailure},
    {CURLE_SSL_INVALIDCERTSTATUS, kHttpErrorSecureFailure},
    {CURLE_SSL_ENGINE_NOTFOUND, kHttpErrorSecureFailure},
    {CURLE_SSL_ENGINE_SETFAILED, kHttpErrorSecureFailure},
    {CURLE_SSL_ENGINE_INITFAILED, kHttpErrorSecureFailure},
    {CURLE_USE_SSL_FAILED, kHttpErrorSecureFailure},
};

// Both ends belong to the range: {9, 10} takes 9 and 10, and equal ends take a single number.
struct VerifyResultRow {
    long first;
    long last;
    uint32_t flags;
};

// X509_V_ERR_* numbers of OpenSSL, grouped by what the secure-failure flags tell apart.
constexpr VerifyResultRow kVerifyResults[] = {
    {1, 1, kSecureFailureNameMismatch},        // libcurl's own host name check reports 1
    {2, 2, kSecureFailureInvalidCa},           // unable to get issuer certificate
    {3, 3, kSecureFailureRevocationFailed},    // unable to get CRL
    {9, 10, kSecureFailureDateInvalid},        // not yet valid, expired
    {11, 12, kSecureFailureRevocationFailed},  // CRL not yet valid, CRL expired
    {18, 21, kSecureFailureInvalidCa},         // self-signed, unknown issuer, untrusted leaf
    {23, 23, kSecureFailureCertificateRevoked},
    {24, 24, kSecureFailureInvalidCa},     // invalid CA
    {62, 64, kSecureFailureNameMismatch},  // host name, e-mail or IP address mismatch
};

}  // namespace

uint32_t httpErrorFromCurl(int curlCode) {
    for (const CurlErrorRow& row : kCurlErrors) {
        if (row.code == curlCode) return row.error;
    }
    // For example CURLE_WRITE_ERROR has no row and ends here as 12004.
    return kHttpErrorInternal;
}

uint32_t secureFailureFlagsFromVerifyResult(long verifyResult) {
    // Verification passed, so the certificate is not to blame. This must come before the table: no
    // row holds 0, which would otherwise be reported as an invalid certificate.
    if (verifyResult == 0) return kSecureFailureChannelError;
    for (const VerifyResultRow& row : kVerifyResults) {
        // The result is the flag of one row, never a combination: 20 lies within 18 to 21 and
        // gives kSecureFailureInvalidCa, while 22 falls between two rows and reaches the general
        // flag below.
        if (verifyResult >= row.first && verifyResult <= row.last) return row.flags;
    }
    return kSecureFailureInvalidCertificate;
}

}  // namespace platform
