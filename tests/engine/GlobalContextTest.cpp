// The global context: its stop, its preference key tables, its tray operations and the message queue.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/EngineFixture.h"
#include "engine/MessageQueue.h"
#include "support/ScratchFolder.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"

namespace {

using testing_support::EngineFixture;
using testing_support::parseRoot;
using testing_support::routeOf;

// Fixture for the stop, preference, tray and route tests. Each count it fills is non-zero, so a
// stop that keeps a value can be told from one that resets it to 0.
class GlobalContextTest : public EngineFixture {
  protected:
    // Apps counts, a held tray and a download folder, as a loaded panel has them.
    void fillAppsStateAndFolder() {
        // The four counts differ from one another (5, 3, 2, 4), so a stop that mixed two of them
        // up would fail the comparisons too.
        context().appUpdatesTotal = 5;
        context().appUpdatesCount = 3;
        context().newAppsCount = 2;
        context().lastBadgeCount = 4;
        context().pendingAppUpdateTrays.update([](auto& trays) { trays[L"update-1"].count = 2; });
        // This makes both the download folder and a folder inside it, so the stop has to remove a
        // tree that is not empty.
        std::filesystem::create_directories(download / "partial");
        context().downloadFolderPath.set(download.wstring());
        ASSERT_TRUE(context().messageQueue.enqueueMessage(L"<notifications/>"));
    }

    // Must stay declared before `download`: members are initialised in declaration order, and
    // `download` takes its path from this folder.
    testing_support::ScratchFolder scratch;
    std::filesystem::path download = scratch.path() / "downloads";
};

// Without clear-all the stop still removes the folder, its stored path, the queued message and the
// user state; only the counts and the held trays survive.
TEST_F(GlobalContextTest, AStopWithoutClearAllKeepsTheAppsCountsAndHeldTrays) {
    fillAppsStateAndFolder();
    // Set to "1" so that the "0" read after the stop can only come from a reset.
    context().userState.setValue(UserStateValue::AddFileStep, L"1");
    // Counted after the set-up, so that only messages sent by the stop itself could change the
    // number.
    const size_t sentBefore = host.sentMessages().size();
    ASSERT_TRUE(context().stopWorkerThread(false));
    EXPECT_EQ(context().appUpdatesTotal, 5);
    EXPECT_EQ(context().appUpdatesCount, 3);
    EXPECT_EQ(context().newAppsCount, 2);
    EXPECT_EQ(context().lastBadgeCount, 4);
    EXPECT_EQ(context().pendingAppUpdateTrays.get().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(download));
    EXPECT_EQ(context().downloadFolderPath.get(), L"");
    EXPECT_EQ(context().messageQueue.getCount(), 0);
    EXPECT_EQ(context().userState.value(UserStateValue::AddFileStep), L"0");
    // The context counts as running even after its worker was stopped; the next-but-one test shows
    // that a quitting session is what turns this off.
    EXPECT_TRUE(context().isRunning());
    EXPECT_EQ(host.sentMessages().size(), sentBefore) << "a stop sends nothing";
}

// Starts from the same state as the test before and changes only the flag, so what differs here
// (the four counts and the held trays) is what clear-all decides. The folder goes either way.
TEST_F(GlobalContextTest, AStopWithClearAllClearsThemToo) {
    fillAppsStateAndFolder();
    ASSERT_TRUE(context().stopWorkerThread(true));
    EXPECT_EQ(context().appUpdatesTotal, 0);
    EXPECT_EQ(context().appUpdatesCount, 0);
    EXPECT_EQ(context().newAppsCount, 0);
    EXPECT_EQ(context().lastBadgeCount, 0);
    EXPECT_TRUE(context().pendingAppUpdateTrays.get().empty());
    EXPECT_FALSE(std::filesystem::exists(download));
}

// Neither this folder nor its parent is created. The stop must still succeed and forget the path,
// and must not remove the scratch folder above it.
TEST_F(GlobalContextTest, AStopLeavesAGoneFolderAloneAndKeepsAQuittingSessionStopped) {
    context().downloadFolderPath.set((download / "never-made").wstring());
    context().sessionQuitting = true;
    ASSERT_TRUE(context().stopWorkerThread(true));
    EXPECT_EQ(context().downloadFolderPath.get(), L"");
    EXPECT_TRUE(std::filesystem::exists(scratch.path()));
    // The flag was set before the stop, so this also shows that a stop does not reset it.
    EXPECT_FALSE(context().isRunning());
    // Taking the flag back is enough to be running again; no restart call is needed.
    context().sessionQuitting = false;
    EXPECT_TRUE(context().isRunning());
}

// Three product namespaces share one key in each table, so a single stored preference switches the
// trays, or the timeline entries, of all three.
TEST_F(GlobalContextTest, PrivateCloudsAndTeamProjectsShareTheFilesKeys) {
    const PreferenceKeyTable& tray = GlobalContext::trayPreferenceKeys();
    const PreferenceKeyTable& timeline = GlobalContext::timelinePreferenceKeys();
    // Pins the size of the table: a namespace added or dropped has to be changed here as well.
    EXPECT_EQ(tray.size(), 10u);
    for (const wchar_t* type : {L"com.quillon.nimbulo.v1", L"com.quillon.slep.v1", L"com.quillon.yonder.production.v1"}) {
        EXPECT_EQ(tray.at(type), L"files.general.showTrayNotifications");
        EXPECT_EQ(timeline.at(type), L"files.general.showTimelineNotifications");
    }
    EXPECT_EQ(tray.at(L"ADDON_NOTIFICATIONS"), L"addOns.general.showTrayNotifications");
}

TEST_F(GlobalContextTest, TrayPreferenceIsOnUnlessStoredOffAndOffForAnUnknownNamespace) {
    EXPECT_TRUE(context().trayPrefs->isFeatureEnabled(L"FONTS_NOTIFICATIONS")) << "unset: the default \"1\"";
    host.setPreference(L"com.quillon.qsl.notifications", L"fonts.general.showTrayNotifications", L"0");
    EXPECT_FALSE(context().trayPrefs->isFeatureEnabled(L"FONTS_NOTIFICATIONS"));
    // Counted after the lookups above, so that equality below shows the unknown namespace was
    // answered without any message to the host.
    const size_t sent = host.sentMessages().size();
    EXPECT_FALSE(context().trayPrefs->isFeatureEnabled(L"com.quillon.unknown.v1"));
    EXPECT_EQ(host.sentMessages().size(), sent);
}

// The caller passes the body text alone; the title and the receiving instance found in the payload
// are added by the call.
TEST_F(GlobalContextTest, TheErrorTrayCarriesTheInvitationTitleAndThePanelAsReceiver) {
    context().showErrorTrayNotification(context().localizedStrings.get(LocalizedStringId::Tray_Folder_COLLAB_ERROR));
    const auto trays = sentNamed(L"ShowTrayNotification");
    // Has to be an ASSERT: `front()` below is undefined on an empty vector.
    ASSERT_EQ(trays.size(), 1u);
    const std::wstring& payload = trays.front().payload;
    EXPECT_NE(payload.find(L"Sorry, this invitation is no longer valid."), std::wstring::npos);
    EXPECT_NE(payload.find(L"Collaboration Invitation"), std::wstring::npos);
    EXPECT_NE(payload.find(L"instance-3"), std::wstring::npos) << "the panel receives the tray's action";
    // Looks at the last log line, so anything logged after the tray's own line would break this
    // check.
    EXPECT_EQ(host.logLines().back().level, 10u);
}

TEST_F(GlobalContextTest, RequestsToTheNotificationClientAreOneWayAndUnchanged) {
    sendMessageToQNSClient(L"<NEMessage action=\"GetDataByID\"/>");
    const auto sent = sentNamed(L"qslc.notifications");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(routeOf(sent.front()),
              L"Applet to QNSClient_CoreExt 1.0 from LobbyPanel_BL 1.0 instance-3: qslc.notifications, isAsync 1, flagC 0");
    // Compares the parsed attributes, so the check does not depend on how the payload is spaced or
    // quoted.
    EXPECT_EQ(parseRoot(sent.front().payload).attributes, (testing_support::XmlPairs{{"action", "GetDataByID"}}));
}

// Needs no fixture: the queue works with just a lock name and the event it sets.
TEST(MessageQueueTest, XmlTextsComeOutInOrderAndWakeTheWorker) {
    platform::Event wake;
    MessageQueue queue(L"QUEUE.LOCK", wake);
    EXPECT_FALSE(queue.enqueueMessage(L"not xml"));
    EXPECT_FALSE(queue.enqueueMessage(L""));
    EXPECT_FALSE(wake.isSet()) << "a refused text wakes no one";
    ASSERT_TRUE(queue.enqueueMessage(L"<first/>"));
    ASSERT_TRUE(queue.enqueueMessage(L"<second/>"));
    EXPECT_TRUE(wake.isSet());
    EXPECT_EQ(queue.getCount(), 2);
    // A marker value: a successful pop must overwrite it, and a pop from an empty queue must leave
    // it as it was.
    std::wstring message = L"untouched";
    ASSERT_TRUE(queue.popMessage(message));
    EXPECT_EQ(message, L"<first/>");
    // One message is still queued here. The count falls from 1 to 0 although the answer is false,
    // so callers cannot read that answer as a failure to clear.
    EXPECT_FALSE(queue.clear()) << "clear always answers false";
    EXPECT_EQ(queue.getCount(), 0);
    message = L"untouched";
    EXPECT_FALSE(queue.popMessage(message));
    EXPECT_EQ(message, L"untouched");
}

}  // namespace
