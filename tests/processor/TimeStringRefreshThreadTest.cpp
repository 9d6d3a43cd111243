// The load's time-string thread, with its period shortened, sends the timeline's changed relative times.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "processor/NotificationPanelFixture.h"

namespace {

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

class TimeStringRefreshThreadTest : public testing_support::NotificationPanelFixture {
  protected:
    void TearDown() override {
        (void)processor().ShuttingDown(L"");
        processor().m_bLoadDone = false;
        processor().timeStringPeriod = TimeStringThread::kDefaultPeriod;
        processor().setServerTimestamp(nowMs());
        NotificationPanelFixture::TearDown();
    }
    // The thread may send a round before the clock moves, so wait for a round that carries `text`.
    [[nodiscard]] bool waitForTimestampUpdateWith(const std::wstring& text) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (true) {
            for (const std::wstring& payload : payloadsNamed(L"UpdateTimestamp")) {
                if (payload.find(text) != std::wstring::npos) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_F(TimeStringRefreshThreadTest, TheThreadOfTheLoadSendsTheTimesThatChanged) {
    ASSERT_TRUE(file({.id = L"recent", .timestamp = std::to_wstring(nowMs())}));
    processor().timeStringPeriod = std::chrono::milliseconds(1);
    processor().m_bLoadDone = false;
    processor().startLoadOperations();
    processor().setServerTimestamp(nowMs() + 5LL * 60 * 60 * 1000);
    EXPECT_TRUE(waitForTimestampUpdateWith(L"5 hrs ago"));
}

}  // namespace
