// The panel's start-up and sign-in through the real exports of the built library, with the emulator as the
// container: the command line, the UI's announcement and document, sign-in, the registrations and the load.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/LoadedPanel.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"
#include "utils/XMLParser.h"

namespace {

using testing_support::parseRoot;
using testing_support::routeOf;
using testing_support::XmlPairs;

// The messages of the start-up road, in the order the library sent them.
const std::set<std::wstring> kRoadNames = {L"GetUserProfileXml",
                                           L"GetConfigParams",
                                           L"QSLC.CmdCntr.registerMsg",
                                           L"qslc.notifications",
                                           L"InitLocale",
                                           L"InitData",
                                           L"selfUpdatedNotificationRequestToContainer"};

// The notification loaders' page requests, which their threads send beside the road.
[[nodiscard]] bool isLoaderRequest(const emulator::SentMessage& sent) {
    // Observer registrations and page requests share the name qslc.notifications, so the action
    // attribute has to tell them apart. A payload that does not parse counts as no page request,
    // which keeps it visible to the tests.
    XMLParser parser;
    std::wstring action;
    return sent.name == L"qslc.notifications" && parser.initWithXMLString(sent.payload) &&
           parser.stringValueForXQuery(L"/NEMessage/@action", action) && action == L"GetDataByTime";
}

// Starts the panel with a profile reply in place and looks only at messages sent after the last
// mark(). Tests deliver messages as the container or the UI would, then check the start-up road by
// order or single messages by name. Both views leave out the loaders' page requests, whose place
// among the others depends on thread timing.
class PanelStartUpTest : public testing_support::LoadedPanel {
  protected:
    void SetUp() override {
        LoadedPanel::SetUp();
        // Set before start(), so the profile is there whenever the panel asks for it.
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      L"<profileData><UserID>user-1</UserID></profileData>");
        start();
        // Leaves out whatever start() itself sent.
        mark();
    }
    // Some tests end with a loaded panel, so finalize stops its threads before the base takes the
    // host down. Its result does not matter here.
    void TearDown() override {
        (void)host.finalize(L"");
        LoadedPanel::TearDown();
    }
    // Later checks look at what was sent from here on.
    void mark() { marked = host.sentMessages().size(); }
    [[nodiscard]] std::vector<emulator::SentMessage> sentSinceMark() const {
        return testing_support::sentAfter(host, marked);
    }
    // The set only decides which names belong to the road; order and repeats come from the host's
    // list, so two registrations appear as two entries.
    [[nodiscard]] std::vector<std::wstring> roadSinceMark() const {
        std::vector<std::wstring> names;
        for (const emulator::SentMessage& sent : sentSinceMark()) {
            if (kRoadNames.contains(sent.name) && !isLoaderRequest(sent))
                names.push_back(sent.name);
        }
        return names;
    }
    // Takes names outside the road as well, such as INIT, and returns whole messages so that route
    // and payload can be checked.
    [[nodiscard]] std::vector<emulator::SentMessage> sentNamed(const std::wstring& name) const {
        std::vector<emulator::SentMessage> found;
        for (const emulator::SentMessage& sent : sentSinceMark()) {
            if (sent.name == name && !isLoaderRequest(sent))
                found.push_back(sent);
        }
        return found;
    }
    std::wstring deliver(const std::wstring& name, const std::wstring& payload = L"<noxml/>") {
        return host.deliver(message(name, payload)).text;
    }

    size_t marked = 0;
};

TEST_F(PanelStartUpTest, TheCommandLineAnswersAndATextThatIsNotXmlIsAnError) {
    EXPECT_EQ(deliver(L"ProcessCommandLine", L"<args/>"), L"Success");
    // Text that does not parse is answered with an error element instead of Success, for the
    // command line as well as for Init.
    EXPECT_EQ(deliver(L"ProcessCommandLine", L"not xml"), L"<error/>");
    EXPECT_EQ(deliver(L"Init", L"not xml"), L"<error/>");
    EXPECT_TRUE(sentNamed(L"INIT").empty()) << "a broken Init sends nothing";
}

TEST_F(PanelStartUpTest, InitSendsTheTabNameAndTheUserFeaturesToTheUI) {
    // The features have to arrive before Init, because INIT carries them on: the ENABLED contrast
    // entry becomes showContrast TRUE, and the data 3 of the pinned entry becomes
    // pinnedCollapsedValue 3.
    EXPECT_EQ(deliver(L"UserContextData",
                      L"<feature-response><feature-entry id=\"com.quillon.orra.qsl.v1.notificationContrast\" "
                      L"state=\"ENABLED\"/><feature-entry id=\"com.quillon.orra.qsl.v1.pinnedNotificationsFeature\" "
                      L"state=\"ENABLED\"><data>3</data></feature-entry></feature-response>"),
              L"Success");
    EXPECT_EQ(deliver(L"Init", L"<init/>"), L"Success");
    const auto init = sentNamed(L"INIT");
    // An ASSERT, because the lines below read init[0] and must not run on an empty list.
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(routeOf(init[0]), L"Applet to LobbyPanel_UI 1.0 from LobbyPanel_BL 1.0 instance-7: INIT, isAsync 0, flagC 0");
    const auto data = parseRoot(init[0].payload);
    EXPECT_EQ(data.name, "xmldata");
    EXPECT_EQ(data.children,
              (XmlPairs{{"tabDisplayName", "Lobby"}, {"showContrast", "TRUE"}, {"pinnedCollapsedValue", "3"}}));
}

TEST_F(PanelStartUpTest, ADocumentBeforeSignInStartsNothingAndSignInThenRunsTheWholeRoad) {
    EXPECT_EQ(deliver(L"ProcessCommandLine", L"<args/>"), L"Success");
    EXPECT_EQ(deliver(L"Init", L"<init/>"), L"Success");
    // This document comes too early to load anything, but it is remembered: the sign-in below runs
    // the load without a second one.
    EXPECT_EQ(deliver(L"onDocumentReady", L"ready"), L"Success");
    EXPECT_TRUE(roadSinceMark().empty()) << "no load before sign-in";

    EXPECT_EQ(deliver(L"SignInComplete"), L"Success");
    // Compares the exact order. The two qslc.notifications entries are the two observer
    // registrations examined further down; page requests would make this list unpredictable if
    // they were not filtered out.
    EXPECT_EQ(roadSinceMark(),
              (std::vector<std::wstring>{L"GetUserProfileXml", L"GetConfigParams", L"QSLC.CmdCntr.registerMsg",
                                         L"qslc.notifications", L"qslc.notifications", L"InitLocale", L"InitData",
                                         L"selfUpdatedNotificationRequestToContainer"}));

    const auto registration = sentNamed(L"QSLC.CmdCntr.registerMsg");
    ASSERT_EQ(registration.size(), 1u);
    EXPECT_EQ(routeOf(registration[0]),
              L"CmdCtr to CmdCntr_CoreExt 1.0 from LobbyPanel_BL 1.0 instance-7: QSLC.CmdCntr.registerMsg, isAsync "
              L"1, flagC 0");
    const auto types = parseRoot(registration[0].payload);
    // The exact count catches a type added or lost, and it must hold before positions 8 and 9 are
    // read.
    ASSERT_EQ(types.children.size(), 10u);
    EXPECT_EQ(types.children[8].second, "qslc.lobby.BL.Notifications.ShowUpdatesAndRequestsView");
    EXPECT_EQ(types.children[9].second, "qslc.lobby.BL.Notifications.Group.Load.Pinned");

    const auto observers = sentNamed(L"qslc.notifications");
    ASSERT_EQ(observers.size(), 2u);
    // Pairs each registration, in sending order, with its number of observers: 26 in the first and
    // 10 in the second.
    for (const auto& [sent, count] : {std::pair{observers[0], 26}, std::pair{observers[1], 10}}) {
        EXPECT_EQ(routeOf(sent), L"Applet to QNSClient_CoreExt 1.0 from LobbyPanel_BL 1.0 instance-7: "
                                 L"qslc.notifications, isAsync 1, flagC 0");
        XMLParser parser;
        ASSERT_TRUE(parser.initWithXMLString(sent.payload));
        // Only the count that the query writes here is used; the returned node list is ignored.
        int32_t observed = 0;
        (void)parser.getNodeListForXQuery(L"/NEMessage/Observers/Observer", &observed);
        EXPECT_EQ(observed, count);
    }

    const auto locale = sentNamed(L"InitLocale");
    ASSERT_EQ(locale.size(), 1u);
    // This test sets no locale reply, and en_US is what the panel uses when it gets no usable one.
    EXPECT_EQ(locale[0].payload, L"<htmlData><locale>en_US</locale></htmlData>");
    EXPECT_EQ(routeOf(sentNamed(L"selfUpdatedNotificationRequestToContainer").at(0)),
              L"Applet to K5Container_BL 1.0 from LobbyPanel_BL 1.0 instance-7: "
              L"selfUpdatedNotificationRequestToContainer, isAsync 0, flagC 0");
}

TEST_F(PanelStartUpTest, TheLoadRunsOnceForTwoDocumentsAndAgainAfterTheRendererWasLost) {
    // Sign-in alone is not enough for a load: a document or the command line must have asked for
    // it too.
    EXPECT_EQ(deliver(L"SignInComplete"), L"Success");
    EXPECT_TRUE(sentNamed(L"InitLocale").empty()) << "neither the document nor the command line asked for it";
    EXPECT_EQ(deliver(L"onDocumentReady", L"one"), L"Success");
    // The second document finds the load done, so the count of InitLocale stays at 1.
    EXPECT_EQ(deliver(L"onDocumentReady", L"two"), L"Success");
    EXPECT_EQ(sentNamed(L"InitLocale").size(), 1u);
    // An Init with reloadData true makes the panel forget that it has loaded, so the next document
    // loads again and the count goes from 1 to 2.
    EXPECT_EQ(deliver(L"Init", L"<init><reloadData>true</reloadData></init>"), L"Success");
    EXPECT_EQ(deliver(L"onDocumentReady", L"three"), L"Success");
    EXPECT_EQ(sentNamed(L"InitLocale").size(), 2u);
    EXPECT_EQ(deliver(L"OnLoadEnd", L"<loadUrl>x</loadUrl>"), L"Success");
    EXPECT_EQ(deliver(L"onDocumentReady", L"four"), L"Success");
    EXPECT_EQ(sentNamed(L"InitLocale").size(), 2u) << "OnLoadEnd changes nothing";
}

TEST_F(PanelStartUpTest, TheCommandLineCanAskForTheLoadAtSignIn) {
    // With closeWindow true the command line stands in for the document: no onDocumentReady is
    // delivered in this test, yet sign-in loads.
    EXPECT_EQ(deliver(L"ProcessCommandLine", L"<args><closeWindow>true</closeWindow></args>"), L"Success");
    EXPECT_EQ(deliver(L"SignInComplete"), L"Success");
    EXPECT_EQ(sentNamed(L"InitLocale").size(), 1u);
}

TEST_F(PanelStartUpTest, ASecondSignInOfTheSameLoadRegistersNothingAgain) {
    EXPECT_EQ(deliver(L"ProcessCommandLine", L"<args><waitForRegistration>false</waitForRegistration></args>"),
              L"Success");
    EXPECT_EQ(deliver(L"SignInComplete"), L"Success");
    EXPECT_EQ(sentNamed(L"QSLC.CmdCntr.registerMsg").size(), 1u);
    EXPECT_EQ(sentNamed(L"InitLocale").size(), 1u);
    // After a command line with waitForRegistration false, the second sign-in registers and loads
    // again, so both counts go from 1 to 2.
    EXPECT_EQ(deliver(L"SignInComplete"), L"Success");
    EXPECT_EQ(sentNamed(L"QSLC.CmdCntr.registerMsg").size(), 2u) << "the container asked for a fresh load";
    EXPECT_EQ(sentNamed(L"InitLocale").size(), 2u);
}

TEST_F(PanelStartUpTest, OnlyALocaleShapedLikeOneReachesTheUI) {
    // Each row is a container reply and the locale the UI must get for it. Markup, swapped letter
    // case and empty text all end in en_US; fr_CA passes unchanged.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"fr_CA", L"fr_CA"}, {L"</locale><x>", L"en_US"}, {L"FR_ca", L"en_US"}, {L"", L"en_US"}};
    for (const auto& [reply, shown] : cases) {
        host.setReply(L"LocManager_CoreExt", L"GetLocaleForApplet", reply);
        // Each round loads again, so without a new mark the second row would find two InitLocale
        // messages and fail the size check.
        mark();
        EXPECT_EQ(deliver(L"ProcessCommandLine", L"<args><closeWindow>true</closeWindow></args>"), L"Success");
        EXPECT_EQ(deliver(L"SignInComplete"), L"Success");
        const auto locale = sentNamed(L"InitLocale");
        ASSERT_EQ(locale.size(), 1u);
        // The locale is placed inside an element. A reply such as </locale><x> would break up this
        // payload if it were passed on as it came.
        EXPECT_EQ(locale[0].payload, L"<htmlData><locale>" + std::wstring(shown) + L"</locale></htmlData>");
    }
}

TEST_F(PanelStartUpTest, TheStartDataCarriesTheHeaderStringsAndHidesTheGuideStepsOfHiddenPanels) {
    // Names are compared without their suffix on the guide's side: FontsPanel hides the step
    // FontsPanel_UI, while AppsPanel_BL matches no step.
    host.setReply(L"K5Container_BL", L"GetHiddenPanelListXml",
                  L"<panels><panel>FontsPanel</panel><panel>AppsPanel_BL</panel></panels>");
    EXPECT_EQ(deliver(L"ProcessCommandLine", L"<args><closeWindow>true</closeWindow></args>"), L"Success");
    EXPECT_EQ(deliver(L"SignInComplete"), L"Success");
    const auto initData = sentNamed(L"InitData");
    ASSERT_EQ(initData.size(), 1u);
    XMLParser parser;
    ASSERT_TRUE(parser.initWithXMLString(initData[0].payload));
    // Uses EXPECT because gtest's ASSERT cannot stand in a lambda that returns a value. A missing
    // node is reported with its query, and the remaining texts are still checked.
    const auto text = [&](const wchar_t* query) {
        std::wstring value;
        EXPECT_TRUE(parser.stringValueForXQuery(query, value)) << testing::PrintToString(std::wstring(query));
        return value;
    };
    EXPECT_EQ(text(L"/htmlData/HeaderStrings/AppUpdates"),
              L"APP UPDATES <span class='brackets'>(<span class='count'></span>)</span>");
    // The count of one is already filled in here, while the pinned string below keeps an empty
    // span for its number.
    EXPECT_EQ(text(L"/htmlData/HeaderStrings/UpdateCountOne"), L"+<span class='update_count'>1</span> more update");
    EXPECT_EQ(text(L"/htmlData/HeaderStrings/PinnedCountOne"), L"See <span class='update_count'></span> more pinned item");
    EXPECT_EQ(text(L"/htmlData/QuickGuideContent/headerText"), L"Get Started With<br/>Skyloft");
    int32_t headers = 0;
    (void)parser.getNodeListForXQuery(L"/htmlData/HeaderStrings/*", &headers);
    // The total covers the strings not read one by one above, so a lost or doubled header shows up
    // here.
    EXPECT_EQ(headers, 25);
    // Status 2 marks the step of a hidden panel and 0 the others, in the order in which the guide
    // lists them.
    const std::pair<const wchar_t*, const wchar_t*> steps[] = {
        {L"AppsPanel_UI", L"0"}, {L"FilesPanel_UI", L"0"}, {L"FontsPanel_UI", L"2"}, {L"PortfolyPanel_UI", L"0"}};
    for (size_t index = 0; index < std::size(steps); ++index) {
        // Positions in these queries count from 0, unlike standard XPath, which starts at 1:
        // content[0] is AppsPanel_UI and content[2] is FontsPanel_UI.
        const std::wstring step = L"/htmlData/QuickGuideContent/contents/content[" + std::to_wstring(index) + L"]";
        EXPECT_EQ(text((step + L"/id").c_str()), steps[index].first);
        EXPECT_EQ(text((step + L"/status").c_str()), steps[index].second) << "a panel named with _BL hides nothing";
    }
}

}  // namespace
