#include "platform/HttpHeaders.h"

#include <gtest/gtest.h>

#include "platform/CertificateNames.h"
#include "platform/HttpErrors.h"
#include "platform/ProxyEnvironment.h"

namespace {

using namespace platform;

TEST(HttpHeadersTest, SettingANameInAnyCaseReplacesItsValueInPlace) {
    HttpHeaderList headers;
    headers.set("Content-Type", "text/xml; charset=utf-8");
    headers.set("Connection", "close");
    headers.set("content-type", "application/json");
    ASSERT_EQ(headers.entries().size(), 2u);
    EXPECT_EQ(headers.entries()[0].first, "Content-Type");
    EXPECT_EQ(headers.entries()[0].second, "application/json");
    EXPECT_EQ(headers.find("CONTENT-TYPE"), "application/json");
}

TEST(HttpHeadersTest, ResponseHeadKeepsNamesRepeatsAndStatus) {
    const HttpResponseHead head = parseResponseHead(
        "HTTP/1.1 503 Service Unavailable\r\nRetry-After:  120\r\nset-cookie: a\r\n"
        "Set-Cookie: b\r\nno colon here\r\n\r\n");
    EXPECT_EQ(head.statusCode, 503);
    ASSERT_EQ(head.headers.entries().size(), 3u);
    EXPECT_EQ(head.headers.entries()[0].second, "  120");  // as received
    EXPECT_EQ(head.headers.find("retry-after"), "120");
    EXPECT_EQ(head.headers.find("SET-COOKIE"), "a");
    EXPECT_EQ(parseResponseHead("garbage\r\n\r\n").statusCode, -1);
}

TEST(HttpHeadersTest, OfferedSchemesComeFromEveryChallenge) {
    HttpHeaderList headers;
    headers.append("Proxy-Authenticate", " Negotiate");
    headers.append("proxy-authenticate", "NTLM");
    headers.append("Proxy-Authenticate", "Digest realm=\"x\", nonce=\"y\"");
    headers.append("WWW-Authenticate", "Basic realm=\"server\"");
    EXPECT_EQ(offeredAuthSchemes(headers, "Proxy-Authenticate"),
              kHttpAuthNegotiate | kHttpAuthNtlm | kHttpAuthDigest);
    EXPECT_EQ(offeredAuthSchemes(headers, "WWW-Authenticate"), kHttpAuthBasic);
}

TEST(HttpHeadersTest, CurlResultsMapToNativeErrorNumbers) {
    struct Case {
        int curlCode;
        uint32_t error;
    };
    const Case cases[] = {
        {0, 0},
        {28, kHttpErrorTimeout},
        {3, kHttpErrorInvalidUrl},
        {6, kHttpErrorNameNotResolved},
        {5, kHttpErrorNameNotResolved},
        {7, kHttpErrorCannotConnect},
        {56, kHttpErrorConnectionError},
        {55, kHttpErrorConnectionError},
        {18, kHttpErrorConnectionError},
        {60, kHttpErrorSecureFailure},
        {35, kHttpErrorSecureFailure},
        {42, kHttpErrorOperationCancelled},
        {27, kHttpErrorNotEnoughMemory},
        {8, kHttpErrorInvalidServerResponse},
        {47, kHttpErrorRedirectFailed},
        {9999, kHttpErrorInternal},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(httpErrorFromCurl(testCase.curlCode), testCase.error) << testCase.curlCode;
    }
}

TEST(HttpHeadersTest, DistinguishedNamesYieldTheirSimpleName) {
    EXPECT_EQ(simpleDisplayName("O = \"Lobby Tests, Inc.\", CN = Lobby Test Root CA"), "Lobby Test Root CA");
    EXPECT_EQ(simpleDisplayName("C = FR, O = Soci\\C3\\A9t\\C3\\A9"), "Soci\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(simpleDisplayName("OU = Unit, O = Org"), "Unit");
    EXPECT_EQ(simpleDisplayName("C = US"), "");
}

TEST(HttpHeadersTest, RootIsTheIssuerAtTheTopOfThePresentedChain) {
    const CertificateNames leaf{"CN = leaf", "CN = Intermediate"};
    const CertificateNames intermediate{"CN = Intermediate", "CN = Root"};
    const CertificateNames root{"CN = Root", "CN = Root"};
    EXPECT_EQ(rootCertificateName({leaf, intermediate}), "Root");
    EXPECT_EQ(rootCertificateName({leaf, root, intermediate}), "Root");
    EXPECT_EQ(rootCertificateName({leaf}), "Intermediate");
    EXPECT_EQ(rootCertificateName({{"CN = a", "CN = b"}, {"CN = b", "CN = a"}}), "a");  // a loop ends
    EXPECT_EQ(rootCertificateName({}), "");
}

TEST(HttpHeadersTest, ProxyListEntryForAScheme) {
    struct Case {
        const char* list;
        const char* scheme;
        const char* expected;
    };
    const Case cases[] = {
        {"p3:8080", "https", "p3:8080"},
        {"http=p1:80;https=p2:443", "https", "p2:443"},
        {"http=p1:80;https=p2:443", "http", "p1:80"},
        {"HTTP=p1:80 https=p2:443", "http", "p1:80"},
        {"http=p1:80", "https", ""},
        {"", "http", ""},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(proxyForScheme(testCase.list, testCase.scheme), testCase.expected) << testCase.list;
    }
}

}  // namespace
