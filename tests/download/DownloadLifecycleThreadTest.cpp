// Lifecycle races of the download engine through its public interface; looped, and run under
// AddressSanitizer and ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DownloadClient.h"
#include "support/DownloadFaultServer.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

using namespace download_testing;
using std::chrono::milliseconds;
using testing_support::DownloadFaultServer;
using testing_support::FaultKind;
using testing_support::FaultReply;
using testing_support::FaultRequest;
using testing_support::readFileBytes;
using testing_support::ScratchFolder;

constexpr size_t kMiB = 1048576;

milliseconds timeStop(FileDownloaderHandle handle, int32_t& result) {
    const auto begin = std::chrono::steady_clock::now();
    result = stopFileDownload(handle);
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - begin);
}

TEST(DownloadLifecycleThreadTest, CloseRightAfterStart) {
    DownloadFaultServer server(randomBytes(4 * kMiB));
    ASSERT_TRUE(server.started());
    for (int round = 0; round < 8; ++round) {
        ScratchFolder target;
        DownloadLibraryRef library = nullptr;
        FileDownloaderHandle handle = nullptr;
        ASSERT_EQ(initFileDownloaderLib(&library), 0);
        ASSERT_EQ(createFileDownloader(&library, &handle), 0);
        ASSERT_EQ(initFileDownloader(handle, inputFor(server.url(), target.path(), L"copy.bin", 4, 65536)), 0);
        ASSERT_EQ(startFileDownload(handle), 0);
        if (round % 2) std::this_thread::sleep_for(milliseconds(round * 5));
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(closeFileDownloader(&handle), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, milliseconds(2000));
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(uninitFileDownloaderLib(&library), 0);
    }
}

TEST(DownloadLifecycleThreadTest, ReleaseTheLibraryWhileAnotherHandleDownloads) {
    const std::string content = randomBytes(3 * kMiB);
    DownloadFaultServer server(content);
    ASSERT_TRUE(server.started());
    server.setBytesPerSecond(4 * kMiB);
    ScratchFolder target;
    DownloadLibraryRef library = nullptr;
    FileDownloaderHandle handle = nullptr;
    ASSERT_EQ(initFileDownloaderLib(&library), 0);
    ASSERT_EQ(createFileDownloader(&library, &handle), 0);
    ASSERT_EQ(initFileDownloader(handle, inputFor(server.url(), target.path(), L"copy.bin", 3, 262144)), 0);
    ASSERT_EQ(startFileDownload(handle), 0);

    // Another client releases and re-initialises its own reference while the download runs and logs.
    std::thread other([] {
        for (int i = 0; i < 20; ++i) {
            DownloadLibraryRef mine = nullptr;
            EXPECT_EQ(initFileDownloaderLib(&mine), 0);
            std::this_thread::sleep_for(milliseconds(5));
            EXPECT_EQ(uninitFileDownloaderLib(&mine), 0);
        }
    });
    EXPECT_EQ(uninitFileDownloaderLib(&library), 0);
    other.join();

    DownloadProgress progress;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!isFinalState(progress.state) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(10));
        (void)getFileDownloadProgress(handle, progress);
    }
    EXPECT_EQ(progress.state, stateOf(DownloadState::Completed));
    EXPECT_TRUE(readFileBytes(target.file("copy.bin")) == content);
    EXPECT_EQ(closeFileDownloader(&handle), 0);
}

TEST(DownloadLifecycleThreadTest, FiveHandlesIntoOneFolderAtOnce) {
    std::vector<std::string> contents;
    std::vector<std::unique_ptr<DownloadFaultServer>> servers;
    for (uint32_t i = 0; i < 5; ++i) {
        contents.push_back(randomBytes(2 * kMiB + i * 1000, i + 1));
        servers.push_back(std::make_unique<DownloadFaultServer>(contents.back()));
        ASSERT_TRUE(servers.back()->started());
    }
    ScratchFolder target;
    std::vector<std::thread> clients;
    std::atomic<int> completed{0};
    for (uint32_t i = 0; i < 5; ++i) {
        clients.emplace_back([&, i] {
            DownloadClient client;
            DownloadProgress progress;
            const std::wstring name = L"file" + std::to_wstring(i) + L".bin";
            if (client.download(inputFor(servers[i]->url(), target.path(), name, 3, 262144), progress) == 0 &&
                progress.state == stateOf(DownloadState::Completed)) {
                ++completed;
            }
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(completed, 5);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(readFileBytes(target.file("file" + std::to_string(i) + ".bin")) == contents[i]) << i;
    }
    EXPECT_EQ(folderEntries(target.path()).size(), 5u);
}

TEST(DownloadLifecycleThreadTest, StopWhileAFatalErrorIsBeingDecided) {
    // Every segment answer is "not found", and the ETag re-check that follows stalls.
    DownloadFaultServer server(randomBytes(2 * kMiB));
    ASSERT_TRUE(server.started());
    for (int round = 0; round < 6; ++round) {
        server.setRule([](const FaultRequest& request) {
            if (request.number > 1) return FaultReply{FaultKind::Status, 404};
            return FaultReply{};
        });
        ScratchFolder target;
        DownloadClient client;
        ASSERT_EQ(client.begin(inputFor(server.url(), target.path(), L"copy.bin", 2, 262144)), 0);
        std::this_thread::sleep_for(milliseconds(100 + round * 90));
        int32_t result = 0;
        EXPECT_LT(timeStop(client.handle(), result), milliseconds(2000));
        EXPECT_TRUE(result == 0 || result == 10) << result;
    }
}

TEST(DownloadLifecycleThreadTest, StopIsPromptInEveryPhase) {
    struct Phase {
        const char* name;
        FaultReply reply;
        bool singleStream;
    };
    const Phase phases[] = {
        {"stalled transfer", FaultReply{FaultKind::Stall}, false},
        {"back-off wait", FaultReply{FaultKind::Status, 503, "5"}, true},
        {"paused after errors", FaultReply{FaultKind::Status, 407}, false},
        {"retrying", FaultReply{FaultKind::ShortBody}, false},
    };
    const std::string content = randomBytes(2 * kMiB);
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        DownloadFaultServer server(content);
        ASSERT_TRUE(server.started());
        server.setRule([reply = phase.reply, single = phase.singleStream](const FaultRequest& request) {
            if (request.number > 1 || single) return reply;
            return FaultReply{};
        });
        ScratchFolder target;
        DownloadClient client;
        DownloadInput input = inputFor(server.url(), target.path(), L"copy.bin", 4, 262144);
        input.preference.singleStreamWithoutSizeQuery = phase.singleStream;
        ASSERT_EQ(client.begin(input), 0);
        std::this_thread::sleep_for(milliseconds(1200));
        int32_t result = 0;
        EXPECT_LT(timeStop(client.handle(), result), milliseconds(2000));
        EXPECT_EQ(result, 0);
        DownloadProgress progress;
        EXPECT_EQ(getFileDownloadProgress(client.handle(), progress), 0);
        EXPECT_EQ(progress.state, stateOf(DownloadState::Idle));
    }
}

}  // namespace
