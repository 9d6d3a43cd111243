// The URL allow-list: addresses are parsed, so look-alike hosts, user information, other ports, other
// schemes and partial path segments are refused.

#include <gtest/gtest.h>

#include "engine/UrlAllowList.h"

namespace {

// The first pattern binds both host and path. In the second, the label xx stands for subdomain
// labels or for none at all: a.b.trusted.example and trusted.example itself both pass below.
const std::list<std::wstring> kPatterns = {L"https://good.example/docs", L"https://xx.trusted.example"};

TEST(UrlAllowListTest, LookAlikesAreRefused) {
    for (const wchar_t* url : {
             L"https://good.example@evil.net/docs",
             L"https://good.example.evil.net/docs",
             L"https://evil.net#.good.example/docs",
             L"https://evil.net/?u=https://good.example/docs",
             L"https://nottrusted.example/",
             L"https://trusted.example.evil.net/",
             L"https://good.example:8443/docs",
             L"https:\\\\good.example\\docs",
             L"https://good.example/docs\\..\\admin",
             L"http://good.example/docs",
             L"https://good.example/docsx",
             L"https://good.example/docs/../admin",
             L"https://good.example/docs%2F..%2Fadmin",
             L"https://good.example/",
             L"https://trusted.example:444/",
             L"good.example/docs",
             L"javascript://good.example/docs",
             L"",
         }) {
        EXPECT_FALSE(isURLWhitelisted(url, kPatterns)) << testing::PrintToString(std::wstring(url));
    }
}

// Letter case, a dot after the host, the default port 443 and user information make no difference
// to a match. %64 decodes to d, so /%64ocs/a is compared as /docs/a.
TEST(UrlAllowListTest, TheListedHostsAndTheirSubdomainsPass) {
    for (const wchar_t* url : {
             L"https://GOOD.example./docs/a",
             L"https://good.example/docs",
             L"https://good.example:443/docs/",
             L"https://user@good.example/docs/a?x=1#y",
             L"https://good.example/docs/./a",
             L"https://good.example/%64ocs/a",
             L"https://a.b.trusted.example/x",
             L"https://trusted.example",
             L"HTTPS://Deep.Trusted.Example/any/path?q",
         }) {
        EXPECT_TRUE(isURLWhitelisted(url, kPatterns)) << testing::PrintToString(std::wstring(url));
    }
}

TEST(UrlAllowListTest, NoPatternsOrAnEmptyPatternAllowNothing) {
    EXPECT_FALSE(isURLWhitelisted(L"https://good.example/docs", {}));
    EXPECT_FALSE(isURLWhitelisted(L"https://good.example/docs", {L""}));
    // A pattern that does not parse as an address matches nothing, rather than everything.
    EXPECT_FALSE(isURLWhitelisted(L"https://good.example/docs", {L"not a url"}));
}

TEST(UrlAllowListTest, ParsingNormalisesSchemeHostPortAndPath) {
    // In the path, the two dots remove b and %20 becomes a blank, so /a/b/../c%20d ends as /a/c d.
    // Query and fragment stay out of it.
    const auto parsed = parseUrl(L"HTTP://User:pw@Host.Example.:8080/a/b/../c%20d?q#f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->scheme, L"http");
    EXPECT_EQ(parsed->host, L"host.example");
    EXPECT_EQ(parsed->port, 8080);
    EXPECT_EQ(parsed->path, L"/a/c d");
    EXPECT_EQ(parseUrl(L"https://host.example")->port, 443);
    EXPECT_EQ(parseUrl(L"https://host.example")->path, L"/");
    // 99999 is above the highest port, 65535, and makes the whole address fail.
    EXPECT_FALSE(parseUrl(L"https://host.example:99999/"));
    // zz is not a pair of hex digits, and in the next line %2F would decode to a slash inside the
    // host; either one makes the whole address fail.
    EXPECT_FALSE(parseUrl(L"https://ho%zzst/"));
    EXPECT_FALSE(parseUrl(L"https://ho%2Fst/"));
}

}  // namespace
