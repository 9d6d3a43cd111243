// Clicks in the panel and on tray toasts, on the processor of the test program itself with the emulator as
// host and the tests' own notification family in the manager: what reaches the object, what the container
// and the service are told, and the tab recorded for a UI that has quit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "support/TestNotificationFamily.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "utils/LogSink.h"

namespace {

using testing_support::analyticsEventsSent;
using testing_support::Envelope;
using testing_support::TestNotification;

// Fixture for the handlers behind panel and toast clicks. SetUp files one timeline item and two
// invitations; a test then calls a handler directly and compares its reply text, the calls the
// object recorded and the messages the emulator collected since setup. The processor and the
// context are process-wide singletons, so a value one test changes stays for the next unless SetUp
// puts it back.
class NotificationActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::registerTestNotificationFamily();
        // A team-project invitation: a namespace the analytics feed table does not know.
        updatesNotificationFactory().registerClass(L"com.quillon.yonder.production.v1", L"sharing.invite",
                                                   makeNotificationOf<testing_support::TestInvitation>());
        // The handlers are called directly here, so the test has to hand over the log callback
        // itself. The debug handler test reads its refusals back from the same host.
        orra::setHostLog(host.callbacks().log);  // the exports would keep it
        ASSERT_EQ(processor().initialize(testing_support::kStartupXml, &host.callbacks()), 1);
        (void)context().stopWorkerThread(true);
        // The tests change these four values. The quit-UI test, for one, leaves uiQuit true and
        // tabSwitchCode at 3, which would alter the toast tests if they ran after it.
        processor().uiQuit = false;
        context().panelSwitchTracking = true;
        context().updatesTabTracking = true;
        context().tabSwitchCode = 0;
        file({L"timeline-1"});
        // Both invitations have the type sharing.invite and differ in namespace. With both filed,
        // the header bar test expects "2 Invites"; timeline-1 is not part of that count.
        file({L"invite-1", L"1000", L"com.quillon.nimbulo.v1", L"sharing.invite"});
        file({L"team-1", L"1000", L"com.quillon.yonder.production.v1", L"sharing.invite"});
        // Taken last, so whatever initialization and filing send is left out. Read any earlier,
        // those messages could break the checks that expect nothing to be sent.
        setUpSends = host.sentMessages().size();
    }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() { return LobbyAppBLMessageProcessor::getInstance(); }
    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }
    [[nodiscard]] static NotificationsManager& manager() { return context().notificationsManager; }

    // Returns void because ASSERT_TRUE needs that. A failed parse leaves only this function, so
    // SetUp goes on with its next line and the later items are still filed.
    static void file(const Envelope& envelope) {
        std::wstring text = envelope.text();
        ASSERT_TRUE(manager().parseNotification(text, 2)) << text;
    }
    // Gives null when the id is not held or the object is not a TestNotification. Callers
    // dereference the result unchecked, so pass only ids that SetUp filed. The shared pointer
    // keeps the object alive after the manager access ends.
    [[nodiscard]] static std::shared_ptr<TestNotification> object(const std::wstring& id) {
        NotificationsManager::Access locked = manager().access();
        return std::dynamic_pointer_cast<TestNotification>(locked.lookupIdInCategoryMaps(id));
    }

    // Positions in the result count from setUpSends, not from the start of the host's list. A test
    // with a mark of its own must add setUpSends again before it calls sentAfter.
    [[nodiscard]] std::vector<emulator::SentMessage> sentSinceSetUp() const {
        return testing_support::sentAfter(host, setUpSends);
    }
    [[nodiscard]] std::vector<emulator::SentMessage> sentNamed(const std::wstring& name) const {
        return testing_support::sentNamedAfter(host, setUpSends, name);
    }
    [[nodiscard]] static std::wstring reply(const HandlerResult& result) { return result.rawText; }
    // The id is pasted in without escaping, so it must not contain characters such as & or <. The
    // extra text becomes a sibling of actionMessage: id "a" with "<context>Other</context>" gives
    // <data><actionMessage><id>a</id></actionMessage><context>Other</context></data>.
    [[nodiscard]] static std::wstring clickOn(const std::wstring& id, const std::wstring& extra = L"") {
        return L"<data><actionMessage><id>" + id + L"</id></actionMessage>" + extra + L"</data>";
    }

    emulator::ContainerEmulator host;
    size_t setUpSends = 0;
};

TEST_F(NotificationActionsTest, APanelClickReachesItsObjectWithTheWholeMessage) {
    EXPECT_EQ(reply(processor().timelineViewAction(clickOn(L"timeline-1"))), L"Success");
    // The id only selects the object; what the object receives is the complete payload with its
    // data wrapper.
    EXPECT_EQ(object(L"timeline-1")->actions, std::vector<std::wstring>{clickOn(L"timeline-1")});
    // An id that is not held, XML without an id and text that is not XML all get the same answer,
    // so the reply does not tell them apart.
    for (const std::wstring& payload : {clickOn(L"unknown"), std::wstring(L"<data/>"), std::wstring(L"not xml")}) {
        EXPECT_EQ(reply(processor().timelineViewAction(payload)), L"Failure") << testing::PrintToString(payload);
    }
}

TEST_F(NotificationActionsTest, AContrastClickOnlyMarksAKnownTimelineItemRead) {
    // Unlike a plain panel click, an unknown id counts as success here. Failure is left for
    // payloads from which no id can be read.
    EXPECT_EQ(reply(processor().timelineViewActionForContrast(clickOn(L"unknown"))), L"Success");
    EXPECT_EQ(reply(processor().timelineViewActionForContrast(L"<data/>")), L"Failure");
    EXPECT_EQ(reply(processor().timelineViewActionForContrast(L"not xml")), L"Failure");
    // Has to come before the click on timeline-1, which does send a message to the service.
    EXPECT_TRUE(sentSinceSetUp().empty());

    EXPECT_EQ(reply(processor().timelineViewActionForContrast(clickOn(L"timeline-1"))), L"Success");
    EXPECT_EQ(object(L"timeline-1")->getState(), L"READ");
    // The state changes without the click being passed on, so the object has no action on record.
    EXPECT_TRUE(object(L"timeline-1")->actions.empty());
    const auto service = sentNamed(L"qslc.notifications");
    ASSERT_EQ(service.size(), 1u);
    EXPECT_NE(service.front().payload.find(L"UpdateServerNotification"), std::wstring::npos);
    EXPECT_NE(service.front().payload.find(L"<state>READ</state>"), std::wstring::npos);
}

TEST_F(NotificationActionsTest, AnUpdatesViewClickRefreshesTheHeaderBarAndDock) {
    EXPECT_EQ(reply(processor().updateRequestViewAction(clickOn(L"invite-1"))), L"Success");
    EXPECT_EQ(object(L"invite-1")->actions.size(), 1u);
    // The click leaves the invitation in place, so the refreshed header still counts both of them.
    ASSERT_EQ(sentNamed(L"ShowHeaderBar").size(), 1u);
    EXPECT_NE(sentNamed(L"ShowHeaderBar").front().payload.find(L"<headerText>2 Invites</headerText>"),
              std::wstring::npos);
    ASSERT_EQ(sentNamed(L"UpdateDock").size(), 1u);

    // The successful click has already sent messages, so the failing ones are measured against
    // this count rather than against zero.
    const size_t before = sentSinceSetUp().size();
    EXPECT_EQ(reply(processor().updateRequestViewAction(clickOn(L"unknown"))), L"Failure");
    EXPECT_EQ(reply(processor().updateRequestViewAction(L"not xml")), L"Failure");
    EXPECT_EQ(sentSinceSetUp().size(), before);
}

// One flag serves two expectations: whether ShowContainerWindow is sent, and the value
// panelSwitchTracking has after the click.
struct TrayContextCase {
    const wchar_t* extra;
    bool showsWindow;
};

TEST_F(NotificationActionsTest, ATimelineToastBringsUpTheWindowFirstUnlessItRestrictsThePopup) {
    // SetUp leaves panelSwitchTracking true, so the restricted case proves that it is cleared and
    // the next one that it is set again. The last case shows that a missing context counts as
    // unrestricted.
    const TrayContextCase cases[] = {
        {L"<context>RestrictPopup</context>", false},
        {L"<context>Other</context>", true},
        {L"", true},
    };
    for (const TrayContextCase& item : cases) {
        const size_t before = sentSinceSetUp().size();
        EXPECT_EQ(reply(processor().timelineViewOSTrayAction(clickOn(L"timeline-1", item.extra))), L"Success");
        EXPECT_EQ(context().panelSwitchTracking.load(), item.showsWindow);
        // Here before is relative to the end of setup. With 40 messages from setup and 3 from
        // earlier cases, the messages of this case start at index 43.
        const auto sent = testing_support::sentAfter(host, setUpSends + before);
        if (!item.showsWindow) {
            for (const emulator::SentMessage& message : sent) EXPECT_NE(message.name, L"ShowContainerWindow");
            continue;
        }
        // Guards front(), which must not be called on an empty vector. The window request has to
        // be the first message of the click; others may follow it.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(testing_support::routeOf(sent.front()),
                  L"Applet to K5Container_BL 1.0 from LobbyPanel_BL 1.0 instance-7: ShowContainerWindow, isAsync 1, "
                  L"flagC 0");
        EXPECT_EQ(sent.front().payload, L"<skipArgs><closeWindow>true</closeWindow></skipArgs>");
    }
    // Three clicks, three records: RestrictPopup holds back the window, not the delivery to the
    // object.
    EXPECT_EQ(object(L"timeline-1")->trayActions.size(), 3u);
    EXPECT_EQ(reply(processor().timelineViewOSTrayAction(L"not xml")), L"Failure");
}

TEST_F(NotificationActionsTest, AnUpdatesToastAlwaysBringsUpTheWindowEvenForAPayloadThatIsNotXml) {
    // The bad payload goes first and still asks for the window, which is why two requests are
    // expected below although only one click reaches the invitation.
    EXPECT_EQ(reply(processor().updateRequestViewOSTrayAction(L"not xml")), L"Failure");
    EXPECT_EQ(reply(processor().updateRequestViewOSTrayAction(clickOn(L"invite-1"))), L"Success");
    const auto windows = sentNamed(L"ShowContainerWindow");
    ASSERT_EQ(windows.size(), 2u);
    for (const emulator::SentMessage& window : windows) {
        EXPECT_EQ(window.payload, L"");
        EXPECT_EQ(window.isAsync, 1u);
    }
    EXPECT_EQ(object(L"invite-1")->trayActions.size(), 1u);
}

TEST_F(NotificationActionsTest, AnUpdatesToastForAQuitUIRecordsTheUpdatesSectionUnlessAnAppsActionKeptItsTab) {
    processor().uiQuit = true;
    EXPECT_EQ(reply(processor().updateRequestViewOSTrayAction(clickOn(L"invite-1"))), L"Success");
    // SetUp stored 0, so the 2 was written by this click while uiQuit was true.
    EXPECT_EQ(context().tabSwitchCode, 2);

    context().tabSwitchCode = 3;  // an Apps tray action recorded its tab and cleared the flag
    context().updatesTabTracking = false;
    // With the flag cleared the handler keeps 3 instead of writing 2, and sets the flag again. The
    // exemption therefore lasts for one click, and the next toast for a quit UI would record 2.
    EXPECT_EQ(reply(processor().updateRequestViewOSTrayAction(clickOn(L"invite-1"))), L"Success");
    EXPECT_EQ(context().tabSwitchCode, 3);
    EXPECT_TRUE(context().updatesTabTracking);
}

TEST_F(NotificationActionsTest, AFailedAnswerWithdrawsAHeldInvitationAndShowsTheNoLongerValidToast) {
    // The three error fields come back in the analytics event: errorCode becomes Error_Code, while
    // errorStatus and errorThrown are joined with a comma into Error_Subcode, here "410,Gone".
    const std::wstring failure =
        L"<data><id>invite-1</id><state>NEW</state><updateOnServer>true</updateOnServer><showOSTray>true</showOSTray>"
        L"<errorStatus>410</errorStatus><errorCode>E_GONE</errorCode><errorThrown>Gone</errorThrown></data>";
    EXPECT_EQ(reply(processor().ErrorAcceptReject(failure)), L"Success");

    const auto service = sentNamed(L"qslc.notifications");
    ASSERT_EQ(service.size(), 1u);
    EXPECT_EQ(service.front().targetID, L"QNSClient_CoreExt");
    // The service is told EXPIRED although the payload carries the state NEW, so the state sent is
    // not the one the UI passed in.
    EXPECT_EQ(service.front().payload,
              L"<NEMessage action=\"UpdateServerNotification\"><notification><notification-id>invite-1</notification-id>"
              L"<state>EXPIRED</state></notification><requestor-namespace>qslc.lobby.BL.notifications.State.Update"
              L"</requestor-namespace></NEMessage>");
    const auto trays = sentNamed(L"ShowTrayNotification");
    ASSERT_EQ(trays.size(), 1u);
    EXPECT_NE(trays.front().payload.find(L"Sorry, this invitation is no longer valid."), std::wstring::npos);

    const auto events = analyticsEventsSent(host);
    // Guards back(). The events are read from the whole run of the host, setup included, so only
    // the last one is compared.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, L"QSLC_UC_ERRORS");
    EXPECT_EQ(events.back().params, (testing_support::EventParams{{L"QSLC_NotificationType", L"RequestForAction"},
                                                                  {L"QSLC_newsFeed_type", L"FolderCollaborationInvite"},
                                                                  {L"Error_Type", L"RequestError"},
                                                                  {L"Error_Code", L"E_GONE"},
                                                                  {L"Error_Subcode", L"410,Gone"},
                                                                  {L"QSLC_CollabType", L"SL_Invites"}}));
}

TEST_F(NotificationActionsTest, AFailedAnswerStoresTheUIsStateBeforeAnythingElse) {
    ASSERT_EQ(reply(processor().updateRequestViewAction(clickOn(L"invite-1"))), L"Success");
    // Without updateOnServer and showOSTray the handler stores the state and stops there: no
    // service message and no toast.
    EXPECT_EQ(reply(processor().ErrorAcceptReject(L"<data><id>invite-1</id><state>READ</state></data>")), L"Success");
    EXPECT_EQ(object(L"invite-1")->getState(), L"READ");
    EXPECT_TRUE(sentNamed(L"qslc.notifications").empty());
    EXPECT_TRUE(sentNamed(L"ShowTrayNotification").empty());
}

TEST_F(NotificationActionsTest, OnlyAnInvitationThePanelHoldsIsWithdrawnOnTheService) {
    // The first id is not held at all; the second is held but is a timeline item. Neither reaches
    // the service, yet both replies are "Success".
    for (const wchar_t* id : {L"unknown", L"timeline-1"}) {
        EXPECT_EQ(reply(processor().ErrorAcceptReject(std::wstring(L"<data><id>") + id +
                                                      L"</id><updateOnServer>true</updateOnServer></data>")),
                  L"Success");
    }
    EXPECT_TRUE(sentNamed(L"qslc.notifications").empty());
    // A namespace without a feed type posts no event; the reply is still "Success".
    const size_t eventsBefore = analyticsEventsSent(host).size();
    EXPECT_EQ(reply(processor().ErrorAcceptReject(L"<data><id>team-1</id><updateOnServer>true</updateOnServer></data>")),
              L"Success");
    // The one message belongs to team-1, as the two ids before it sent none. A missing feed type
    // stops the event but not the withdrawal.
    EXPECT_EQ(sentNamed(L"qslc.notifications").size(), 1u);
    EXPECT_EQ(analyticsEventsSent(host).size(), eventsBefore);
    // The last payload names a held invitation but lacks the closing data tag, so it fails as
    // malformed XML before the id can matter.
    for (const wchar_t* payload : {L"<data/>", L"not xml", L"<data><id>invite-1</id><state>DONE?</state>"}) {
        EXPECT_EQ(reply(processor().ErrorAcceptReject(payload)), L"Failure") << testing::PrintToString(std::wstring(payload));
    }
}

TEST_F(NotificationActionsTest, TheDebugHandlerOpensOnlyAnAllowedWebAddress) {
    context().allowedUrlPatterns.set({L"https://help.example/docs"});
    // Points the opener at a command that just exits with success, so no real browser starts. The
    // variable stays set for the rest of the process.
    setenv("BROWSER", "/bin/true", 1);
    EXPECT_EQ(reply(processor().DebugMessageHandler(L"<HTMLMessage>https://help.example/docs/a</HTMLMessage>")),
              L"Success");
    // In order: a scheme other than web, a relative address, another host with an allowed path, an
    // empty element, a different element and text that is not XML.
    const wchar_t* refused[] = {
        L"<HTMLMessage>file:///etc/passwd</HTMLMessage>", L"<HTMLMessage>docs/a</HTMLMessage>",
        L"<HTMLMessage>https://evil.example/docs/a</HTMLMessage>", L"<HTMLMessage/>", L"<other/>", L"not xml",
    };
    for (const wchar_t* payload : refused) {
        EXPECT_EQ(reply(processor().DebugMessageHandler(payload)), L"Failure") << testing::PrintToString(std::wstring(payload));
        // Read again for each payload, because the refusal is logged during the call. It has to be
        // the last line in the log.
        const std::vector<emulator::LogLine> lines = host.logLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().level, 50u);
        EXPECT_NE(lines.back().text.find(L"refused to open"), std::wstring::npos);
    }
}

}  // namespace
