// The notifications manager with the tests' own family: classification, order, duplicates and re-delivery,
// the two sections, the updates store's keys and header, and the routes of the UI's actions.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "support/TestNotificationFamily.h"
#include "engine/NotificationStateListener.h"
#include "support/SentAnalyticsEvents.h"
#include "engine/NotificationsManager.h"
#include "utils/XMLParser.h"

namespace {

using testing_support::appUpdatePayload;
using testing_support::Envelope;
using testing_support::standInPanel;
using testing_support::textsOf;
using testing_support::TestNotification;

// These three say where a text came from and are passed to parseNotification. They are not the
// kind that getNotificationXML reports, where 0 is the timeline, 1 the updates and requests, and
// -1 nothing found.
constexpr int32_t kLoaded = 0;
constexpr int32_t kPinnedPage = 1;
constexpr int32_t kLive = 2;

constexpr wchar_t kInvitationType[] = L"com.quillon.portfoly.v1";
constexpr wchar_t kInvitationSubType[] = L"invitation.feedback.circle";
constexpr wchar_t kApps[] = L"APPS_NOTIFICATIONS";
constexpr wchar_t kUpdatesAvailable[] = L"UPDATES_AVAILABLE_NOTIFICATIONS";
constexpr wchar_t kNewApp[] = L"NEWAPP_AVAILABLE_NOTIFICATIONS";

// Records the manager's calls and does nothing else. A notification the manager reports as read
// therefore keeps its state, which the routing test relies on when it still finds NEW.
class RecordingListener : public NotificationStateListener {
  public:
    void serverNotificationFiled() override { ++serverFilings; }
    void markNotificationAsRead(const std::shared_ptr<NotificationBase>& notification, bool updateUIAndBadge) override {
        reads.emplace_back(notification->getId(), updateUIAndBadge);
    }
    int serverFilings = 0;
    std::vector<std::pair<std::wstring, bool>> reads;
};

Envelope invitation(const std::wstring& id, const std::wstring& state = L"NEW") {
    Envelope envelope{.id = id, .type = kInvitationType, .subType = kInvitationSubType};
    envelope.state = state;
    return envelope;
}

// The context goes into the payload, and the updates store files the object under that context and
// not under the id given here.
Envelope appUpdate(const std::wstring& id, const std::wstring& subType, const std::wstring& context,
                   const std::wstring& state = L"NEW") {
    Envelope envelope{.id = id, .type = kApps, .subType = subType, .payload = appUpdatePayload(context)};
    envelope.state = state;
    return envelope;
}

class NotificationsManagerTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        testing_support::registerTestNotificationFamily();
        {
            // The panel is shared by all tests, so what earlier ones sent has to go; renderedIds
            // expects at most one message of a name.
            std::lock_guard guard(standInPanel().lock);
            standInPanel().htmlContents.clear();
            standInPanel().headerBars.clear();
        }
        context().pinnedNotificationsFeature = false;
        manager.setStateListener(&listener);
    }
    // The flag lives in the shared context. Tests that switch it on would otherwise pass it on to
    // the next one.
    void TearDown() override { context().pinnedNotificationsFeature = false; }

    // Works on a local copy because parseNotification takes the text by reference and may rewrite
    // it: an app update's id is replaced by its context. Tests that check the rewriting call the
    // manager directly.
    bool file(const Envelope& envelope, int32_t kind = kLive) {
        std::wstring text = envelope.text();
        return manager.parseNotification(text, kind);
    }

    // The messages with that name sent to the UI since the set-up.
    static std::vector<std::wstring> contentsNamed(const std::wstring& name) {
        std::lock_guard guard(standInPanel().lock);
        std::vector<std::wstring> named;
        for (const std::wstring& content : standInPanel().htmlContents) {
            // Compares the whole list of names found, so a message without a name, or with more
            // than one, does not match.
            if (textsOf(content, L"/htmlContent/messageName") == std::vector<std::wstring>{name})
                named.push_back(content);
        }
        return named;
    }
    // The ids of the one render of that name; empty when none was sent.
    static std::vector<std::wstring> renderedIds(const std::wstring& name) {
        const std::vector<std::wstring> sent = contentsNamed(name);
        // A second message of the same name fails the test here but does not end it; the ids then
        // come from the first one.
        EXPECT_LE(sent.size(), 1u) << testing::PrintToString(name);
        return sent.empty() ? std::vector<std::wstring>{} : textsOf(sent.front(), L"//Notification/id");
    }
    // One send renders both sections, so the pinned ids can be read right after this call. A
    // second call in the same test needs htmlContents cleared first.
    std::vector<std::wstring> renderTimeline() {
        (void)manager.sendTimelineNotificationsToUI();
        return renderedIds(L"HistoricalTimelineNotification");
    }
    // The access object lives just for the lookup. The shared pointer outlasts it, so a test can
    // keep the object and later compare whether the same one is still filed.
    [[nodiscard]] std::shared_ptr<NotificationBase> object(const std::wstring& id) {
        NotificationsManager::Access locked = manager.access();
        return locked.lookupIdInCategoryMaps(id);
    }
    [[nodiscard]] size_t badgeSetSize() {
        NotificationsManager::Access locked = manager.access();
        return locked.newNotifications().size();
    }

    // Declared before the manager, which holds its address, so that it is destroyed after it.
    RecordingListener listener;
    NotificationsManager manager;
};

// Type and sub type decide together where a notification goes. The generic type is filed in the
// timeline even with an empty sub type, while a wrong letter case in the type or an unknown sub
// type is refused.
TEST_F(NotificationsManagerTest, EnvelopesAreFiledByTheirPairAndUnknownOnesLeaveNoTrace) {
    struct Case {
        const wchar_t* type;
        const wchar_t* subType;
        bool filed;
        int32_t kind;
    };
    const Case cases[] = {
        {L"com.quillon.qslc.generic.v1", L"", true, 0},
        {kInvitationType, kInvitationSubType, true, 1},
        {L"FILES_NOTIFICATIONS", L"anything", false, -1},
        {kInvitationType, L"notification.user.follower", false, -1},  // a timeline pair without a class here
        {L"apps_notifications", L"APP_INSTALL_NOTIFICATIONS", false, -1},
    };
    int index = 0;
    for (const Case& test : cases) {
        const std::wstring id = L"id-" + std::to_wstring(index++);
        EXPECT_EQ(file({.id = id, .type = test.type, .subType = test.subType}), test.filed) << test.type;
        std::wstring xml;
        // Starts at a value no case expects, which shows that the call writes the kind also when
        // it finds nothing.
        int32_t kind = 7;
        EXPECT_EQ(manager.getNotificationXML(id, xml, kind), test.filed) << test.type;
        EXPECT_EQ(kind, test.kind) << test.type;
    }
    // The root element is not closed, so the text is not well-formed and the parse must fail.
    std::wstring broken = L"<notification><type>x</type>";
    EXPECT_FALSE(manager.parseNotification(broken, kLive));
}

TEST_F(NotificationsManagerTest, TheTimelineListsNewestFirstByNumberAndKeepsLateAndTiedArrivals) {
    // Text order would put "99" after "100"; a live one older than the newest is kept in its place.
    ASSERT_TRUE(file({.id = L"hundred", .timestamp = L"100"}));
    ASSERT_TRUE(file({.id = L"ninety-nine", .timestamp = L"99"}));
    // With equal timestamps the later arrival is listed first, whichever source it came from:
    // tie-second was filed live after tie-first was loaded, and stands above it.
    ASSERT_TRUE(file({.id = L"tie-first", .timestamp = L"150"}, kLoaded));
    ASSERT_TRUE(file({.id = L"tie-second", .timestamp = L"150"}));
    ASSERT_TRUE(file({.id = L"local-newest", .timestamp = L"200", .origin = L"LOCAL"}));
    // A timestamp must be a number as a whole; the leading 12 is not enough.
    EXPECT_FALSE(file({.id = L"no-number", .timestamp = L"12a"}));
    EXPECT_EQ(renderTimeline(), (std::vector<std::wstring>{L"local-newest", L"tie-second", L"tie-first", L"hundred",
                                                           L"ninety-nine"}));
}

TEST_F(NotificationsManagerTest, AnIdDeliveredAgainUpdatesItsOneObjectInPlace) {
    ASSERT_TRUE(file({.id = L"older", .timestamp = L"100"}));
    ASSERT_TRUE(file({.id = L"again", .timestamp = L"200"}, kLoaded));
    const std::shared_ptr<NotificationBase> first = object(L"again");
    ASSERT_TRUE(first);
    EXPECT_EQ(badgeSetSize(), 2u);

    // Live, then from a pinned page: the same object each time, and it keeps its place.
    Envelope read{.id = L"again", .timestamp = L"50"};
    read.state = L"READ";
    ASSERT_TRUE(file(read, kLive));
    ASSERT_TRUE(file(read, kPinnedPage));
    EXPECT_EQ(object(L"again"), first);
    EXPECT_TRUE(first->getIsUpdated());
    EXPECT_EQ(first->getState(), L"READ");
    // Both objects were new after the first two filings, which made two. READ takes this one out
    // of the set and leaves the older one.
    EXPECT_EQ(badgeSetSize(), 1u) << "no longer new";
    EXPECT_EQ(renderTimeline(), (std::vector<std::wstring>{L"again", L"older"}));
}

// With the feature on, the pinned object appears in its own section and not in the timeline. With
// it off, the flag is ignored and the object takes its place by timestamp, 300 before 100.
TEST_F(NotificationsManagerTest, ASectionFollowsThePinFlagAndTheFeature) {
    struct Case {
        bool feature;
        std::vector<std::wstring> pinned;
        std::vector<std::wstring> timeline;
    };
    const Case cases[] = {
        {true, {L"pinned"}, {L"plain"}},
        {false, {}, {L"pinned", L"plain"}},
    };
    // Both cases use the same ids, so the manager is emptied and the recorded messages cleared
    // before each one. Otherwise the second case would be a redelivery and would find two renders
    // of one name.
    for (const Case& test : cases) {
        (void)manager.stop(true);
        standInPanel().htmlContents.clear();
        context().pinnedNotificationsFeature = test.feature;
        ASSERT_TRUE(file({.id = L"pinned", .timestamp = L"300", .pinned = true}, kPinnedPage));
        ASSERT_TRUE(file({.id = L"plain", .timestamp = L"100"}));
        EXPECT_EQ(renderTimeline(), test.timeline) << test.feature;
        EXPECT_EQ(renderedIds(L"HistoricalPinnedTimelineNotification"), test.pinned) << test.feature;
    }
}

TEST_F(NotificationsManagerTest, UnpinningByRedeliveryMovesTheObjectToTheTimelineAndPostsTheSystemUnpin) {
    context().pinnedNotificationsFeature = true;
    ASSERT_TRUE(file({.id = L"pin", .timestamp = L"300", .pinned = true}, kPinnedPage));
    // The same id arrives without its pin. The object has to leave the pinned section as well as
    // enter the timeline; the size of one at the end shows that it is filed there once.
    ASSERT_TRUE(file({.id = L"pin", .timestamp = L"300", .pinned = false}, kLive));
    EXPECT_EQ(renderTimeline(), std::vector<std::wstring>{L"pin"});
    EXPECT_TRUE(renderedIds(L"HistoricalPinnedTimelineNotification").empty());
    // Two filings lead to one event, so the first one, which brought the pin, posts nothing. The
    // system value marks an unpin that came with a delivery.
    const auto events = testing_support::analyticsEventsSent(host);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(std::find(events.front().params.begin(), events.front().params.end(),
                        std::pair<std::wstring, std::wstring>{L"Triggered_Via", L"system"}),
              events.front().params.end())
        << testing::PrintToString(events.front().params);
    EXPECT_EQ(manager.access().timeline().size(), 1u);
}

TEST_F(NotificationsManagerTest, FinishedAndUnlistedObjectsStayStoredButAreNotRendered) {
    // The state also serves as the id, so the loops can name the object and its state with one
    // string.
    for (const wchar_t* state : {L"EXPIRED", L"COMPLETE"}) {
        Envelope finished{.id = state};
        finished.state = state;
        ASSERT_TRUE(file(finished));
    }
    ASSERT_TRUE(file({.id = L"hidden", .payload = L"hidden"}));
    ASSERT_TRUE(file({.id = L"self", .type = L"com.quillon.nimbulo.v1", .subType = L"sharing.invite.accept.self"}));
    ASSERT_TRUE(file({.id = L"shown"}));
    EXPECT_EQ(renderTimeline(), std::vector<std::wstring>{L"shown"});
    for (const wchar_t* id : {L"EXPIRED", L"COMPLETE", L"hidden", L"self"}) {
        std::wstring xml;
        int32_t kind = -1;
        EXPECT_TRUE(manager.getNotificationXML(id, xml, kind)) << id;
        // Finished objects still pass the listing test; their state keeps them out of the render.
        // The hidden object fails it through the object itself, the self one through its pair.
        EXPECT_EQ(isListItemShownInTimeline(manager, xml), std::wstring(id) == L"EXPIRED" || std::wstring(id) == L"COMPLETE")
            << id;  // the listing test is about the pair and the object, not the state
    }
    // The pinned section applies the same test.
    context().pinnedNotificationsFeature = true;
    // The one pinned object fails the listing test, and a section with nothing to show sends no
    // message at all.
    ASSERT_TRUE(file({.id = L"pinned-self", .type = L"com.quillon.nimbulo.v1",
                      .subType = L"sharing.invite.accept.self", .pinned = true}));
    (void)manager.sendTimelineNotificationsToUI();
    EXPECT_TRUE(contentsNamed(L"HistoricalPinnedTimelineNotification").empty());
}

TEST_F(NotificationsManagerTest, TheFirstNewServerNotificationsReachTheListenerAndStopEmptiesEverything) {
    ASSERT_TRUE(file({.id = L"server"}));
    ASSERT_TRUE(file({.id = L"local", .origin = L"LOCAL"}));
    Envelope read{.id = L"read"};
    read.state = L"READ";
    ASSERT_TRUE(file(read));
    ASSERT_TRUE(file(invitation(L"invite")));
    // Four filings bring the listener a single call, so it is not told of each stored object. The
    // read one, for example, is not new.
    EXPECT_EQ(listener.serverFilings, 1);
    EXPECT_EQ(badgeSetSize(), 2u);

    EXPECT_TRUE(manager.stop(false));
    EXPECT_EQ(badgeSetSize(), 0u);
    std::wstring xml;
    // Starts as a valid kind, so the check for -1 proves that the failed lookup overwrote it.
    int32_t kind = 0;
    EXPECT_FALSE(manager.getNotificationXML(L"invite", xml, kind));
    EXPECT_EQ(kind, -1) << "no kind outlives its object";
}

TEST_F(NotificationsManagerTest, TheHeaderCountsPendingInvitationsAndIsSentAlsoWhenNothingIsLeft) {
    struct Case {
        const char* name;
        std::vector<std::wstring> states;
        std::wstring text;
        int32_t colour;
        std::wstring dock;  // the UpdateDock payload
    };
    // NEW and READ both count as pending: NEW, READ, NEW gives 3 Invites and a dock count of 3.
    // INPROGRESS, COMPLETE and EXPIRED do not count, and with nothing pending the text is empty,
    // the colour 1 and the dock count hidden.
    const Case cases[] = {
        {"one pending", {L"NEW"}, L"1 Invite", 0, L"<Dock><showCount>true</showCount><count>1</count></Dock>"},
        {"three pending", {L"NEW", L"READ", L"NEW"}, L"3 Invites", 0,
         L"<Dock><showCount>true</showCount><count>3</count></Dock>"},
        {"one in progress", {L"INPROGRESS"}, L"", 1, L"<Dock><showCount>false</showCount><count>0</count></Dock>"},
        {"all answered", {L"COMPLETE", L"EXPIRED"}, L"", 1,
         L"<Dock><showCount>false</showCount><count>0</count></Dock>"},
    };
    for (const Case& test : cases) {
        (void)manager.stop(true);
        standInPanel().headerBars.clear();
        // Dock messages pile up over the cases, so each case is judged by the one it adds.
        const size_t sendsBefore = sentNamed(L"UpdateDock").size();
        int index = 0;
        for (const std::wstring& state : test.states)
            ASSERT_TRUE(file(invitation(L"invite-" + std::to_wstring(index++), state))) << test.name;
        (void)manager.sendUpdateNotificationsToUI();
        EXPECT_EQ(standInPanel().headerBars, (std::vector<std::pair<int32_t, std::wstring>>{{test.colour, test.text}}))
            << test.name;
        const auto docks = sentNamed(L"UpdateDock");
        ASSERT_EQ(docks.size(), sendsBefore + 1) << test.name;
        EXPECT_EQ(docks.back().payload, test.dock) << test.name;
    }
    // Answered invitations are not rendered; the one in progress is.
    EXPECT_EQ(contentsNamed(L"UpdateNotification").size(), 3u);
}

TEST_F(NotificationsManagerTest, AppUpdatesAreKeyedByTheirContextAndReplacedOnlyWhenExpiredAndParsed) {
    // Kept in variables because the parse rewrites them: n-1 and n-2 both come back with ctx as
    // their notification id, which is checked below.
    std::wstring first = appUpdate(L"n-1", kUpdatesAvailable, L"ctx").text();
    std::wstring second = appUpdate(L"n-2", kUpdatesAvailable, L"ctx").text();
    ASSERT_TRUE(manager.parseNotification(first, kLive));
    const std::shared_ptr<NotificationBase> held = object(L"ctx");
    ASSERT_TRUE(manager.parseNotification(second, kLive));
    EXPECT_EQ(object(L"ctx"), held) << "updated in place";
    for (const std::wstring& text : {first, second})
        EXPECT_EQ(textsOf(text, L"/notification/notification-id"), std::vector<std::wstring>{L"ctx"});

    // Another kind for a live context is refused; once that one expired, it is replaced only by one that parses.
    EXPECT_FALSE(file(appUpdate(L"n-3", kNewApp, L"ctx")));
    EXPECT_EQ(object(L"ctx"), held);
    // The sub type is the same as that of the held object, so this updates it in place and makes
    // it expired. It is still the same object until a successor of another kind is accepted.
    ASSERT_TRUE(file(appUpdate(L"n-4", kUpdatesAvailable, L"ctx", L"EXPIRED")));
    // The unknown state makes the parse fail. The old object may be dropped only after the new one
    // has been parsed, or this would leave the context with neither.
    EXPECT_FALSE(file(appUpdate(L"n-5", kNewApp, L"ctx", L"NOT-A-STATE")));
    EXPECT_EQ(object(L"ctx"), held) << "the expired one stays while its successor does not parse";
    ASSERT_TRUE(file(appUpdate(L"n-6", kNewApp, L"ctx")));
    ASSERT_TRUE(object(L"ctx"));
    EXPECT_NE(object(L"ctx"), held);
    EXPECT_EQ(object(L"ctx")->getSubType(), kNewApp);

    // Without a payload or a context nothing is kept; an invitation may share a context's text.
    EXPECT_FALSE(file({.id = L"no-payload", .type = kApps, .subType = kUpdatesAvailable}));
    EXPECT_FALSE(file({.id = L"no-context", .type = kApps, .subType = kUpdatesAvailable, .payload = L"<product/>"}));
    ASSERT_TRUE(file(invitation(L"ctx")));
    // The invitation with id ctx and the app update with context ctx stand side by side, so the
    // text alone does not make them one entry.
    EXPECT_EQ(manager.access().updates().size(), 2u);
}

TEST_F(NotificationsManagerTest, UpdateAllReachesEachOpenUpdateWithTheInstallChoice) {
    // The context contains markup of its own. Joined raw into the action message, it would close
    // the id element and add an itemIndex of 0; the checks below expect the full text as the id
    // and a single itemIndex of 1.
    const std::wstring hostile = L"a</id><itemIndex>0";
    ASSERT_TRUE(file(appUpdate(L"n-1", kUpdatesAvailable, hostile)));
    ASSERT_TRUE(file(appUpdate(L"n-2", kUpdatesAvailable, L"busy", L"INPROGRESS")));
    ASSERT_TRUE(file(appUpdate(L"n-3", kNewApp, L"new-app")));
    // Besides reporting that such an update exists, the call sends the action to the open ones.
    // The update in progress and the new app get none.
    EXPECT_TRUE(manager.findUpdatesAvailableNotification());

    auto actionsOf = [this](const std::wstring& key) {
        // Reads the actions recorded by the test family's class, so the key must belong to an
        // object that is filed.
        return std::dynamic_pointer_cast<TestNotification>(object(key))->actions;
    };
    const std::vector<std::wstring> actions = actionsOf(hostile);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(textsOf(actions.front(), L"/actionMessage/id"), std::vector<std::wstring>{hostile});
    EXPECT_EQ(textsOf(actions.front(), L"/actionMessage/itemIndex"), std::vector<std::wstring>{L"1"});
    EXPECT_TRUE(actionsOf(L"busy").empty());
    EXPECT_TRUE(actionsOf(L"new-app").empty());
}

TEST_F(NotificationsManagerTest, ActionsAreRoutedByIdAndATimelineClickMarksTheObjectRead) {
    ASSERT_TRUE(file({.id = L"timeline"}));
    ASSERT_TRUE(file(invitation(L"invite")));
    Envelope expired{.id = L"expired"};
    expired.state = L"EXPIRED";
    ASSERT_TRUE(file(expired));

    EXPECT_TRUE(manager.takeActionOnItem(L"<actionMessage><id>timeline</id><itemIndex>0</itemIndex></actionMessage>"));
    EXPECT_TRUE(manager.takeActionOnItem(L"<actionMessage><id>invite</id></actionMessage>"));
    EXPECT_FALSE(manager.takeActionOnItem(L"<actionMessage><id>unknown</id></actionMessage>"));
    EXPECT_FALSE(manager.takeActionOnItem(L"not xml"));
    EXPECT_TRUE(manager.takeActionOnOSTrayItem(L"<actionMessage><id>timeline</id></actionMessage>"));
    EXPECT_FALSE(manager.takeActionOnOSTrayItem(L"<actionMessage><id>expired</id></actionMessage>"));
    // The click in the list reports the read with false, the one on the toast with true. The
    // invitation's click, the unknown id and the expired object leave no entry.
    EXPECT_EQ(listener.reads, (std::vector<std::pair<std::wstring, bool>>{{L"timeline", false}, {L"timeline", true}}));
    EXPECT_EQ(contentsNamed(L"ShowNewActivity").size(), 1u);

    // A state from the UI lands only on an updates-and-requests object.
    EXPECT_TRUE(manager.updateNotificationState(L"<data><id>invite</id><state>COMPLETE</state></data>"));
    EXPECT_EQ(object(L"invite")->getState(), L"COMPLETE");
    // True means that the message could be read and named an id, not that a state changed: the
    // timeline object stays NEW. Without an id, as in the last call, the answer is false.
    EXPECT_TRUE(manager.updateNotificationState(L"<data><id>timeline</id><state>COMPLETE</state></data>"));
    EXPECT_EQ(object(L"timeline")->getState(), L"NEW");
    EXPECT_FALSE(manager.updateNotificationState(L"<data><state>READ</state></data>"));
}

TEST_F(NotificationsManagerTest, TheTimestampRefreshListsOnlyChangedTimes) {
    // The id contains a character that XML reserves, so it comes back whole only if the message
    // escapes it.
    ASSERT_TRUE(file({.id = L"a<b", .timestamp = L"0"}));
    const std::optional<std::wstring> first = manager.buildTimestampUpdateMessage();
    ASSERT_TRUE(first);
    EXPECT_EQ(textsOf(*first, L"//Notification/id"), std::vector<std::wstring>{L"a<b"});
    // The first call remembers the times it listed. A second one straight after finds none changed
    // and returns no message instead of an empty one.
    EXPECT_FALSE(manager.buildTimestampUpdateMessage()) << "nothing changed since";
}

}  // namespace

namespace {

class ContextStopTest : public testing_support::EngineFixture {};

TEST_F(ContextStopTest, TheStopEndsTheJobsManagerAndEmptiesTheNotificationsManager) {
    testing_support::registerTestNotificationFamily();
    EXPECT_FALSE(context().jobManager());
    context().createJobsManager();
    // This pointer keeps the jobs manager alive after the context has let go of it, so the test
    // can still ask the stopped one to start again.
    const std::shared_ptr<JobsManager> jobs = context().jobManager();
    ASSERT_TRUE(jobs);
    context().createJobsManager();
    EXPECT_EQ(context().jobManager(), jobs) << "one manager";
    std::wstring text = Envelope{.id = L"kept-until-stop"}.text();
    // Filed in the context's own notifications manager, because that is the one the context's stop
    // has to empty.
    ASSERT_TRUE(context().notificationsManager.parseNotification(text, kLive));

    EXPECT_TRUE(context().stopWorkerThread(false));
    EXPECT_FALSE(context().jobManager());
    EXPECT_FALSE(jobs->startThreads()) << "stopped for good";
    EXPECT_FALSE(context().notificationsManager.holdsTimelineNotification(L"kept-until-stop"));
}

}  // namespace

namespace {

class ListItemTest : public testing_support::EngineFixture {};

TEST_F(ListItemTest, AFragmentIsListedAndToastedByItsPairAndTheContextsObject) {
    testing_support::registerTestNotificationFamily();
    std::wstring text = Envelope{.id = L"hidden", .payload = L"hidden"}.text();
    // The functions below get a fragment and no manager, so they look the id up in the context's
    // manager; the object is filed there.
    ASSERT_TRUE(context().notificationsManager.parseNotification(text, kLive));
    // The element name for the sub type is a parameter because these functions read it from
    // subtype. A fragment that spells it sub-type has no sub type for them and is refused.
    auto fragment = [](const wchar_t* id, const wchar_t* type, const wchar_t* subTypeElement) {
        return std::wstring(L"<Notification><id>") + id + L"</id><type>" + type + L"</type><" + subTypeElement +
               L">x</" + subTypeElement + L"></Notification>";
    };
    const std::wstring generic = L"com.quillon.qslc.generic.v1";
    // No object has this id, so the pair alone decides. In the next check an object is found and
    // its own wish not to be listed prevails over the same pair.
    EXPECT_TRUE(isListItemShownInTimeline(fragment(L"unknown", generic.c_str(), L"subtype")));
    EXPECT_FALSE(isListItemShownInTimeline(fragment(L"hidden", generic.c_str(), L"subtype")));
    EXPECT_FALSE(isListItemShownInTimeline(fragment(L"unknown", generic.c_str(), L"sub-type")));
    EXPECT_FALSE(isListItemShownInTimeline(fragment(L"unknown", L"FILES_NOTIFICATIONS", L"subtype")));
    EXPECT_FALSE(isListItemShownInTimeline(L"not xml"));
    EXPECT_TRUE(isListItemNewForTray(fragment(L"hidden", generic.c_str(), L"subtype"))) << "new, whatever its listing";
    EXPECT_FALSE(isListItemNewForTray(fragment(L"unknown", generic.c_str(), L"sub-type")));
}

}  // namespace
