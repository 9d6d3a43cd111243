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
    [[nodiscard]] bool waitForTimestampUpdate() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (payloadsNamed(L"UpdateTimestamp").empty()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(TimeStringRefreshThreadTest, TheThreadOfTheLoadSendsTheTimesThatChanged) {
    ASSERT_TRUE(file({.id = L"recent", .timestamp = std::to_wstring(nowMs())}));
    processor().timeStringPeriod = std::chrono::milliseconds(1);
    processor().m_bLoadDone = false;
    processor().startLoadOperations();
    processor().setServerTimestamp(nowMs() + 5LL * 60 * 60 * 1000);
    ASSERT_TRUE(waitForTimestampUpdate());
    EXPECT_NE(payloadsNamed(L"UpdateTimestamp").back().find(L"5 hrs ago"), std::wstring::npos)
        << payloadsNamed(L"UpdateTimestamp").back();
}

}  // namespace
