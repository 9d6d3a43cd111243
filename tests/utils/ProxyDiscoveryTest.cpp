#include "utils/ProxyDiscovery.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

namespace {

using testing_support::clearProxyEnvironment;
using testing_support::LogCapture;

TEST(ProxyDiscoveryTest, StaticProxyTextsGiveTheirHttpsEntry) {
    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"http=p1:80;https=p2:443", L"p2:443"},
        {L"http=p1:80", L""},
        {L"p3:8080", L"p3:8080"},
        {L"https=http://p4:81", L"p4:81"},
        {L"https=:443", L""},
        {L"https=http://:443", L""},
        // The entry ends at the next one.
        {L"https=p2:443;http=p1:80", L"p2:443"},
        {L"https=p2:443 http=p1:80", L"p2:443"},
        {L"https= p2:443", L"p2:443"},
        {L"https=http://user:secret@p5:3128", L"user:secret@p5:3128"},
        {L"", L""},
        {std::wstring(255, L'a'), std::wstring(255, L'a')},
        {std::wstring(256, L'a'), L""},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(staticProxyCandidate(testCase.text), testCase.expected) << testCase.text;
    }
}

TEST(ProxyDiscoveryTest, LookupAddressGetsHttpsUnlessItHasAWebScheme) {
    EXPECT_EQ(proxyLookupAddress(L"host.example"), L"https://host.example");
    EXPECT_EQ(proxyLookupAddress(L"http://host.example"), L"http://host.example");
    EXPECT_EQ(proxyLookupAddress(L"https://host.example"), L"https://host.example");
    EXPECT_EQ(proxyLookupAddress(L"httpserver.example"), L"https://httpserver.example");
}

TEST(ProxyDiscoveryTest, TheEnvironmentIsTheStaticProxy) {
    clearProxyEnvironment();
    LogCapture capture;
    std::wstring proxy = L"stale";
    GetIEProxyInfo(&proxy, "server.example", nullptr);
    EXPECT_EQ(proxy, L"");
    EXPECT_TRUE(capture.contains(L"No default proxy present on the user machine"));

    setenv("http_proxy", "http://p1:80", 1);
    GetIEProxyInfo(&proxy, "server.example", nullptr);
    EXPECT_EQ(proxy, L"");  // an HTTP proxy does not carry the HTTPS requests

    setenv("HTTPS_PROXY", "http://p2:443", 1);
    capture.clear();
    GetIEProxyInfo(&proxy, "https://server.example", nullptr);
    EXPECT_EQ(proxy, L"p2:443");
    EXPECT_TRUE(capture.contains(L"Proxy detected: Direct"));
    EXPECT_TRUE(capture.contains(L"Proxy Url: p2:443"));
    for (const auto& line : capture.lines()) {
        if (line.text.starts_with(L"Proxy")) {
            EXPECT_EQ(line.component, L"HTTPConnector");
        }
    }
}

TEST(ProxyDiscoveryTest, CredentialsInAProxyAddressAreNotLogged) {
    clearProxyEnvironment();
    setenv("https_proxy", "http://user:secret@p5:3128", 1);
    LogCapture capture;
    std::wstring proxy;
    GetIEProxyInfo(&proxy, "server.example", nullptr);
    EXPECT_EQ(proxy, L"user:secret@p5:3128");
    EXPECT_TRUE(capture.contains(L"Proxy Url: ****@p5:3128"));
    EXPECT_FALSE(capture.contains(L"secret"));
}

TEST(ProxyDiscoveryTest, AutomaticDetectionWinsAndFailsHere) {
    LogCapture capture;
    platform::UserProxySettings settings;
    settings.autoDetect = true;
    settings.autoConfigUrl = "http://wpad.example/proxy.pac";
    settings.proxy = "p3:8080";
    std::wstring proxy;
    GetIEProxyInfo(&proxy, "server.example", nullptr, settings);
    EXPECT_EQ(proxy, L"");
    EXPECT_TRUE(capture.contains(L"Proxy detected: WPAD"));
    EXPECT_TRUE(capture.contains(L"GetIEProxyInfo - Failed to get proxy for the url, error:12180"));
    EXPECT_FALSE(capture.contains(L"Proxy detected: PAC"));
    EXPECT_FALSE(capture.contains(L"Proxy detected: Direct"));

    capture.clear();
    settings.autoDetect = false;
    GetIEProxyInfo(&proxy, "server.example", nullptr, settings);
    EXPECT_TRUE(capture.contains(L"Proxy detected: PAC"));
    EXPECT_EQ(proxy, L"");
}

TEST(ProxyDiscoveryTest, NoBufferIsAnInvalidArgument) {
    LogCapture capture;
    GetIEProxyInfo(nullptr, "server.example", nullptr);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 40u);
    EXPECT_EQ(lines[0].text, L"GetIEProxyInfo - invalid arguments");
}

}  // namespace
