// Tab switches and the two views, on the processor of the test program itself with the emulator as host.

#include <gtest/gtest.h>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "utils/LogSink.h"

namespace {

using testing_support::analyticsEventsSent;

// The processor and the GlobalContext are singletons that outlive a test, while the fixture and
// its emulator host are new for each one. SetUp therefore connects the processor to the new host
// and puts back the flags that decide how a tab switch behaves. The tests then change a flag, call
// the processor directly and compare what the host received after the set-up.
class PanelNavigationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(processor().initialize(testing_support::kStartupXml, &host.callbacks()), 1);
        // Analytics posts do not go to the UI's target, so this filter keeps them out of the list;
        // order and repeats are kept.
        orra::setHostLog(host.callbacks().log);  // the exports would keep it
        processor().uiQuit = false;
        context().tabSwitchedByNotification = false;
        context().updatesRequestsViewActive = 0;
        context().tabSwitchCode = 0;
        // Read last, so that whatever initialize sent is not counted as a test's own message.
        setUpSends = host.sentMessages().size();
    }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() {
        return LobbyAppBLMessageProcessor::getInstance();
    }
    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }

    // The UI messages sent since the set-up, as "name payload".
    [[nodiscard]] std::vector<std::wstring> uiMessages() const {
        std::vector<std::wstring> messages;
        for (const emulator::SentMessage& sent : testing_support::sentAfter(host, setUpSends)) {
            if (sent.targetID == L"LobbyPanel_UI") messages.push_back(sent.name + L" " + sent.payload);
        }
        return messages;
    }
    // Covers the host's whole history, the set-up included, so the tests compare it with an
    // earlier reading instead of with a fixed list.
    [[nodiscard]] std::vector<std::wstring> eventCodes() const {
        std::vector<std::wstring> codes;
        for (const auto& event : analyticsEventsSent(host)) codes.push_back(event.code);
        return codes;
    }

    emulator::ContainerEmulator host;
    size_t setUpSends = 0;
};

TEST_F(PanelNavigationTest, ANotificationsSwitchTellsTheUIAndPostsNoQuickStartEvent) {
    context().tabSwitchedByNotification = true;
    const size_t eventsBefore = eventCodes().size();
    EXPECT_EQ(std::wstring(
                  LobbyAppBLMessageProcessor::switchToPanel(L"<data><TabId>AppsPanel_UI</TabId></data>", true)
                      .rawText),
              L"Success");
    EXPECT_EQ(uiMessages(), (std::vector<std::wstring>{
                                L"SwitchTabOnClick <htmlData><panelId>AppsPanel_UI</panelId></htmlData>"}));
    EXPECT_EQ(eventCodes().size(), eventsBefore);
    // The flag serves one switch: it was set above and the call must clear it, or a later click
    // would still count as a notification's.
    EXPECT_FALSE(context().tabSwitchedByNotification);
}

TEST_F(PanelNavigationTest, AGuideClickPostsThePanelsQuickStartEventOnlyForGuidePanels) {
    // A null code means that no event may be posted; unknown panels, broken XML and empty text
    // belong to that group.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"<xmlData><TabId>FontsPanel_UI</TabId></xmlData>", L"QSLC_LOBBY_QS_ADD_FONT"},
        {L"<xmlData><TabId>PortfolyPanel_UI</TabId></xmlData>", L"QSLC_LOBBY_QS_LINK_PF"},
        {L"<xmlData><TabId>BazaroPanel_UI</TabId></xmlData>", nullptr},
        {L"<xmlData><TabId>LobbyPanel_UI</TabId></xmlData>", nullptr},
        {L"<xmlData><TabId>Elsewhere_UI</TabId></xmlData>", nullptr},
        {L"not xml", nullptr},
        {L"", nullptr},
    };
    for (const auto& [message, code] : cases) {
        const std::vector<std::wstring> before = eventCodes();
        (void)LobbyAppBLMessageProcessor::switchToPanel(message, false);
        // Events pile up over the rows: the second row already finds QSLC_LOBBY_QS_ADD_FONT in its
        // earlier list and may add only QSLC_LOBBY_QS_LINK_PF behind it.
        std::vector<std::wstring> expected = before;
        if (code) expected.push_back(code);
        EXPECT_EQ(eventCodes(), expected) << testing::PrintToString(std::wstring(message));
    }
    EXPECT_TRUE(uiMessages().empty());
}

TEST_F(PanelNavigationTest, TheUpdatesViewIsAskedForOnlyWhileTheTimelineIsShown) {
    processor().sendMessageToContainerToOpenURSection(L"<noxml/>");
    context().updatesRequestsViewActive = 1;
    processor().sendMessageToContainerToOpenURSection(L"<noxml/>");
    // Two calls, one message: the first ran with the flag at 0 from SetUp, the second with 1 and
    // only wrote the log line checked below.
    EXPECT_EQ(uiMessages(), (std::vector<std::wstring>{L"MSG_WILL_SHOW_UR <htmlData/>"}));
    EXPECT_EQ(
        host.logLines().back().text,
        L"LobbyAppBLMessageProcessor::sendMessageToContainerToOpenURSection : Already in UR view. Ignoring");
}

TEST_F(PanelNavigationTest, BackToTheTimelineLeavesTheUpdatesViewFirst) {
    processor().switchToTimelineAndShowLobbyPanel();
    EXPECT_EQ(uiMessages(), (std::vector<std::wstring>{L"SwitchToLobbyPanel <htmlData/>"}));
    context().updatesRequestsViewActive = 1;
    processor().switchToTimelineAndShowLobbyPanel();
    // The list still holds the first call's message. The second call adds two, and HideUR has to
    // come before the switch.
    EXPECT_EQ(uiMessages(),
              (std::vector<std::wstring>{L"SwitchToLobbyPanel <htmlData/>", L"HideUR <htmlData/>",
                                         L"SwitchToLobbyPanel <htmlData/>"}));
    // With the UI present the message itself does the switch, so no code is left behind; the next
    // test shows the code 1.
    EXPECT_EQ(context().tabSwitchCode, 0);
}

TEST_F(PanelNavigationTest, AfterTheUIQuitTheLobbyTabIsRecordedForItsReturn) {
    // With uiQuit set the switch cannot be sent as a message, so it must show up in tabSwitchCode
    // instead.
    processor().uiQuit = true;
    context().panelSwitchTracking = true;
    processor().switchToTimelineAndShowLobbyPanel();
    EXPECT_TRUE(uiMessages().empty());
    EXPECT_EQ(context().tabSwitchCode, 1);
}

}  // namespace
