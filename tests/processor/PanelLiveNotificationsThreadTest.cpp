// Live custom notifications through the real exports of the built library: data messages from the
// notification client become fresh and updated timeline items and tray toasts, rendered by the worker.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/LoadedPanel.h"
#include "support/SentRoute.h"
#include "utils/XMLParser.h"

namespace {

using Lines = std::vector<std::wstring>;

constexpr std::chrono::seconds kPatience{30};

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct Custom {
    std::wstring id;
    int64_t timestamp = 0;
    std::wstring state = L"NEW";
    std::wstring clickAction = {};
};

std::wstring notificationOf(const Custom& custom) {
    std::wstring click;
    if (!custom.clickAction.empty()) {
        click = L",\"onOSTrayClick\":{\"clickAction\":\"" + custom.clickAction +
                L"\",\"webURL\":\"https://skyloft.quillon.com/news\"}";
    }
    return L"<notification><notification-id>" + custom.id +
           L"</notification-id><type>com.quillon.qslc.generic.v1</type><sub-type>promo</sub-type><state>" +
           custom.state + L"</state><origin>SERVER</origin><timestamp>" + std::to_wstring(custom.timestamp) +
           L"</timestamp><payload>{\"timeline\":{\"content\":\"News " + custom.id +
           L"\"},\"ostray\":{\"title\":\"Skyloft\",\"message\":\"Toast " + custom.id + L"\"" + click +
           L"}}</payload></notification>";
}

std::wstring envelopeOf(const std::vector<Custom>& customs) {
    std::wstring xml = L"<notifications>";
    for (const Custom& custom : customs)
        xml += notificationOf(custom);
    return xml + L"</notifications>";
}

// The ids of a "...TimelineNotification" payload, in order, separated by blanks.
std::wstring idsOf(const std::wstring& payload) {
    XMLParser parser;
    if (!parser.initWithXMLString(payload))
        return L"(not xml)";
    std::wstring ids;
    int32_t count = 0;
    const XMLNodeList nodes = parser.getNodeListForXQuery(L"//Notifications/Notification/id", &count);
    for (int32_t index = 0; index < count; ++index) {
        const std::string id = parser.getNodeAtIndexFromNodeList(nodes, index).text();
        ids += (ids.empty() ? L"" : L" ") + std::wstring(id.begin(), id.end());
    }
    return ids;
}

std::wstring trayMessageOf(const std::wstring& payload) {
    XMLParser parser;
    std::wstring message;
    if (parser.initWithXMLString(payload))
        (void)parser.stringValueForXQuery(L"/TrayNotificationData/message", message);
    return message;
}

class PanelLiveNotificationsThreadTest : public testing_support::LoadedPanel {
  protected:
    void SetUp() override {
        LoadedPanel::SetUp();
        host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"true");
        start();
        ASSERT_EQ(deliver(L"ProcessCommandLine", L"<args><closeWindow>true</closeWindow></args>"), L"Success");
        ASSERT_EQ(deliver(L"SignInComplete", L"<signin/>"), L"Success");
        marked = host.sentMessages().size();
    }
    void TearDown() override {
        (void)host.finalize(L"");
        LoadedPanel::TearDown();
    }
    std::wstring deliver(const std::wstring& name, const std::wstring& payload) {
        return host.deliver(message(name, payload)).text;
    }
    std::wstring deliverData(const std::wstring& envelope) {
        return deliver(L"qslc.lobby.BL.Notifications.Timeline.Data", envelope);
    }
    [[nodiscard]] std::vector<emulator::SentMessage> sentSinceSetUp() const {
        return testing_support::sentAfter(host, marked);
    }
    // The timeline messages and toasts sent since the set-up: "Fresh a b", "Update a", "tray <message>",
    // "remove <payload>".
    [[nodiscard]] Lines road() const {
        Lines lines;
        for (const emulator::SentMessage& sent : sentSinceSetUp()) {
            if (sent.name == L"FreshTimelineNotification")
                lines.push_back(L"Fresh " + idsOf(sent.payload));
            else if (sent.name == L"UpdateTimelineNotification")
                lines.push_back(L"Update " + idsOf(sent.payload));
            else if (sent.name == L"ShowTrayNotification")
                lines.push_back(L"tray " + trayMessageOf(sent.payload));
            else if (sent.name == L"RemoveTrayNotification")
                lines.push_back(L"remove " + sent.payload);
        }
        return lines;
    }
    // Waits until the road has `count` lines; false when it did not get there in good time.
    bool waitForRoad(size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (road().size() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    [[nodiscard]] std::vector<emulator::SentMessage> sentNamed(const std::wstring& name) const {
        std::vector<emulator::SentMessage> found;
        for (const emulator::SentMessage& sent : sentSinceSetUp()) {
            if (sent.name == name)
                found.push_back(sent);
        }
        return found;
    }

    size_t marked = 0;
};

TEST_F(PanelLiveNotificationsThreadTest, ThreeNewestFirstGiveOneFreshMessageOldestFirstAndThreeToasts) {
    const int64_t now = nowMs();
    ASSERT_EQ(deliverData(envelopeOf({{L"c", now}, {L"b", now - 1000}, {L"a", now - 2000}})), L"Success");
    ASSERT_TRUE(waitForRoad(4)) << testing::PrintToString(road());
    EXPECT_EQ(road(), (Lines{L"tray Toast a", L"tray Toast b", L"tray Toast c", L"Fresh a b c"}));
}

TEST_F(PanelLiveNotificationsThreadTest, TwoWithOneTimestampBothAppear) {
    const int64_t now = nowMs();
    ASSERT_EQ(deliverData(envelopeOf({{L"first", now}, {L"second", now}})), L"Success");
    ASSERT_TRUE(waitForRoad(3)) << testing::PrintToString(road());
    EXPECT_EQ(road().back(), L"Fresh first second");
}

TEST_F(PanelLiveNotificationsThreadTest, ARedeliveryUpdatesWithoutAToastAndExpiryRemovesTheToast) {
    const int64_t now = nowMs();
    ASSERT_EQ(deliverData(envelopeOf({{L"n", now}})), L"Success");
    ASSERT_TRUE(waitForRoad(2)) << testing::PrintToString(road());
    ASSERT_EQ(deliverData(envelopeOf({{L"n", now, L"READ"}})), L"Success");
    ASSERT_TRUE(waitForRoad(3)) << testing::PrintToString(road());
    ASSERT_EQ(deliverData(envelopeOf({{L"n", now, L"EXPIRED"}})), L"Success");
    ASSERT_TRUE(waitForRoad(4)) << testing::PrintToString(road());
    const Lines lines = road();
    EXPECT_EQ(lines[2], L"Update n") << "a re-delivery is an update and raises no toast";
    EXPECT_EQ(lines[3], L"remove <data><notificationID>n</notificationID></data>");
}

TEST_F(PanelLiveNotificationsThreadTest, ABurstOfFiftyShowsEveryIdOnceInOrder) {
    const int64_t now = nowMs();
    Lines expected;
    for (int index = 0; index < 50; ++index) {
        const std::wstring id = L"burst" + std::to_wstring(index);
        ASSERT_EQ(deliverData(envelopeOf({{id, now + index}})), L"Success");
        expected.push_back(L"Fresh " + id);
    }
    ASSERT_TRUE(waitForRoad(100)) << road().size();
    Lines fresh;
    for (const std::wstring& line : road()) {
        if (line.starts_with(L"Fresh "))
            fresh.push_back(line);
    }
    EXPECT_EQ(fresh, expected);
}

TEST_F(PanelLiveNotificationsThreadTest, EmptyEnvelopesAndTextThatIsNotXmlAreRefused) {
    EXPECT_EQ(deliverData(L"<notifications/>"), L"Failure");
    EXPECT_EQ(deliverData(L"not xml"), L"Failure");
    EXPECT_EQ(deliver(L"qslc.lobby.BL.Notifications.Updates.Data", L"<notifications/>"), L"Failure");
}

TEST_F(PanelLiveNotificationsThreadTest, AToastThatOpensAPageRestrictsThePopup) {
    ASSERT_EQ(deliverData(envelopeOf({{L"page", nowMs(), L"NEW", L"openURL"}})), L"Success");
    ASSERT_TRUE(waitForRoad(2)) << testing::PrintToString(road());
    const auto toasts = sentNamed(L"ShowTrayNotification");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].payload.find(L"&lt;context&gt;RestrictPopup&lt;/context&gt;"), std::wstring::npos)
        << toasts[0].payload;
}

TEST_F(PanelLiveNotificationsThreadTest, AServerTwoHoursAheadShowsTwoHoursForANotificationStampedNow) {
    constexpr int64_t twoHours = 2LL * 60 * 60 * 1000;
    const int64_t now = nowMs();
    ASSERT_EQ(deliver(L"qslc.serverTimestamp", L"<qns><server-timestamp>" + std::to_wstring(now + twoHours) +
                                                   L"</server-timestamp><badge-count>0</badge-count></qns>"),
              L"Success");
    ASSERT_EQ(deliverData(envelopeOf({{L"now", now}})), L"Success");
    ASSERT_TRUE(waitForRoad(2)) << testing::PrintToString(road());
    const auto fresh = sentNamed(L"FreshTimelineNotification");
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_NE(fresh[0].payload.find(L"<timeString>2 hrs ago</timeString>"), std::wstring::npos) << fresh[0].payload;
}

}  // namespace
