// Team-project asset comments through the built library's exports: the emulator is the container and an
// HTTPS server of the test's own the asset service. The asset is resolved and its rendition fetched once
// for every notification about it, the file lands in the panel's private folder, and the panel is told
// which notifications show it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "support/FileBytes.h"

#include "notifications/collab/AssetServiceTestSupport.h"

namespace {

using namespace testing_support;

// P is no hex digit, so the escape ends after 89. The text must hold no NUL, because the
// comparisons below treat it as a C string and would stop there.
constexpr char kBytes[] = "\x89PNG thumbnail bytes";
constexpr char kAccept[] = "image/png, image/jpeg, image/jpg, application/pdf, text/html, text/plain, */*;q=0.1";

std::string fileBytes(const std::wstring& path) {
    return readFileBytes(StringUtils::toUTF8(path));
}

class AssetCommentThroughExportsTest : public AssetCommentPanel {
  protected:
    // The UpdateAssetThumbnail that follows the `skip`th message.
    [[nodiscard]] ThumbnailUpdate awaitThumbnail(size_t skip) {
        // skip is the number of messages sent before the action under test. Callers take it first,
        // so an update that arrives quickly is still found and an older one is not mistaken for
        // it.
        const auto update = waitFor(L"UpdateAssetThumbnail", skip);
        EXPECT_TRUE(update) << "no UpdateAssetThumbnail";
        // On a timeout an empty update is returned, so the caller's comparisons fail instead of
        // reading an empty optional.
        return update ? thumbnailUpdate(update->payload) : ThumbnailUpdate();
    }
};

TEST_F(AssetCommentThroughExportsTest, OneDownloadServesEveryNotificationOfTheAsset) {
    assets.serve("US/ABC", "/store/abc", kBytes);
    // Holding the rendition request keeps the first download unfinished while the second
    // notification arrives. Otherwise the file might be ready before n-2 is shown, and the update
    // would name n-1 alone.
    assets.holdRequests("/store/");
    const size_t start = host.sentCount();
    const std::wstring first = show(L"n-1", {});
    EXPECT_EQ(textOf(first, L"//Notification/msgHTML"), L"Ann Lee commented on <a id=\"0\">Cover.png</a>");
    EXPECT_EQ(textOf(first, L"//Notification/payload/comment"), L"\"Nice!\"");
    EXPECT_EQ(countOf(first, L"//Notification/payload/projectIcon"), 0);
    // Waits until the request has reached the server, so n-2 certainly joins a running download.
    ASSERT_TRUE(assets.server().waitForHold());
    (void)show(L"n-2", {});
    assets.server().release();

    const ThumbnailUpdate update = awaitThumbnail(start);
    // One message names both notifications, in the order in which they were shown.
    EXPECT_EQ(update.ids, (std::vector<std::wstring>{L"n-1", L"n-2"}));
    EXPECT_EQ(fileBytes(update.path), kBytes);
    const std::filesystem::path folder = std::filesystem::path(StringUtils::toUTF8(update.path)).parent_path();
    struct stat status {};
    // lstat does not follow a symbolic link, so a link that leads to a directory would fail the
    // next check.
    ASSERT_EQ(lstat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // 0700 gives access to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const std::vector<AssetRequest> heads = assets.requests("HEAD");
    // The resolve is a HEAD request and is made once for both notifications, as is the GET that
    // follows.
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].path, "/resolve?id=US/ABC");
    EXPECT_EQ(heads[0].header("x-api-key"), StringUtils::toUTF8(kClientId));
    EXPECT_EQ(heads[0].header("authorization"), "Bearer " + StringUtils::toUTF8(kAssetToken));
    EXPECT_EQ(heads[0].body, "");
    const std::vector<AssetRequest> gets = assets.requests("GET");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].path, std::string("/store/abc") + kRendition);
    // The request id is a GUID in braces with upper-case digits.
    EXPECT_TRUE(std::regex_match(gets[0].header("x-request-id"),
                                 std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")));
    EXPECT_EQ(gets[0].header("x-api-key"), StringUtils::toUTF8(kClientId));
    EXPECT_EQ(gets[0].header("authorization"), "Bearer " + StringUtils::toUTF8(kAssetToken));
    EXPECT_EQ(gets[0].header("accept"), kAccept);
    // No range means that the whole file is asked for.
    EXPECT_FALSE(gets[0].has("range"));

    // A third notification shows the file at once and fetches nothing.
    const size_t beforeThird = host.sentCount();
    const std::wstring third = show(L"n-3", {});
    EXPECT_EQ(textOf(third, L"//Notification/payload/projectIcon"), update.path);
    // Still the one HEAD and the one GET from the first download.
    EXPECT_EQ(assets.requests().size(), 2u);
    EXPECT_TRUE(sentToUI(L"UpdateAssetThumbnail", beforeThird).empty());

    // The file is gone: the next one fetches it again, and every notification showing the asset is told.
    std::filesystem::remove(StringUtils::toUTF8(update.path));
    // Taken before n-4 is shown, so the wait below cannot return the update for n-1 and n-2.
    const size_t beforeFourth = host.sentCount();
    (void)show(L"n-4", {});
    const ThumbnailUpdate again = awaitThumbnail(beforeFourth);
    // The three earlier notifications hold a path whose file no longer exists, so they are told
    // the new one along with n-4.
    EXPECT_EQ(again.ids, (std::vector<std::wstring>{L"n-1", L"n-2", L"n-3", L"n-4"}));
    EXPECT_NE(again.path, update.path);
    EXPECT_EQ(fileBytes(again.path), kBytes);
    // The resolved address is not reused: the second fetch starts again with a HEAD, which makes
    // two of each.
    EXPECT_EQ(assets.requests("HEAD").size(), 2u);
    EXPECT_EQ(assets.requests("GET").size(), 2u);

    // A re-render of a waiting notification keeps the thumbnail it was given.
    const size_t beforeReload = host.sentCount();
    deliverFrom(L"QNSClient_CoreExt", L"qslc.lobby.BL.Notifications.Timeline.Data",
                L"<notifications>" + envelope(L"n-1", {}) + L"</notifications>");
    const auto rendered = waitFor(L"UpdateTimelineNotification", beforeReload);
    ASSERT_TRUE(rendered);
    // n-1 was first given the path of the removed file. The re-render must carry the later path,
    // the one from the second update.
    EXPECT_EQ(textOf(rendered->payload, L"//Notification[id = 'n-1']/payload/projectIcon"), again.path);
}

// Without a way to reach the service for the asset nothing is fetched; the notification is still shown.
TEST_F(AssetCommentThroughExportsTest, AFailedResolveFetchesNothingAndTheNextNotificationTriesAgain) {
    struct Case {
        int status;
        const wchar_t* logged;
    };
    // For 404, 403 and 500 the log shows the HTTP code itself, but a 407 is logged as 190.
    const Case cases[] = {{404, L"404"}, {403, L"403"}, {500, L"500"}, {407, L"190"}};
    int index = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.status);
        // Each row has an asset of its own, so an entry left by an earlier failure cannot affect
        // the next answer.
        const std::string id = "ID" + std::to_string(index++);
        assets.resolveTo("US/" + id, {row.status, "/store/x"});
        AssetCommentPayload payload;
        payload.assetURL = L"https://team.example/asset?location=/us1/" + StringUtils::fromUTF8(id);
        // The lines so far are counted before the notification is shown, so the wait accepts only
        // a line logged for this row.
        const size_t before = host.logLineCount();
        (void)show(L"c-" + StringUtils::fromUTF8(id), payload);
        const std::wstring expected =
            std::wstring(L"Failed to get asset ID mapping. HTTP request failed : ") + row.logged;
        EXPECT_TRUE(waitForLog(expected, before)) << StringUtils::toUTF8(expected);
    }
    // Checked after each failure has been logged, when a wrongly started download would have had
    // its chance to show.
    EXPECT_TRUE(assets.requests("GET").empty());
    EXPECT_TRUE(sentToUI(L"UpdateAssetThumbnail").empty());

    // The failed entry does not block the asset: the next notification starts a new download.
    assets.serve("US/ID0", "/store/zero", kBytes);
    AssetCommentPayload payload;
    payload.assetURL = L"https://team.example/asset?location=/us1/ID0";
    const size_t before = host.sentCount();
    (void)show(L"c-again", payload);
    const auto sent = waitFor(L"UpdateAssetThumbnail", before);
    ASSERT_TRUE(sent);
    // The notification whose resolve failed stays on the asset's list, so the later success
    // reaches c-ID0 as well as c-again.
    EXPECT_EQ(thumbnailUpdate(sent->payload).ids, (std::vector<std::wstring>{L"c-ID0", L"c-again"}))
        << StringUtils::toUTF8(sent->payload);
}

TEST_F(AssetCommentThroughExportsTest, AnAnswerThatIsNoPlainPathSendsNothingElsewhere) {
    // A real server that answers a GET on any path, so a request sent to the wrong place would
    // succeed and be counted instead of failing unnoticed.
    TestHttpServer other(certificates);
    // Atomic because the handler runs on the server's threads while the test reads the count on
    // its own.
    std::atomic<int> reached{0};
    other.routes().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++reached;
        response.set_content(kBytes, "image/png");
    });
    ASSERT_TRUE(other.start());
    const std::string elsewhere = "127.0.0.1:" + std::to_string(other.port());
    // In order: a host after two slashes, a full address, a path without its leading slash, a path
    // with an @ and a fragment, and a path with a query.
    const std::string hostile[] = {"//" + elsewhere + "/x", "https://" + elsewhere + "/x", "store/x",
                                   "/x/../@" + elsewhere + "#", "/x?y"};
    int index = 0;
    for (const std::string& location : hostile) {
        SCOPED_TRACE(location);
        const std::string id = "H" + std::to_string(index++);
        // The status is 200, so only the form of the location can cause the refusal.
        assets.resolveTo("US/" + id, {200, location});
        AssetCommentPayload payload;
        payload.assetURL = L"https://team.example/asset?location=/us1/" + StringUtils::fromUTF8(id);
        (void)show(StringUtils::fromUTF8(id), payload);
    }
    // The same line is logged for each refusal, so the loop waits for one occurrence, then two, up
    // to five. The zero counts below mean something only once all five answers have been handled.
    for (size_t answered = 0; answered < std::size(hostile); ++answered)
        EXPECT_TRUE(waitForLog(L"The asset service's answer is no path : ", 0, answered + 1));
    EXPECT_EQ(reached.load(), 0);
    EXPECT_TRUE(assets.requests("GET").empty());
    EXPECT_TRUE(sentToUI(L"UpdateAssetThumbnail").empty());
}

TEST_F(AssetCommentThroughExportsTest, WithoutATokenNothingIsRequested) {
    // The profile now holds no token. The reply is set before the notification is shown, as the
    // download asks for it then.
    host.setReply(L"K5Container_BL", L"GetUserProfileXml", L"<profileData/>");
    // The asset itself could be served, so the lack of requests is due to the token and not to a
    // missing asset.
    assets.serve("US/ABC", "/store/abc", kBytes);
    const std::wstring shown = show(L"n-1", {});
    EXPECT_EQ(textOf(shown, L"//Notification/id"), L"n-1");
    // Waiting for this line first makes the empty request list below a result and not just an
    // early look.
    EXPECT_TRUE(waitForLog(L"Failed to map Asset URL to URI : ", 0));
    EXPECT_TRUE(assets.requests().empty());
    EXPECT_TRUE(sentToUI(L"UpdateAssetThumbnail").empty());
}

TEST_F(AssetCommentThroughExportsTest, ClicksOpenTheAssetPageThroughTheAllowListOrTheProfile) {
    AssetCommentPayload allowed;
    (void)show(L"n-1", allowed);
    AssetCommentPayload foreign;
    foreign.assetURL = L"https://evil.example/asset?location=/us1/Z";
    (void)show(L"n-2", foreign);

    // Counted before the click, so a jump sent while deliver is still running is not missed.
    size_t before = host.sentCount();
    EXPECT_EQ(host.deliver(message(L"timelineViewAction", L"<actionMessage><id>n-1</id><itemIndex>0</itemIndex></actionMessage>")).text,
              L"Success");
    auto jump = host.waitForSent([](const emulator::SentMessage& sent) { return sent.name == L"OpenQIDJumpURL"; },
                                 std::chrono::seconds(5), before);
    ASSERT_TRUE(jump);
    EXPECT_EQ(textOf(jump->payload, L"/JumpUrlData/redirectURI"),
              L"https://team.example/asset?location=/a/us1/b/ABC&section=activity");
    EXPECT_EQ(textOf(jump->payload, L"/JumpUrlData/clientId"), L"SkyloftWeb1");

    // Moves past the first jump. Both clicks on n-2 come after this point, so a jump sent by the
    // refused one would be found first and fail the address check below.
    before = host.sentCount();
    EXPECT_EQ(host.deliver(message(L"timelineViewAction", L"<actionMessage><id>n-2</id><itemIndex>0</itemIndex></actionMessage>")).text,
              L"Failure");
    EXPECT_EQ(host.deliver(message(L"timelineViewAction", L"<actionMessage><id>n-2</id><itemIndex>10</itemIndex></actionMessage>")).text,
              L"Success");
    jump = host.waitForSent([](const emulator::SentMessage& sent) { return sent.name == L"OpenQIDJumpURL"; },
                            std::chrono::seconds(5), before);
    ASSERT_TRUE(jump);
    // The profile opens through the same OpenQIDJumpURL message as the asset's page, and a foreign
    // asset address does not block it.
    EXPECT_EQ(textOf(jump->payload, L"/JumpUrlData/redirectURI"), L"https://team.example/u/ann");
}

}  // namespace
