// The thumbnail map of a family: who must fetch, who waits, who is told, and what a failed, replaced or
// cleared download leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "notifications/collab/AssetThumbnailMap.h"
#include "support/ScratchFolder.h"

namespace {

// A viewer that keeps the last path it was shown. Its address is what registration hands to the
// map and what forget() later names it by.
struct Shown final : ThumbnailViewer {
    // The parameter hides the member, so the member needs this-> to be assigned at all.
    void showThumbnail(const std::wstring& path) override { this->path = path; }
    std::wstring path;
};

class AssetThumbnailMapTest : public ::testing::Test {
  protected:
    AssetThumbnailMap::Registration add(const std::wstring& asset, const wchar_t* id, Shown& viewer) {
        return map.registerNotification(asset, {id, &viewer, {}});
    }
    static std::vector<std::wstring> ids(const std::vector<AssetThumbnailMap::Viewer>& viewers) {
        std::vector<std::wstring> found;
        for (const auto& viewer : viewers) found.push_back(viewer.notificationId);
        return found;
    }
    // Writes a real file, because the map looks at the disk: a recorded path whose file is gone
    // makes the next registration fetch again. The temporary stream closes at the end of its
    // statement, so the bytes are written before the path is returned.
    std::wstring file(const char* name) {
        const std::filesystem::path path = folder.file(name);
        std::ofstream(path) << "bytes";
        return path.wstring();
    }

    AssetThumbnailMap map;
    Shown one, two, three;
    testing_support::ScratchFolder folder;
};

TEST_F(AssetThumbnailMapTest, TheFirstFetchesTheOthersWaitAndAllAreTold) {
    const auto first = add(L"A", L"n-1", one);
    EXPECT_TRUE(first.needsDownload);
    EXPECT_FALSE(add(L"A", L"n-2", two).needsDownload);
    EXPECT_FALSE(add(L"A", L"n-1", one).needsDownload) << "a re-delivery keeps its place";
    // An empty asset here, and an empty notification id next, ask for no download.
    EXPECT_FALSE(map.registerNotification(L"", {L"n-9", &three, {}}).needsDownload);
    EXPECT_FALSE(map.registerNotification(L"B", {L"", &three, {}}).needsDownload);

    const std::wstring path = file("a.png");
    std::vector<AssetThumbnailMap::Viewer> told;
    ASSERT_TRUE(map.markDownloaded(L"A", first.download, path, told));
    // Viewers come back in the order they registered, and n-1 stands once although it registered
    // twice.
    EXPECT_EQ(ids(told), (std::vector<std::wstring>{L"n-1", L"n-2"}));
    EXPECT_FALSE(map.markDownloaded(L"A", first.download, path, told)) << "recorded once";

    // A viewer that registers after the download gets the path from the registration itself, since
    // no later call will tell it.
    const auto third = add(L"A", L"n-3", three);
    EXPECT_FALSE(third.needsDownload);
    EXPECT_EQ(third.thumbnailPath, path);
}

TEST_F(AssetThumbnailMapTest, AGoneFileOrAFailureStartsANewDownload) {
    const auto first = add(L"A", L"n-1", one);
    map.markFailed(L"A", first.download);
    const auto retry = add(L"A", L"n-2", two);
    EXPECT_TRUE(retry.needsDownload);
    // The new number tells the retry from the failed download, so a late result carrying the old
    // number can be refused below.
    EXPECT_NE(retry.download, first.download);
    std::vector<AssetThumbnailMap::Viewer> told;
    EXPECT_FALSE(map.markDownloaded(L"A", first.download, L"/x", told)) << "the replaced download is not recorded";

    const std::wstring path = file("a.png");
    ASSERT_TRUE(map.markDownloaded(L"A", retry.download, path, told));
    std::filesystem::remove(path);
    const auto afterLoss = add(L"A", L"n-3", three);
    EXPECT_TRUE(afterLoss.needsDownload);
    EXPECT_EQ(afterLoss.thumbnailPath, L"");

    // A link in place of the file is not taken for it.
    ASSERT_TRUE(map.markDownloaded(L"A", afterLoss.download, folder.file("link.png").wstring(), told));
    // The link is made after its path was recorded, and it points at an existing file. A check
    // that followed links would accept it and ask for no download.
    std::filesystem::create_symlink(file("target.png"), folder.file("link.png"));
    EXPECT_TRUE(add(L"A", L"n-3", three).needsDownload);
}

TEST_F(AssetThumbnailMapTest, AForgottenViewerIsNotToldAndAClearedMapRecordsNothing) {
    const auto first = add(L"A", L"n-1", one);
    (void)add(L"A", L"n-2", two);
    // The viewer that started the download leaves, yet the download still counts for n-2, which
    // waits on it.
    map.forget(L"A", &one);
    std::vector<AssetThumbnailMap::Viewer> told;
    ASSERT_TRUE(map.markDownloaded(L"A", first.download, file("a.png"), told));
    EXPECT_EQ(ids(told), (std::vector<std::wstring>{L"n-2"}));

    const auto other = add(L"B", L"n-3", three);
    // Clearing also drops the download under way: its number is refused afterwards, and B starts
    // over with a viewer that had registered before.
    map.clear();
    EXPECT_FALSE(map.markDownloaded(L"B", other.download, file("b.png"), told));
    EXPECT_TRUE(add(L"B", L"n-3", three).needsDownload);
}

}  // namespace
