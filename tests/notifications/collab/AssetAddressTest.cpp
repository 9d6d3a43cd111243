// The asset pipeline's addresses: what an asset's web address, its region and the service's answer give,
// and that nothing from a payload or an answer can point a request at another server.

#include <gtest/gtest.h>

#include "notifications/collab/AssetAddress.h"
#include "notifications/collab/AssetDownloader.h"

namespace {

// The location is the decoded parameter without its trailing slashes and spaces, and the asset id
// is what follows its last slash.
TEST(AssetAddressTest, TheLocationAndTheAssetIdComeFromTheFirstLocationParameter) {
    struct Case {
        const wchar_t* address;
        const wchar_t* location;
        const wchar_t* assetId;
    };
    // "/x/ABC/ / " loses its mixed tail and gives "/x/ABC" with the id "ABC", whereas "ABC" has no
    // slash and so gives a location without an id. The fragment is cut off before the query is
    // read: "#x?location=/y/B" yields nothing. The parameter's name is case-sensitive, an escaped
    // NUL empties the whole result, and %E2%82%AC is three UTF-8 bytes that become one character.
    const Case cases[] = {
        {L"https://a.example/p?location=/a/us1/b/ABC", L"/a/us1/b/ABC", L"ABC"},
        {L"https://a.example/p?location=/x/ABC///", L"/x/ABC", L"ABC"},
        {L"https://a.example/p?location=/x/ABC/ / ", L"/x/ABC", L"ABC"},
        {L"https://a.example/p?location=ABC", L"ABC", L""},
        {L"https://a.example/p?a=1&location=/x/first&location=/x/second", L"/x/first", L"first"},
        {L"https://a.example/p?location=/x/A#frag?location=/y/B", L"/x/A", L"A"},
        {L"https://a.example/p#x?location=/y/B", L"", L""},
        {L"https://a.example/p?Location=/x/A", L"", L""},
        {L"https://a.example/p", L"", L""},
        {L"https://a.example/p?", L"", L""},
        {L"", L"", L""},
        // Decoded once: an escaped slash separates, an escaped escape stays one.
        {L"https://a.example/p?location=%2Fx%2FAB%20C", L"/x/AB C", L"AB C"},
        {L"https://a.example/p?location=/x/A%252F", L"/x/A%2F", L"A%2F"},
        {L"https://a.example/p?location=/x/%00A", L"", L""},
        {L"https://a.example/p?location=/x/%E2%82%AC", L"/x/\u20ac", L"\u20ac"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.address)));
        const AssetReference reference = parseAssetURL(row.address);
        EXPECT_EQ(reference.location, row.location);
        EXPECT_EQ(reference.assetId, row.assetId);
    }
}

// A region in the payload wins over the location, even where they disagree. Between markers the
// position in the path does not decide: "/a/eu1/us1/x" gives US although eu1 stands first. Markers
// match in lower case only, and without one there is no region rather than a default.
TEST(AssetAddressTest, TheRegionIsThePayloadsOrTheFirstMarkerOfTheLocation) {
    EXPECT_EQ(assetRegion(L"JP", L"/a/us1/x"), L"JP");
    EXPECT_EQ(assetRegion(L"", L"/a/eu1/us1/x"), L"US");
    EXPECT_EQ(assetRegion(L"", L"/a/eu1/x"), L"EU");
    EXPECT_EQ(assetRegion(L"", L"/a/ap1/x"), L"AP");
    EXPECT_EQ(assetRegion(L"", L"/a/US1/x"), std::nullopt);
    EXPECT_EQ(assetRegion(L"", L""), std::nullopt);
}

TEST(AssetAddressTest, TheResolvePathEncodesRegionAndId) {
    EXPECT_EQ(resolvePath(L"US", L"ABC"), L"/resolve?id=US/ABC");
    // The slash between region and id is the resolver's own and stays literal, while a slash
    // inside the id becomes %2F. Without that an id such as "A/B?c" would add a path segment and
    // start a query.
    EXPECT_EQ(resolvePath(L"U&S", L"A/B?c=d#e f"), L"/resolve?id=U%26S/A%2FB%3Fc%3Dd%23e%20f");
}

// An address without a scheme is refused just as plain http is. No https prefix is assumed.
TEST(AssetAddressTest, OnlyAnHttpsServiceIsUsed) {
    ASSERT_TRUE(parseAssetService(L"https://assets.example"));
    EXPECT_EQ(parseAssetService(L"https://assets.example")->origin(), L"https://assets.example:443");
    // The origin holds scheme, host and port only: the host is lowered, the path dropped, and the
    // port written out even when it is the default 443. Two spellings of one server therefore
    // compare equal.
    EXPECT_EQ(parseAssetService(L"https://Assets.Example:8443/some/path")->origin(), L"https://assets.example:8443");
    EXPECT_FALSE(parseAssetService(L"http://assets.example"));
    EXPECT_FALSE(parseAssetService(L"assets.example"));
    EXPECT_FALSE(parseAssetService(L""));
}

TEST(AssetAddressTest, TheRenditionFollowsOnlyAPlainPathOnTheServicesOwnOrigin) {
    // A port other than 443 shows that the rendition's address keeps the service's port.
    const AssetService service = *parseAssetService(L"https://assets.example:8443");
    struct Case {
        const wchar_t* contentLocation;
        const wchar_t* url;  // null: refused
    };
    // A leading space is trimmed, but a space inside the path refuses it. The rendition suffix is
    // appended as plain text, so a "?" or "#" in the path would draw it into the query or
    // fragment. Two leading slashes would name a host instead of a path. Existing escapes such as
    // %20 are kept and not encoded again.
    const Case cases[] = {
        {L"/store/x", L"https://assets.example:8443/store/x/:rendition;size=104"},
        {L" /store/x", L"https://assets.example:8443/store/x/:rendition;size=104"},
        {L"/store/a%20b;v=1", L"https://assets.example:8443/store/a%20b;v=1/:rendition;size=104"},
        {L"//evil.example/x", nullptr},
        {L"https://evil.example/x", nullptr},
        {L"store/x", nullptr},
        {L"", nullptr},
        {L"/x?y=1", nullptr},
        {L"/x#y", nullptr},
        {L"/x y", nullptr},
        {L"/x\\y", nullptr},
        {L"/x\r\nHost: evil", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.contentLocation)));
        const std::optional<std::wstring> url = renditionURL(service, row.contentLocation);
        // An empty optional equals no value, so refused rows need a check of their own.
        if (row.url == nullptr) {
            EXPECT_FALSE(url);
        } else {
            EXPECT_EQ(url, row.url);
        }
    }
}

// Neither number decides alone. Class -40 is final with 403 but retryable with 0, and -45 is final
// with 404 but retryable with 500. With no HTTP code, -40 may be retried while 0 counts as failed.
// A 407 with class -8 has its own status, apart from the other 4xx answers.
TEST(AssetDownloadStatusTest, TheEnginesErrorClassAndHttpCodeGiveTheStatus) {
    EXPECT_EQ(assetDownloadStatus(-45, 404), kAssetDownloadFailed);
    EXPECT_EQ(assetDownloadStatus(-40, 403), kAssetDownloadFailed);
    EXPECT_EQ(assetDownloadStatus(-50, 400), kAssetDownloadFailed);
    EXPECT_EQ(assetDownloadStatus(-45, 500), kAssetDownloadRetryable);
    EXPECT_EQ(assetDownloadStatus(-40, 0), kAssetDownloadRetryable);
    EXPECT_EQ(assetDownloadStatus(-8, 407), kAssetDownloadProxyAuthentication);
    EXPECT_EQ(assetDownloadStatus(-4, 404), kAssetDownloadFailed);
    EXPECT_EQ(assetDownloadStatus(0, 0), kAssetDownloadFailed);
}

}  // namespace
