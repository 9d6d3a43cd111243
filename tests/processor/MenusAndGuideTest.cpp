// The container menu, the tab name and the quick-start guide, on the processor of the test program itself
// with the emulator as host: the menu before and after the load, guide clicks, skips, visits and the empty
// feed's links.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "support/TestNotificationFamily.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"
#include "utils/LogSink.h"

namespace {

using testing_support::analyticsEventsSent;
using testing_support::parseChild;
using testing_support::XmlPairs;

// Calls the processor's handlers directly, without going through the exports. The processor and
// the context are singletons shared by all tests in the program, while the host is new for each
// test, so SetUp has to put the shared flags back before a test can rely on them.
class MenusAndGuideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        orra::setHostLog(host.callbacks().log);  // the exports would keep it
        ASSERT_EQ(processor().initialize(testing_support::kStartupXml, &host.callbacks()), 1);
        (void)context().stopWorkerThread(true);
        // An earlier test may have left these flags set in the singletons. They go back to the
        // state before the load, and a test that needs a loaded panel or a ready document sets its
        // flag itself.
        processor().uiQuit = false;
        processor().m_bLoadDone = false;
        context().documentReady = false;
        context().tabSwitchedByNotification = false;
        context().updatesRequestsViewActive = 0;
        // Taken last, because initialize sends messages of its own, and these must not count as
        // results of a test.
        setUpSends = host.sentMessages().size();
    }
    void TearDown() override { processor().m_bLoadDone = false; }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() { return LobbyAppBLMessageProcessor::getInstance(); }
    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }

    [[nodiscard]] std::vector<emulator::SentMessage> sentSinceSetUp() const {
        return testing_support::sentAfter(host, setUpSends);
    }
    // Leaves out analytics and preference traffic. Marking a guide step causes both, so without
    // the filter a test could not state that a click sent nothing to the UI or the container.
    [[nodiscard]] std::vector<std::wstring> namesSent() const {
        std::vector<std::wstring> names;
        for (const emulator::SentMessage& sent : sentSinceSetUp()) {
            if (sent.targetID != L"Analytics_CoreExt" && sent.targetID != L"K5Prefs_CoreExt")
                names.push_back(sent.name);
        }
        return names;
    }
    // Reads the host's whole record, not only the part after SetUp. A test that expects exactly
    // one code therefore also expects that initialize posted none.
    [[nodiscard]] std::vector<std::wstring> eventCodes() const {
        std::vector<std::wstring> codes;
        for (const auto& event : analyticsEventsSent(host)) codes.push_back(event.code);
        return codes;
    }
    // The tests below meet three values: "0" for an untouched step, "1" for one clicked or
    // visited, and "2" for one skipped.
    [[nodiscard]] static std::wstring step(UserStateValue which) { return context().userState.value(which); }

    // A handler may answer through either field, and rawText wins when it is set. The null check
    // comes first because a std::wstring must not be built from a null pointer.
    [[nodiscard]] static std::wstring replyText(const HandlerResult& result) {
        return result.rawText != nullptr ? std::wstring(result.rawText) : result.text;
    }

    emulator::ContainerEmulator host;
    // Length of the host's sent list at the end of SetUp. A test may move it forward after its own
    // preparation, as the invites test does.
    size_t setUpSends = 0;
};

// One row of the menu test: the load state and the container's answer go in, and the text of the
// "enabled" field comes out.
struct MenuCase {
    bool loadDone;
    const wchar_t* containerAnswer;  // empty: the container does not answer
    const char* enabled;
};

TEST_F(MenusAndGuideTest, TheMenuItemIsEnabledOnlyAfterTheLoadAndUnlessTheContainerSaysFalse) {
    // The item is enabled when the load is done and the answer isn't "false". Silence counts as
    // consent: {true, ""} gives "true", while {false, "true"} gives "false" because the load is
    // still missing.
    const MenuCase cases[] = {
        {false, L"true", "false"}, {true, L"true", "true"}, {true, L"false", "false"},
        {true, L"", "true"},       {false, L"false", "false"},
    };
    for (const MenuCase& item : cases) {
        processor().m_bLoadDone = item.loadDone;
        host.setReply(L"K5Container_UINative", L"ShouldEnableUR", item.containerAnswer);
        const std::wstring menu = replyText(processor().GetMenuList(L""));
        EXPECT_EQ(parseChild(menu, "menuitem").children,
                  (XmlPairs{{"context", "ViewUR"},
                            {"enabled", item.enabled},
                            {"displayText", "View Updates & Requests"},
                            {"order", "65"}}))
            << "load done " << item.loadDone << ", container " << testing::PrintToString(item.containerAnswer);
        const auto sent = sentSinceSetUp();
        // The first row has loadDone false and still needs a sent message here, so the container
        // is asked even before the load.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(testing_support::routeOf(sent.back()),
                  L"Applet to K5Container_UINative 1.0 from LobbyPanel_BL 1.0 instance-7: ShouldEnableUR, isAsync 0, flagC 0");
    }
}

TEST_F(MenusAndGuideTest, ViewInvitesShowsTheHeaderOpensTheSectionAndTheWindow) {
    testing_support::registerTestNotificationFamily();
    std::wstring envelope = testing_support::Envelope{L"invite-1", L"1000", L"com.quillon.nimbulo.v1", L"sharing.invite"}.text();
    ASSERT_TRUE(context().notificationsManager.parseNotification(envelope, 2));
    // Moved forward so that anything sent while the invitation was parsed stays out of the checks
    // below.
    setUpSends = host.sentMessages().size();

    EXPECT_EQ(replyText(processor().ContainerMenuItemClicked(L"<menu><context>ViewUR</context></menu>")), L"Success");
    // The order matters: the header and the section are sent before the window is brought up.
    EXPECT_EQ(namesSent(), (std::vector<std::wstring>{L"ShowHeaderBar", L"MSG_WILL_SHOW_UR", L"ShowContainerWindow"}));
    const auto sent = sentSinceSetUp();
    // One stored invitation gives the singular "1 Invite". Unlike namesSent(), this list isn't
    // filtered, so the header must be the very first message and the window, checked below, the
    // very last.
    EXPECT_NE(sent.front().payload.find(L"<headerText>1 Invite</headerText>"), std::wstring::npos);
    EXPECT_NE(sent.front().payload.find(L"<headerColor>0</headerColor>"), std::wstring::npos);
    EXPECT_EQ(testing_support::routeOf(sent.back()),
              L"Applet to K5Container_BL 1.0 from LobbyPanel_BL 1.0 instance-7: ShowContainerWindow, isAsync 1, flagC 0");
    EXPECT_EQ(sent.back().payload, L"");
}

TEST_F(MenusAndGuideTest, AnotherMenuContextOrNoneDoesNothing) {
    // Covers another context, a missing context element, text that isn't XML and an empty payload.
    // All answer "Success", so the reply alone doesn't tell whether a click had an effect; the
    // empty list of names does.
    for (const wchar_t* payload : {L"<menu><context>Other</context></menu>", L"<menu/>", L"not xml", L""}) {
        EXPECT_EQ(replyText(processor().ContainerMenuItemClicked(payload)), L"Success");
    }
    EXPECT_TRUE(namesSent().empty());
}

TEST_F(MenusAndGuideTest, TheTabIsNamedByItsLocalizedText) {
    EXPECT_EQ(replyText(processor().GetTabDisplayName(L"")), L"Lobby");
}

TEST_F(MenusAndGuideTest, AGuideClickForFilesPostsItsCodeMarksTheStepAndSendsNoSwitch) {
    EXPECT_EQ(replyText(processor().guideClickedFromUI(L"<data><TabId>FilesPanel_UI</TabId></data>")), L"Success");
    EXPECT_EQ(eventCodes(), std::vector<std::wstring>{L"QSLC_LOBBY_QS_ADD_FILE"});
    EXPECT_EQ(step(UserStateValue::AddFileStep), L"1");
    // The step is checked in two places, the value held in userState above and the preference
    // written to the host here, since a change in memory alone would not reach the host.
    EXPECT_EQ(host.preference(L"com.quillon.qslc.lobby", L"GettingStartedAddFile"), std::optional<std::wstring>(L"1"));
    // The analytics event and the preference write did go out, but namesSent() leaves those
    // targets out; what must be absent is a switch of tabs.
    EXPECT_TRUE(namesSent().empty());
}

TEST_F(MenusAndGuideTest, ASkippedStepStaysSkippedWhenThePanelIsVisitedLater) {
    EXPECT_EQ(replyText(processor().skipGuideClicked(L"<data><TabId>FontsPanel_UI</TabId></data>")), L"Success");
    EXPECT_EQ(eventCodes(), std::vector<std::wstring>{L"QSLC_LOBBY_QS_ADD_FONT_SKIP"});
    // A skip stores "2". The visit and the guide click that follow would each set an untouched
    // step to "1", and must leave this one as it is.
    EXPECT_EQ(step(UserStateValue::AddFontStep), L"2");
    // Needed to make the last check mean something: before the document is ready a visit sends no
    // guide update anyway, whether or not the step was skipped.
    context().documentReady = true;
    EXPECT_EQ(replyText(processor().UpdatePanelsVisitedStatus(L"<data><TabId>FontsPanel_BL</TabId></data>")),
              L"Success");
    (void)processor().guideClickedFromUI(L"<data><TabId>FontsPanel_UI</TabId></data>");
    EXPECT_EQ(step(UserStateValue::AddFontStep), L"2");
    EXPECT_EQ(host.preference(L"com.quillon.qslc.lobby", L"GettingStartedAddFont"), std::optional<std::wstring>(L"2"));
    // A skipped step is not shown again.
    EXPECT_TRUE(namesSent().empty());
}

TEST_F(MenusAndGuideTest, ASkipOfATabWithoutAStepPostsAndMarksNothing) {
    // Tabs without a guide step, a missing TabId and payloads that can't be parsed all take the
    // same path: "Success", no event and no step changed.
    for (const wchar_t* payload : {L"<data><TabId>Elsewhere_UI</TabId></data>", L"<data><TabId>BazaroPanel_UI</TabId></data>",
                                   L"<data><TabId>LobbyPanel_UI</TabId></data>", L"<data/>", L"not xml", L""}) {
        EXPECT_EQ(replyText(processor().skipGuideClicked(payload)), L"Success");
    }
    EXPECT_TRUE(eventCodes().empty());
    for (const UserStateValue which : {UserStateValue::DownloadUpdateStep, UserStateValue::AddFileStep,
                                       UserStateValue::AddFontStep, UserStateValue::LinkPortfolyStep}) {
        EXPECT_EQ(step(which), L"0");
    }
}

// Marking the step and telling the UI are separate effects of a visit. The first happens at once,
// the second only when documentReady is set, so the test makes one visit on each side of that
// flag.
TEST_F(MenusAndGuideTest, AVisitMarksTheStepAndUpdatesTheGuideOnlyOnceTheDocumentIsReady) {
    EXPECT_EQ(replyText(processor().UpdatePanelsVisitedStatus(L"<data><TabId>FontsPanel_BL</TabId></data>")),
              L"Success");
    EXPECT_EQ(step(UserStateValue::AddFontStep), L"1");
    EXPECT_TRUE(namesSent().empty());

    context().documentReady = true;
    EXPECT_EQ(replyText(processor().UpdatePanelsVisitedStatus(L"<data><TabId>AppsPanel_BL</TabId></data>")),
              L"Success");
    EXPECT_EQ(step(UserStateValue::DownloadUpdateStep), L"1");
    const auto sent = sentSinceSetUp();
    // One update in total: the Fonts visit made before the document was ready doesn't get a
    // message of its own afterwards.
    ASSERT_EQ(namesSent(), std::vector<std::wstring>{L"UpdateQuickGuideStatus"});
    for (const emulator::SentMessage& message : sent) {
        // The list isn't filtered, so it can also hold analytics and preference messages, which
        // have to be passed over.
        if (message.name != L"UpdateQuickGuideStatus") continue;
        // The visit named AppsPanel_BL, but the guide is told the matching UI name, AppsPanel_UI.
        EXPECT_NE(message.payload.find(L"<id>AppsPanel_UI</id>"), std::wstring::npos) << message.payload;
        EXPECT_NE(message.payload.find(L"<status>1</status>"), std::wstring::npos) << message.payload;
    }

    // The panel's own tab has no step.
    EXPECT_EQ(replyText(processor().UpdatePanelsVisitedStatus(L"<data><TabId>LobbyPanel_BL</TabId></data>")),
              L"Success");
    // The list grows over the whole test, so 1 is still the update for the Apps visit and the last
    // visit added nothing.
    EXPECT_EQ(namesSent().size(), 1u);
}

// One row of the empty feed test: the payload goes in; the reply and the analytics code, if one is
// expected, come out.
struct EmptyFeedCase {
    const wchar_t* payload;
    const wchar_t* reply;
    const wchar_t* eventCode;  // nullptr: no switch
};

TEST_F(MenusAndGuideTest, TheEmptyFeedsLinksSwitchToAppsOrPortfolioAndNothingElse) {
    // The index is read as a number: "01" counts as 1, and "10" isn't mistaken for 1. A missing
    // itemIndex falls back to 0, the apps link, but an empty or non-numeric one is a "Failure". A
    // valid number without a link, such as 7, answers "Success" and posts nothing.
    const EmptyFeedCase cases[] = {
        {L"<data><itemIndex>1</itemIndex></data>", L"Success", L"QSLC_LOBBY_QS_LINK_PF"},
        {L"<data><itemIndex>0</itemIndex></data>", L"Success", L"QSLC_LOBBY_QS_DL_APP"},
        {L"<data/>", L"Success", L"QSLC_LOBBY_QS_DL_APP"},
        {L"<data><itemIndex>01</itemIndex></data>", L"Success", L"QSLC_LOBBY_QS_LINK_PF"},
        {L"<data><itemIndex>7</itemIndex></data>", L"Success", nullptr},
        {L"<data><itemIndex>10</itemIndex></data>", L"Success", nullptr},
        {L"<data><itemIndex>abc</itemIndex></data>", L"Failure", nullptr},
        {L"<data><itemIndex></itemIndex></data>", L"Failure", nullptr},
        {L"not xml", L"Failure", nullptr},
    };
    for (const EmptyFeedCase& item : cases) {
        // The events of earlier rows stay in the host's record, so each row compares against the
        // codes so far plus its own. An extra event or a wrong order fails too.
        const std::vector<std::wstring> before = eventCodes();
        EXPECT_EQ(replyText(processor().ActivityFeedEmptyViewAction(item.payload)), item.reply)
            << testing::PrintToString(std::wstring(item.payload));
        std::vector<std::wstring> expected = before;
        if (item.eventCode != nullptr) expected.push_back(item.eventCode);
        EXPECT_EQ(eventCodes(), expected) << testing::PrintToString(std::wstring(item.payload));
    }
    // Both steps were marked by rows above, and the rows that failed or matched no link have not
    // undone them.
    EXPECT_EQ(step(UserStateValue::LinkPortfolyStep), L"1");
    EXPECT_EQ(step(UserStateValue::DownloadUpdateStep), L"1");
    // The links come from the UI, which switches by itself.
    EXPECT_TRUE(namesSent().empty());
}

}  // namespace
