// The processor's message table against the design's 48 names: every name answers.

#include <gtest/gtest.h>

#include <string>

#include "emulator/ContainerEmulator.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"

namespace {

// Names that must be found in messageHandlers(), while those in the next array belong in
// payloadHandlers(). Two separate lists let the test prove that a name sits in the right table and
// not merely in one of them.
constexpr const wchar_t* kWholeMessageNames[] = {L"Init", L"OnUIQuit", L"ProcessCommandLine"};

// These 45 names and the 3 above make 48. The spelling counts down to the case, as in
// onDocumentReady beside OnLoadEnd, because the lookup by name is case-sensitive.
constexpr const wchar_t* kPayloadNames[] = {
    L"ShowView",
    L"GetTabDisplayName",
    L"UpdatePanelsVisitedStatus",
    L"HEX_NETWORK_ERROR_RETRY",
    L"ShuttingDown",
    L"HEX_NETWORK_ERROR",
    L"onDocumentReady",
    L"OnLoadEnd",
    L"OnRenderProcessTerminated",
    L"guideClickedFromUI",
    L"skipGuideClicked",
    L"timelineViewOSTrayAction",
    L"updateRequestViewOSTrayAction",
    L"timelineViewAction",
    L"timelineViewActionForContrast",
    L"changePinState",
    L"updateRequestViewAction",
    L"ActivityFeedEmptyViewAction",
    L"DebugMessageHandler",
    L"UserContextData",
    L"SignInComplete",
    L"SignedOut",
    L"SigningOut",
    L"UpdateCloudList",
    L"getHistoricalNotifications",
    L"ContainerMenuItemClicked",
    L"GetMenuList",
    L"HandleMessagesFromAppsPanel",
    L"ShowUpdatesAndRequestsView",
    L"ChangeNotificationState",
    L"ErrorAcceptReject",
    L"HandleAcceptRejectViaHttp",
    L"UpdateAllClicked",
    L"UpdateAllNewAppClicked",
    L"proxyCredentialsUpdated",
    L"qslc.lobby.BL.Notifications.Group.Load.Timeline",
    L"qslc.lobby.BL.Notifications.Group.Load.UpdatesRequests",
    L"qslc.lobby.BL.Notifications.Group.Load.History",
    L"qslc.lobby.BL.Notifications.UpdatesRequests",
    L"qslc.lobby.BL.Notifications.Updates.Data",
    L"qslc.lobby.BL.Notifications.Timeline",
    L"qslc.lobby.BL.Notifications.Timeline.Data",
    L"qslc.serverTimestamp",
    L"qslc.lobby.BL.Notifications.Group.Load.Pinned",
    L"qslc.lobby.BL.Notifications.ShowUpdatesAndRequestsView",
};

TEST(MessageTableTest, EveryDesignedNameHasItsHandler) {
    emulator::ContainerEmulator host;
    ASSERT_EQ(
        LobbyAppBLMessageProcessor::getInstance().initialize(testing_support::kStartupXml, &host.callbacks()),
        1);
    // Guards the lists themselves: if an entry were dropped from an array, the loops below would
    // just check one name less and still pass.
    ASSERT_EQ(std::size(kWholeMessageNames) + std::size(kPayloadNames), 48u);
    for (const wchar_t* name : kWholeMessageNames) {
        // A failed expectation doesn't end the loop, so one run reports every name that is missing
        // from its table.
        EXPECT_EQ(ProcessMessageManager::messageHandlers().count(name), 1u)
            << testing::PrintToString(std::wstring(name));
    }
    for (const wchar_t* name : kPayloadNames) {
        EXPECT_EQ(ProcessMessageManager::payloadHandlers().count(name), 1u)
            << testing::PrintToString(std::wstring(name));
    }
    // The loops prove that each listed name is present; the total proves the reverse. Once 48
    // different names have been found, a total of 48 leaves no room for another.
    EXPECT_EQ(
        ProcessMessageManager::payloadHandlers().size() + ProcessMessageManager::messageHandlers().size(),
        48u)
        << "a name outside the design is registered";
}

}  // namespace
