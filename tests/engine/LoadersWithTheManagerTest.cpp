// The loaders over the real notifications manager and global context, with the tests' own family: what
// they file reaches the stores, and what they send reaches the UI, the header bar and the container.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "support/TestNotificationFamily.h"
#include "engine/NotificationsManager.h"
#include "support/XmlFields.h"

namespace {

using testing_support::Envelope;
using testing_support::standInPanel;
using testing_support::textsOf;

class LoadersWithTheManagerTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        testing_support::registerTestNotificationFamily();
        std::lock_guard guard(standInPanel().lock);
        standInPanel().htmlContents.clear();
        standInPanel().headerBars.clear();
    }
    // Builds a reply as the notification client sends it. The context has to be the one of the
    // request being answered, as the loaders are told apart by it.
    static std::wstring page(const std::vector<Envelope>& envelopes, const std::wstring& context) {
        std::wstring xml = L"<notifications-response><request-context>" + context +
                           L"</request-context><notifications>";
        for (const Envelope& envelope : envelopes)
            xml += envelope.text();
        return xml + L"</notifications></notifications-response>";
    }

    // Constructed with the fixture, so it already exists when SetUp registers the family.
    NotificationsManager manager;
};

TEST_F(LoadersWithTheManagerTest, PageOfInvitationsGoesToTheUINewestFirstWithTheHeaderBarAndTheDock) {
    UpdatesRequestsNotificationsFetcher& loader = manager.loaders().updatesRequestsLoader();
    // The request context is the namespace and the type joined with no separator; the reply and
    // the paging point below use the same string as their key.
    ASSERT_TRUE(loader.sendUpdatesRequestsDataRequest(L"com.quillon.nimbulo.v1", L"sharing.invite"));
    const auto requests = sentNamed(L"qslc.notifications");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].targetID, L"QNSClient_CoreExt");
    EXPECT_EQ(textsOf(requests[0].payload, L"/NEMessage/request-context"),
              std::vector<std::wstring>{L"com.quillon.nimbulo.v1sharing.invite"});

    // Deliberately out of order (300, 500, 400), so the newest-first order seen in the UI must
    // come from the loader's sorting.
    std::vector<Envelope> invitations;
    for (const auto& [id, timestamp] : {std::pair{L"i300", L"300"}, {L"i500", L"500"}, {L"i400", L"400"}})
        invitations.push_back({id, timestamp, L"com.quillon.nimbulo.v1", L"sharing.invite"});
    ASSERT_TRUE(loader.processIncomingHistoricalUpdateNotification(
        page(invitations, L"com.quillon.nimbulo.v1sharing.invite")));

    // Copied under the lock and checked after it is released, so the lock is not held while the
    // loader is called again further down.
    std::vector<std::wstring> contents;
    std::vector<std::pair<int32_t, std::wstring>> headerBars;
    {
        std::lock_guard guard(standInPanel().lock);
        contents = standInPanel().htmlContents;
        headerBars = standInPanel().headerBars;
    }
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(textsOf(contents[0], L"/htmlContent/messageName"), std::vector<std::wstring>{L"UpdateNotification"});
    EXPECT_EQ(textsOf(contents[0], L"//Notifications/Notification/id"),
              (std::vector<std::wstring>{L"i500", L"i400", L"i300"}));
    ASSERT_EQ(headerBars.size(), 1u);
    EXPECT_FALSE(headerBars[0].second.empty()) << "three invitations are pending";
    const auto docks = sentNamed(L"UpdateDock");
    ASSERT_EQ(docks.size(), 1u);
    EXPECT_EQ(textsOf(docks[0].payload, L"/Dock/count"), std::vector<std::wstring>{L"3"});
    EXPECT_EQ(loader.oldestTimestampMs(L"com.quillon.nimbulo.v1sharing.invite"), 300);

    // The same page again: every item is held, so nothing is shown and the next request goes further back.
    ASSERT_TRUE(loader.processIncomingHistoricalUpdateNotification(
        page(invitations, L"com.quillon.nimbulo.v1sharing.invite")));
    // Still the one dock update from the first page: `sentNamed` is not cleared in between, so a
    // second update would make it 2.
    EXPECT_EQ(sentNamed(L"UpdateDock").size(), 1u);
    // The oldest item is still 300, and asking from there would bring the same page again, so the
    // point moves one back to 299.
    EXPECT_EQ(loader.oldestTimestampMs(L"com.quillon.nimbulo.v1sharing.invite"), 299);
}

// Files two items through the on-load loader, then checks that one stop of the manager both
// empties the store and resets the loader's paging point.
TEST_F(LoadersWithTheManagerTest, TheManagersStopEmptiesWhatTheLoadersFiledAndResetsThem) {
    OnLoadTimelineNotificationsFetcher& onLoad = manager.loaders().onLoadFetcher();
    ASSERT_TRUE(onLoad.start());
    ASSERT_TRUE(onLoad.processIncomingTimelineNotificationsDataOnLoad(
        page({{L"t1", L"900"}, {L"t2", L"800"}}, L"qslc.lobby.BL.Notifications.Group.Load.Timeline")));
    // Shows that the item was really filed; without this the check after the stop would pass on an
    // empty store as well.
    EXPECT_TRUE(manager.holdsTimelineNotification(L"t1"));
    EXPECT_EQ(onLoad.oldestTimestampMs(), 800);
    ASSERT_TRUE(manager.stop(true));
    EXPECT_FALSE(manager.holdsTimelineNotification(L"t1"));
    // Only a lower bound, because the reset point follows the current time and has no fixed value
    // to compare with.
    EXPECT_GT(onLoad.oldestTimestampMs(), 800) << "the next load pages from now";
}

}  // namespace
