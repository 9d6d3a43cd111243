// The thumbnail jobs against the panel's other threads, through the built library: a sign-out, a
// re-delivery and the library's finalize while jobs resolve or download, and both families on one asset.
// The asset service holds its answers until the test lets them go.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "notifications/collab/AssetServiceTestSupport.h"

namespace {

using namespace testing_support;

constexpr char kBytes[] = "thumbnail";

class AssetThumbnailThreadTest : public AssetCommentPanel {
  protected:
    // Polls for up to 800 waits of 25 ms, about 20 seconds. It counts every request of that method
    // since the service started, and a held request counts too, because the service records it
    // before holding it.
    [[nodiscard]] bool waitForRequests(const std::string& method, size_t count) {
        for (int attempt = 0; attempt < 800; ++attempt) {
            if (assets.requests(method).size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    // The id ends the location: FIRST gives /us1/FIRST, which the test serves under the resolve id
    // US/FIRST.
    static AssetCommentPayload onAsset(const std::wstring& id) {
        AssetCommentPayload payload;
        payload.assetURL = L"https://team.example/asset?location=/us1/" + id;
        return payload;
    }
};

TEST_F(AssetThumbnailThreadTest, ASignOutWhileTheJobResolvesEndsItWithoutAMessage) {
    assets.serve("US/ABC", "/store/abc", kBytes);
    // The hold is set before the comment is shown; otherwise the job could get its answer before
    // the sign-out.
    assets.holdRequests("/resolve");
    (void)show(L"n-1", {});
    ASSERT_TRUE(assets.server().waitForHold());
    const size_t before = host.sentCount();
    // Both messages are delivered while the service still holds its answer, so the sign-out has to
    // end the job without one.
    deliverFrom(L"K5Container_BL", L"SigningOut", L"<signout/>");
    deliverFrom(L"K5Container_BL", L"SignedOut", L"<signout/>");
    // The sign-out has ended the jobs manager's threads, so nothing can follow.
    EXPECT_TRUE(sentToUI(L"UpdateAssetThumbnail", before).empty());
    // The job was stopped at its HEAD request, so it never reached the download.
    EXPECT_TRUE(assets.requests("GET").empty());
    assets.server().release();
}

TEST_F(AssetThumbnailThreadTest, ARedeliveryWhileTheJobDownloadsIsToldOnce) {
    assets.serve("US/ABC", "/store/abc", kBytes);
    // Only the rendition is held. The resolve request is answered, which brings the job as far as
    // its GET.
    assets.holdRequests("/store/");
    const size_t before = host.sentCount();
    (void)show(L"n-1", {});
    ASSERT_TRUE(assets.server().waitForHold());
    deliverComments({envelope(L"n-1", {})});
    // The timeline update shows that the panel has handled the second delivery, so it falls within
    // the download and not after it.
    ASSERT_TRUE(waitFor(L"UpdateTimelineNotification", before));
    assets.server().release();
    const auto update = waitFor(L"UpdateAssetThumbnail", before);
    ASSERT_TRUE(update);
    EXPECT_EQ(thumbnailUpdate(update->payload).ids, std::vector<std::wstring>{L"n-1"});
    EXPECT_EQ(assets.requests("HEAD").size(), 1u);
    EXPECT_EQ(assets.requests("GET").size(), 1u);
}

TEST_F(AssetThumbnailThreadTest, TheTwoFamiliesFetchOneAssetEachForItself) {
    assets.serve("US/ABC", "/store/abc", kBytes);
    assets.holdRequests("/store/");
    const size_t before = host.sentCount();
    (void)show(L"team-1", {});
    (void)show(L"folder-1", {}, L"com.quillon.nimbulo.v1");
    // Both downloads must be under way together before either is answered. If the families shared
    // one fetch, the second GET would not come and this wait would fail.
    ASSERT_TRUE(waitForRequests("GET", 2));
    assets.server().release();
    // A set, because the two updates may come in either order. Each must carry just its own
    // family's id.
    std::set<std::vector<std::wstring>> told;
    // Running out of attempts is not reported here; the comparison below then fails on the missing
    // update.
    for (int attempt = 0; attempt < 800 && sentToUI(L"UpdateAssetThumbnail", before).size() < 2; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    for (const emulator::SentMessage& update : sentToUI(L"UpdateAssetThumbnail", before))
        told.insert(thumbnailUpdate(update.payload).ids);
    EXPECT_EQ(told, (std::set<std::vector<std::wstring>>{{L"team-1"}, {L"folder-1"}}));
}

TEST_F(AssetThumbnailThreadTest, FinalizeWithFiveDownloadsUnderWaySendsNothingMoreAndRemovesTheFolder) {
    assets.serve("US/FIRST", "/store/first", kBytes);
    size_t before = host.sentCount();
    (void)show(L"first", onAsset(L"FIRST"));
    const auto first = waitFor(L"UpdateAssetThumbnail", before);
    ASSERT_TRUE(first);
    // The path in the first finished update reveals the folder that finalize is expected to
    // remove.
    const std::filesystem::path folder =
        std::filesystem::path(StringUtils::toUTF8(thumbnailUpdate(first->payload).path)).parent_path();

    // This prefix covers /store/held0 to /store/held4.
    assets.holdRequests("/store/held");
    std::vector<std::wstring> envelopes;
    for (int index = 0; index < 5; ++index) {
        const std::string asset = "HELD" + std::to_string(index);
        assets.serve("US/" + asset, "/store/held" + std::to_string(index), kBytes);
        envelopes.push_back(envelope(L"held-" + std::to_wstring(index), onAsset(StringUtils::fromUTF8(asset))));
    }
    deliverComments(envelopes);
    // Six is the finished download of FIRST plus the five held ones.
    ASSERT_TRUE(waitForRequests("GET", 6));
    // Counted anew, so that only messages sent from finalize on are looked at.
    before = host.sentCount();
    (void)host.finalize(L"");
    // Keeps TearDown from finalizing the library a second time.
    finalized = true;
    EXPECT_TRUE(sentToUI(L"UpdateAssetThumbnail", before).empty());
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Released only after the checks, so finalize had to return while the five answers were still
    // held.
    assets.server().release();
}

}  // namespace
