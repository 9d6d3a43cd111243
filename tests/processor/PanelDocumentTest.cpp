// What a new UI document and the user's context bring back to the panel, and the time-string refresh: on
// the processor of the test program, whose host is the emulator.

#include <gtest/gtest.h>

#include <chrono>

#include "processor/NotificationPanelFixture.h"

namespace {

using testing_support::Envelope;

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

class PanelDocumentTest : public testing_support::NotificationPanelFixture {
  protected:
    void TearDown() override {
        context().signedIn = false;
        context().tabSwitchCode = 0;
        NotificationPanelFixture::TearDown();
    }
};

TEST_F(PanelDocumentTest, ANewDocumentShowsTheTabANotificationClickRecorded) {
    const struct {
        int32_t code;
        const wchar_t* message;
        const wchar_t* tab;
    } cases[] = {{1, L"SwitchTabOnClick", L"LobbyPanel_UI"},  {3, L"SwitchTabOnClick", L"AppsPanel_UI"},
                 {4, L"SwitchTabOnClick", L"FontsPanel_UI"},  {8, L"SwitchTabOnClick", L"PortfolyPanel_UI"},
                 {2, L"MSG_WILL_SHOW_UR", nullptr},           {0, nullptr, nullptr},
                 {9, nullptr, nullptr}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.code);
        const size_t before = host.sentMessages().size();
        context().tabSwitchCode = row.code;
        EXPECT_EQ(replyOf(processor().onDocumentReady(L"ready")), L"Success");
        EXPECT_EQ(context().tabSwitchCode, 0);
        std::vector<emulator::SentMessage> toUI;
        for (const emulator::SentMessage& sent : testing_support::sentAfter(host, before)) {
            if (sent.targetID == L"LobbyPanel_UI" && sent.name != L"SET_PIN_STATUS")
                toUI.push_back(sent);
        }
        if (!row.message) {
            EXPECT_TRUE(toUI.empty());
            continue;
        }
        ASSERT_EQ(toUI.size(), 1u);
        EXPECT_EQ(toUI[0].name, row.message);
        if (row.tab) {
            EXPECT_NE(toUI[0].payload.find(row.tab), std::wstring::npos) << toUI[0].payload;
        }
    }
}

TEST_F(PanelDocumentTest, TheUserContextOfASignedInUserReachesTheUI) {
    const std::wstring features =
        L"<feature-response><feature-entry id=\"com.quillon.orra.qsl.v1.notificationContrast\" state=\"ENABLED\"/>"
        L"<feature-entry id=\"com.quillon.orra.qsl.v1.pinnedNotificationsFeature\" state=\"ENABLED\"><data>2</data>"
        L"</feature-entry></feature-response>";
    EXPECT_EQ(replyOf(processor().UserContextData(features)), L"Success");
    EXPECT_TRUE(payloadsNamed(L"SET_CONTRAST_STATUS").empty()) << "nobody is signed in yet";
    context().signedIn = true;
    EXPECT_EQ(replyOf(processor().UserContextData(features)), L"Success");
    ASSERT_EQ(payloadsNamed(L"SET_CONTRAST_STATUS").size(), 1u);
    ASSERT_EQ(payloadsNamed(L"SET_PINNED_COLLAPSED_VALUE").size(), 1u);
    EXPECT_NE(payloadsNamed(L"SET_PINNED_COLLAPSED_VALUE")[0].find(L"2"), std::wstring::npos);
}

TEST_F(PanelDocumentTest, TheTimeStringRefreshSendsTheTimesThatChanged) {
    ASSERT_TRUE(file({.id = L"recent", .timestamp = std::to_wstring(nowMs())}));
    (void)context().notificationsManager.buildTimestampUpdateMessage();  // the first times are known now
    processor().ThreadProcUpdateTimeStamp();
    EXPECT_TRUE(payloadsNamed(L"UpdateTimestamp").empty()) << "no time changed";
    processor().setServerTimestamp(nowMs() + 3LL * 60 * 60 * 1000);
    processor().ThreadProcUpdateTimeStamp();
    const auto updates = payloadsNamed(L"UpdateTimestamp");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_NE(updates[0].find(L"recent"), std::wstring::npos) << updates[0];
    processor().setServerTimestamp(nowMs());
}

}  // namespace
