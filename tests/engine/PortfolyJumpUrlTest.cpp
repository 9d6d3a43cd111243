// Portfolio pages through the container's single sign-on.

#include "engine/PortfolyJumpUrl.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "support/XmlFields.h"

namespace {

using testing_support::parseRoot;
using testing_support::XmlPairs;

class PortfolyJumpUrlTest : public testing_support::EngineFixture {};

TEST_F(PortfolyJumpUrlTest, AnHttpAddressOfAnyCaseOpensOverHttps) {
    context().allowedUrlPatterns.set({L"https://allowed.example/", L"https://plain.example/"});
    host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", L"0");
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"http://allowed.example/me", "https://allowed.example/me"},
        {L"https://allowed.example/me", "https://allowed.example/me"},
        {L"HTTP://plain.example/me", "https://plain.example/me"},
        {L"Http://plain.example/me", "https://plain.example/me"},
    };
    for (const auto& [url, target] : cases) {
        EXPECT_TRUE(launchPortfolyJumpUrl(url)) << url;
        const auto request = parseRoot(sentNamed(L"OpenQIDJumpURL").back().payload);
        EXPECT_EQ(request.children, (XmlPairs{{"clientId", "PortfolyWebSusi1"},
                                              {"redirectURI", target},
                                              {"scope", "openid,QuillonID,gnav"},
                                              {"responseType", "code"},
                                              {"proxyUserName", ""},
                                              {"proxyPassword", ""},
                                              {"errorHandlingEnabled", ""}}));
    }
}

TEST_F(PortfolyJumpUrlTest, AnAddressOffTheListIsNotOpened) {
    context().allowedUrlPatterns.set({L"https://allowed.example/"});
    EXPECT_FALSE(launchPortfolyJumpUrl(L"http://elsewhere.example/me"));
    EXPECT_FALSE(launchPortfolyJumpUrl(L"javascript:alert(1)"));
    EXPECT_FALSE(launchPortfolyJumpUrl(L"ftp://allowed.example/me"));
    EXPECT_FALSE(launchPortfolyJumpUrl(L""));
    EXPECT_TRUE(sentNamed(L"OpenQIDJumpURL").empty());
}

}  // namespace
