#include <gtest/gtest.h>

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

// A close from another thread (a stop, the watchdog) ends a read that waits on a silent server at once.
TEST(HttpDownloaderThreadTest, CloseFromAnotherThreadEndsAStalledRead) {
    DownloadFaultServer server(std::string(10000, 'x'));
    ASSERT_TRUE(server.started());
    server.setFault(FaultReply{FaultKind::Stall});

    EffectiveDownloadPreference preference;
    DownloadInput input;
    input.serverFullPath = server.url();
    ASSERT_TRUE(validateInput(preference, input));
    HttpSession session;
    DownloadErrorInfo error;
    ASSERT_TRUE(session.openSession(&preference, error));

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

}  // namespace
}  // namespace download
