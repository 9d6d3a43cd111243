#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "download/HttpDownloader.h"
#include "download/HttpSession.h"
#include "download/PreferenceNormaliser.h"
#include "support/DownloadFaultServer.h"

namespace download {
namespace {

using testing_support::DownloadFaultServer;
using testing_support::FaultKind;
using testing_support::FaultReply;

// A fault server and an open session on a download of its file.
class HttpDownloaderThreadTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.started());
        DownloadInput input;
        input.serverFullPath = server.url();
        ASSERT_TRUE(validateInput(preference, input));
        DownloadErrorInfo error;
        ASSERT_TRUE(session.openSession(&preference, error));
    }
    DownloadFaultServer server{""};
    EffectiveDownloadPreference preference;
    HttpSession session;
};

// A close from another thread (a stop, the watchdog) ends a read that waits on a silent server at once.
TEST_F(HttpDownloaderThreadTest, CloseFromAnotherThreadEndsAStalledRead) {
    server.setContent(std::string(10000, 'x'), "\"v1\"");
    server.setFault(FaultReply{FaultKind::Stall});
    HttpDownloader downloader(&session, &preference);
    ASSERT_TRUE(downloader.init(&session, &preference));
    ASSERT_TRUE(downloader.getRange(0, 9999));
    ASSERT_TRUE(server.waitForStall());

    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        downloader.closeRequest();
    });
    const auto started = std::chrono::steady_clock::now();
    uint8_t buffer[20000];
    ReadResult result = ReadResult::DataRead;
    while (result == ReadResult::DataRead) {
        uint32_t read = 0;
        result = downloader.readData(buffer, read, sizeof buffer);
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    closer.join();
    EXPECT_NE(result, ReadResult::NoMoreData);
    EXPECT_LT(waited, std::chrono::seconds(2));
    EXPECT_FALSE(downloader.isInitialized());
    server.releaseStalls();

    // The downloader can be used again: init reconnects.
    server.setFault(FaultReply{});
    ASSERT_TRUE(downloader.init(&session, &preference));
    EXPECT_TRUE(downloader.getRange(0, 9));
}

// Stops land at any moment of a job's life, also while its downloader holds no connection: the owner's
// connection stays its own, and the downloader still works once the stops end.
TEST_F(HttpDownloaderThreadTest, ClosesFromAnotherThreadAtAnyMomentLeaveTheOwnerSound) {
    server.setContent(std::string(1000, 'x'), "\"v1\"");
    HttpDownloader downloader(&session, &preference);

    std::atomic<bool> done{false};
    std::thread closer([&] {
        while (!done.load()) {
            downloader.closeRequest();
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 200; ++round) {
        if (downloader.init(&session, &preference) && downloader.getRange(0, 99)) {
            uint8_t buffer[200];
            uint32_t read = 0;
            while (downloader.readData(buffer, read, sizeof buffer) == ReadResult::DataRead) {
            }
        }
        downloader.closeRequest();
    }
    done.store(true);
    closer.join();

    ASSERT_TRUE(downloader.init(&session, &preference));
    ASSERT_TRUE(downloader.getRange(0, 9));
    uint8_t buffer[20];
    uint32_t read = 0;
    EXPECT_EQ(downloader.readData(buffer, read, sizeof buffer), ReadResult::DataRead);
    EXPECT_EQ(read, 10u);
}

}  // namespace
}  // namespace download
