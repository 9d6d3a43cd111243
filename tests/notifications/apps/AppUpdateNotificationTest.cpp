// The two app-update notifications on the test program's processor, the emulator as the container: each
// class's states and what every click and report sends, as one (state, event) -> (state, messages) table;
// the parse rules, the ignored list, hostile contexts and the counts an ignored delivery lowers.

#include <gtest/gtest.h>

#include <functional>

#include "notifications/apps/AppsNotificationNewAppAvailable.h"
#include "notifications/apps/AppsNotificationUpdatesAvailable.h"
#include "notifications/apps/FamilyTestFixture.h"
#include "support/XmlFields.h"
#include "utils/XMLParser.h"

namespace {

using testing_support::Lines;
using testing_support::textOf;
using testing_support::textsOf;

constexpr wchar_t kLobbyPrefs[] = L"com.quillon.qslc.lobby";

// A product payload with the context and the name as text (the DOM escapes them) and extra elements.
std::wstring productPayload(const std::wstring& context, const std::wstring& extra = L"",
                            const std::wstring& name = L"Pixa") {
    // The DOM escapes the context and the name, so hostile text cannot break the document. extra
    // is spliced in as raw XML and has to be well-formed itself.
    XMLParser parser;
    XMLElement product;
    EXPECT_TRUE(parser.initWithXMLString(L"<payload><product/></payload>"));
    product = parser.getNodeForXQuery(L"//product");
    (void)parser.addChildToNode(L"productName", name, product);
    (void)parser.addChildToNode(L"updateContext", context, product);
    std::wstring xml;
    EXPECT_TRUE(parser.getXMLString(xml));
    // The search finds the real closing tag, because any such text in the name or the context is
    // escaped by now. extra therefore lands behind productName and updateContext, as the last
    // children of product.
    const size_t close = xml.rfind(L"</product>");
    return xml.substr(0, close) + extra + xml.substr(close);
}

// A progress report of the Apps panel: its propertyChange with one object of these fields.
std::wstring report(const std::wstring& context,
                    const std::vector<std::pair<std::wstring, std::wstring>>& fields) {
    // Fills the one object of a fixed skeleton: first the context, which ties the report to an
    // entry, then the fields in the order given. Fields left out stay absent, which is how the row
    // without a mode is made.
    XMLParser parser;
    EXPECT_TRUE(parser.initWithXMLString(
        L"<propertyChange><propertyID>productsAppListChanged</propertyID><data><productsInfo><actionDetails>"
        L"<UpdateProducts/></actionDetails><objects><object/></objects></productsInfo></data></"
        L"propertyChange>"));
    const XMLElement object = parser.getNodeForXQuery(L"//object");
    (void)parser.addChildToNode(L"context", context, object);
    for (const auto& [name, text] : fields) (void)parser.addChildToNode(name, text, object);
    std::wstring xml;
    EXPECT_TRUE(parser.getXMLString(xml));
    return xml;
}

using Event = std::function<bool(AppUpdateNotification&, const std::wstring& context)>;

// Makes a click as a step that runs later. The item is captured by copy because the argument may
// be gone by then; it is not checked, so the tables can also pass abc or -1. The id is a fixed x,
// since the click is handed straight to the entry under test.
Event click(const std::wstring& item) {
    return [item](AppUpdateNotification& n, const std::wstring&) {
        return n.takeActionOnItem(L"<actionMessage><id>x</id><itemIndex>" + item +
                                  L"</itemIndex></actionMessage>");
    };
}
Event reportOf(std::vector<std::pair<std::wstring, std::wstring>> fields) {
    return [fields](AppUpdateNotification& n, const std::wstring& context) {
        return n.handleAppsPanelMessage(report(context, fields));
    };
}
// All three fields are passed on even when empty: 42 with no text is a percentage without a word,
// and an empty percentage with Waiting is a word without a percentage.
Event progress(const std::wstring& percent, const std::wstring& text = L"") {
    return reportOf({{L"mode", L"progress"}, {L"progress", percent}, {L"progressText", text}});
}

// The expected line for a UserAction, in the form of target, name and whole payload that
// sendsSinceMark writes. componentMode appears only with a mode: update, retry, download and
// cancel have one, an ignore has none. The context is pasted unescaped, which suits ctx-1.
std::wstring userAction(const std::wstring& property, const std::wstring& context,
                        const std::wstring& mode = L"") {
    return L"AppsPanel_BL UserAction <propertyChange><propertyID>" + property +
           L"</propertyID><data><applet><CommandLineArguments><context>" + context +
           L"</context><event>click</event>" +
           (mode.empty() ? L"" : L"<componentMode>" + mode + L"</componentMode>") +
           L"</CommandLineArguments></applet></data></propertyChange>";
}

struct Row {
    const char* what;
    std::vector<Event> before;  // brings the entry to its state
    Event event;
    // What the event itself returns, which does not tell whether something was sent: a click on
    // item 99 returns true and sends nothing.
    bool result;
    // The entry's own state after the event. The state inside an UpdateNotification line can
    // differ: after progress 42 the entry is INPROGRESS while the message says NEW.
    std::wstring state;
    Lines sends;  // in order; analytics as "event <code> <action>"
};

// Each table row files a fresh entry, brings it to a state, and compares the return value, the
// state and the list of sends. GlobalContext is shared by the whole process, so the fixture resets
// the user state and the counts before a test.
class AppUpdateNotificationTest : public testing_support::FamilyTestFixture {
  protected:
    void SetUp() override {
        FamilyTestFixture::SetUp();
        (void)GlobalContext::getInstance().userState.resetGettingStartedState();
        GlobalContext::getInstance().setAppsPanelCounts(0, 0);
    }

    // Parses a delivery into a Family entry. The context serves twice, inside the payload and as
    // the envelope's last argument, which becomes the entry's id. The result is null when the
    // class refuses the delivery.
    template <typename Family>
    [[nodiscard]] std::shared_ptr<Family> filed(const std::wstring& subType, const std::wstring& context,
                                                const std::wstring& extra = L"",
                                                const std::wstring& name = L"Pixa") {
        return parsed<Family>(
            envelope(L"APPS_NOTIFICATIONS", subType, productPayload(context, extra, name), context));
    }

    // What went out since the mark, in order: UserActions whole, the UI's and the container's messages by
    // their fields, analytics by code and action.
    [[nodiscard]] Lines sendsSinceMark() const {
        // Turns messages into short lines so that a row can state its complete expectation. The
        // last branch writes other messages out whole, so an unexpected one makes the comparison
        // fail; preference traffic and GetProxyCredentials are dropped.
        Lines lines;
        for (const emulator::SentMessage& sent : testing_support::sentAfter(host, sendsAtMark)) {
            if (sent.name == L"UpdateNotification") {
                std::wstring line = L"UpdateNotification " + textOf(sent.payload, L"//Notification/state");
                // The names are visited in this fixed order, so a line does not depend on the
                // order in the payload. A name that is not found adds nothing.
                for (const wchar_t* name : {L"errorText", L"isCanceledEnabled", L"progressPercentage",
                                            L"progressText", L"releaseNotesString"}) {
                    for (const std::wstring& text :
                         textsOf(sent.payload, std::wstring(L"//payload/") + name)) {
                        // The release notes' label is named only where it changes.
                        if (text != L"What's New?") line += L" " + std::wstring(name) + L"=" + text;
                    }
                }
                lines.push_back(line);
            } else if (sent.name == L"ShowHeaderBar") {
                lines.push_back(L"ShowHeaderBar " + textOf(sent.payload, L"//headerColor") + L" '" +
                                textOf(sent.payload, L"//headerText") + L"'");
            } else if (sent.name == L"UpdateDock") {
                lines.push_back(L"UpdateDock " + textOf(sent.payload, L"//showCount") + L" " +
                                textOf(sent.payload, L"//count"));
            } else if (sent.targetID == L"Analytics_CoreExt") {
                lines.push_back(L"event " + textOf(sent.payload, L"/event/eventCode") + L" " +
                                textOf(sent.payload, L"//eventParam[@name='QSLC_ActionOnApps']"));
            } else if (sent.targetID != L"K5Prefs_CoreExt" && sent.name != L"GetProxyCredentials") {
                lines.push_back(sent.targetID + L" " + sent.name + L" " + sent.payload);
            }
        }
        return lines;
    }

    template <typename Family>
    void play(const std::wstring& subType, const std::wstring& extra, const std::vector<Row>& rows) {
        // Rows are independent although they all file ctx-1. An ignored context is refused at
        // filing, so the user state is reset before each row.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            (void)GlobalContext::getInstance().userState.resetGettingStartedState();
            const auto entry = filed<Family>(subType, L"ctx-1", extra);
            ASSERT_NE(entry, nullptr);
            // The results of the preparing steps are dropped, and the mark that follows hides
            // their messages, so just the event's own sends are compared.
            for (const Event& step : row.before) (void)step(*entry, L"ctx-1");
            mark();
            EXPECT_EQ(row.event(*entry, L"ctx-1"), row.result);
            EXPECT_EQ(entry->getState(), row.state);
            EXPECT_EQ(sendsSinceMark(), row.sends);
        }
    }
};

// The pair that comes before the UpdateNotification when an update or installation fails or is
// cancelled: an empty header text, and a dock count of 0 that is not shown.
const Lines kHeaderNone = {L"ShowHeaderBar 1 ''", L"UpdateDock false 0"};

Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The entry starts NEW, a click on item 1 makes it INPROGRESS, an error or a cancel report takes
// it back to NEW, and an ignore or the mode uptodate ends it as EXPIRED. A cancel click alone
// leaves it INPROGRESS until the report arrives. Item 1 sends the mode update, or retry if the
// last report was an error; a progress report in between brings update back. A second click while
// in progress sends nothing.
TEST_F(AppUpdateNotificationTest, AnUpdateAvailableMovesByItsClicksAndReports) {
    const std::wstring jump = jumpRequest(L"https://allowed.example/new", L"code");
    // Completion with an address for the More information item. It is the event of one row and the
    // preparation of others, which show that a later progress report is refused and that later
    // clicks on items 1 and 0 are taken without effect, while More information opens the page.
    const Event completed =
        reportOf({{L"mode", L"uptodate"}, {L"productLinkURL", L"https://allowed.example/page"}});
    // A percentage wins over a word: 7 with Extracting gives 7%. A word alone gives -1 and the
    // word with dots, if this class knows it: Waiting and Cancelling are taken, Extracting is
    // refused. Reports marked Uninstall are taken without changing or sending anything. An item
    // index must be all digits: 99 returns true without effect, while abc, -1 and 0x return false.
    // A product link off the allow-list counts its event but opens nothing.
    play<AppsNotificationUpdatesAvailable>(
        L"UPDATES_AVAILABLE_NOTIFICATIONS",
        L"<updateType>AppUpdate</updateType><ProdInfoURL>https://allowed.example/new</ProdInfoURL>",
        {
            {"update",
             {},
             click(L"1"),
             true,
             L"INPROGRESS",
             {userAction(L"userActionProperty", L"ctx-1", L"update")}},
            {"update twice", {click(L"1")}, click(L"1"), true, L"INPROGRESS", {}},
            {"cancel",
             {click(L"1")},
             click(L"3"),
             true,
             L"INPROGRESS",
             {userAction(L"userActionProperty", L"ctx-1", L"cancel"),
              L"event QSLC_UC_ACTION_TYPE CancelUpdate"}},
            {"ignore",
             {},
             click(L"0"),
             true,
             L"EXPIRED",
             {userAction(L"userActionIgnoreUpdate", L"ctx-1"), L"UpdateNotification EXPIRED",
              L"event QSLC_UC_ACTION_TYPE Ignore"}},
            {"progress 42",
             {click(L"1")},
             progress(L"42"),
             true,
             L"INPROGRESS",
             {L"UpdateNotification NEW isCanceledEnabled=true progressPercentage=42 progressText=42%"}},
            {"waiting",
             {click(L"1")},
             progress(L"", L"Waiting"),
             true,
             L"INPROGRESS",
             {L"UpdateNotification NEW isCanceledEnabled=true progressPercentage=-1 "
              L"progressText=Waiting..."}},
            {"cancelling, not cancellable",
             {},
             reportOf({{L"mode", L"progress"},
                       {L"progressText", L"Cancelling"},
                       {L"isCanceledEnabled", L"false"}}),
             true,
             L"NEW",
             {L"UpdateNotification NEW isCanceledEnabled=false progressPercentage=-1 "
              L"progressText=Cancelling..."}},
            {"a word of the other kind with a number",
             {},
             progress(L"7", L"Extracting"),
             true,
             L"NEW",
             {L"UpdateNotification NEW isCanceledEnabled=true progressPercentage=7 progressText=7%"}},
            {"a word of the other kind alone", {}, progress(L"", L"Extracting"), false, L"NEW", {}},
            {"nothing to show", {}, progress(L""), false, L"NEW", {}},
            {"failed",
             {click(L"1")},
             reportOf({{L"mode", L"error"}}),
             true,
             L"NEW",
             joined({kHeaderNone, {L"UpdateNotification NEW errorText=Update failed"}})},
            {"retry after a failure",
             {click(L"1"), reportOf({{L"mode", L"error"}})},
             click(L"1"),
             true,
             L"INPROGRESS",
             {userAction(L"userActionProperty", L"ctx-1", L"retry")}},
            {"update after a progress that followed the failure",
             {reportOf({{L"mode", L"error"}}), progress(L"3")},
             click(L"1"),
             true,
             L"INPROGRESS",
             {userAction(L"userActionProperty", L"ctx-1", L"update")}},
            {"cancelled",
             {click(L"1")},
             reportOf({{L"mode", L"update"}}),
             true,
             L"NEW",
             joined({kHeaderNone, {L"UpdateNotification NEW"}})},
            {"an install word is no cancel here",
             {click(L"1")},
             reportOf({{L"mode", L"install"}}),
             false,
             L"INPROGRESS",
             {}},
            {"an uninstall's error",
             {click(L"1")},
             reportOf({{L"mode", L"error"}, {L"currUIActivity", L"Uninstall"}}),
             true,
             L"INPROGRESS",
             {}},
            {"an uninstall's progress",
             {},
             reportOf({{L"mode", L"progress"}, {L"progress", L"5"}, {L"currUIActivity", L"Uninstall"}}),
             true,
             L"NEW",
             {}},
            {"completed",
             {click(L"1")},
             completed,
             true,
             L"EXPIRED",
             {L"UpdateNotification EXPIRED releaseNotesString=More information"}},
            {"a report after completion", {completed}, progress(L"1"), false, L"EXPIRED", {}},
            {"a click after completion", {completed}, click(L"1"), true, L"EXPIRED", {}},
            {"an ignore after completion", {completed}, click(L"0"), true, L"EXPIRED", {}},
            {"more information after completion",
             {completed},
             click(L"17"),
             true,
             L"EXPIRED",
             {jumpRequest(L"https://allowed.example/page", L"code"),
              L"event QSLC_UC_ACTION_TYPE MoreInformation"}},
            {"more information before",
             {},
             click(L"17"),
             true,
             L"NEW",
             {L"event QSLC_UC_ACTION_TYPE MoreInformation"}},
            {"a product link off the allow-list",
             {reportOf({{L"mode", L"uptodate"}, {L"productLinkURL", L"https://evil.example/x"}})},
             click(L"17"),
             true,
             L"EXPIRED",
             {L"event QSLC_UC_ACTION_TYPE MoreInformation"}},
            {"close", {}, click(L"16"), true, L"NEW", {L"event QSLC_UC_ACTION_TYPE Close"}},
            {"what's new of an app update",
             {},
             click(L"15"),
             true,
             L"NEW",
             {jump, L"event QSLC_UC_ACTION_TYPE What'sNew"}},
            {"an unknown mode", {}, reportOf({{L"mode", L"paused"}}), false, L"NEW", {}},
            {"no mode", {}, reportOf({}), false, L"NEW", {}},
            {"no item of that number", {}, click(L"99"), true, L"NEW", {}},
            {"an index that is not all digits", {}, click(L"abc"), false, L"NEW", {}},
            {"an index with a sign", {}, click(L"-1"), false, L"NEW", {}},
            {"an index with a tail", {}, click(L"0x"), false, L"NEW", {}},
        });
}

// Differs from the update class in several rows: item 1 sends download, the modes install and Try
// count as a cancel, Extracting is a known word, and an error marked Uninstall is taken as a
// failure of this entry. There is no Close item, so 16 does nothing. Completion carries no More
// information label.
TEST_F(AppUpdateNotificationTest, ANewAppVersionMovesByItsClicksAndReports) {
    play<AppsNotificationNewAppAvailable>(
        L"NEWAPP_AVAILABLE_NOTIFICATIONS", L"<ProdInfoURL>https://allowed.example/new</ProdInfoURL>",
        {
            {"install",
             {},
             click(L"1"),
             true,
             L"INPROGRESS",
             {userAction(L"userActionProperty", L"ctx-1", L"download")}},
            {"cancel",
             {click(L"1")},
             click(L"3"),
             true,
             L"INPROGRESS",
             {userAction(L"userActionProperty", L"ctx-1", L"cancel"),
              L"event QSLC_UC_ACTION_TYPE CancelDownload"}},
            {"ignore",
             {},
             click(L"0"),
             true,
             L"EXPIRED",
             {userAction(L"userActionIgnoreNewAppUpdate", L"ctx-1"), L"UpdateNotification EXPIRED",
              L"event QSLC_UC_ACTION_TYPE Ignore"}},
            {"extracting",
             {click(L"1")},
             progress(L"", L"Extracting"),
             true,
             L"INPROGRESS",
             {L"UpdateNotification NEW isCanceledEnabled=true progressPercentage=-1 "
              L"progressText=Extracting..."}},
            {"failed",
             {click(L"1")},
             reportOf({{L"mode", L"error"}}),
             true,
             L"NEW",
             joined({kHeaderNone, {L"UpdateNotification NEW errorText=Installation failed"}})},
            {"an uninstall's error is taken",
             {click(L"1")},
             reportOf({{L"mode", L"error"}, {L"currUIActivity", L"Uninstall"}}),
             true,
             L"NEW",
             joined({kHeaderNone, {L"UpdateNotification NEW errorText=Installation failed"}})},
            {"retried",
             {click(L"1"), reportOf({{L"mode", L"error"}})},
             click(L"1"),
             true,
             L"INPROGRESS",
             {userAction(L"userActionProperty", L"ctx-1", L"retry")}},
            {"cancelled by install",
             {click(L"1")},
             reportOf({{L"mode", L"install"}}),
             true,
             L"NEW",
             joined({kHeaderNone, {L"UpdateNotification NEW"}})},
            {"cancelled by try",
             {click(L"1")},
             reportOf({{L"mode", L"Try"}}),
             true,
             L"NEW",
             joined({kHeaderNone, {L"UpdateNotification NEW"}})},
            {"installed",
             {click(L"1")},
             reportOf({{L"mode", L"uptodate"}}),
             true,
             L"EXPIRED",
             {L"UpdateNotification EXPIRED"}},
            {"what's new",
             {},
             click(L"15"),
             true,
             L"NEW",
             {jumpRequest(L"https://allowed.example/new", L"code"), L"event QSLC_UC_ACTION_TYPE What'sNew"}},
            {"no close item", {}, click(L"16"), true, L"NEW", {}},
        });
}

TEST_F(AppUpdateNotificationTest, TheAppsTabOfTheItemPostsItsQuickStartEventAndTheTrayOneDoesNot) {
    const auto entry = filed<AppsNotificationUpdatesAvailable>(L"UPDATES_AVAILABLE_NOTIFICATIONS", L"ctx-1");
    ASSERT_NE(entry, nullptr);
    // Item 12 is the Apps tab. With the UI running the switch is sent at once, and an analytics
    // event goes with it.
    EXPECT_TRUE(entry->takeActionOnItem(itemClick(L"12")));
    EXPECT_EQ(actionMessages(), (Lines{tabSwitch(L"AppsPanel_UI")}));
    EXPECT_FALSE(eventsSinceMark().empty());
    // With the UI gone the switch is kept as code 3 instead of being sent. The tracking flag is
    // raised first, so that its fall to false proves the tray click changed it.
    processor().uiQuit = true;
    GlobalContext::getInstance().updatesTabTracking = true;
    mark();
    EXPECT_TRUE(entry->takeActionOnOSTrayItem(L""));
    EXPECT_TRUE(eventsSinceMark().empty());
    EXPECT_EQ(GlobalContext::getInstance().tabSwitchCode, 3);
    EXPECT_FALSE(GlobalContext::getInstance().updatesTabTracking)
        << "the Apps tab is kept for the UI's return";
    // GlobalContext outlives this test, so the flag is raised again for those that follow.
    GlobalContext::getInstance().updatesTabTracking = true;
}

TEST_F(AppUpdateNotificationTest, TheFragmentsCarryTheirItemsEscapedOnce) {
    // The context, the name and a release note all hold markup characters. The empty info in the
    // middle checks that a note without text keeps its place.
    const auto update = filed<AppsNotificationUpdatesAvailable>(
        L"UPDATES_AVAILABLE_NOTIFICATIONS", L"a&b<c>\"'",
        L"<rebootRequired>true</rebootRequired><updateType>AppUpdate</updateType><updatesInfo><infoList>"
        L"<info>Faster &amp; "
        L"&lt;b&gt;safer&lt;/b&gt;</info><info/><info>Third</info></infoList></updatesInfo>"
        L"<iconInfo iconPath=\"/i.png\"/>",
        L"A&B <i>x</i>");
    ASSERT_NE(update, nullptr);
    const std::wstring fragment = rendered(*update);
    EXPECT_EQ(textOf(fragment, L"/Notification/id"), L"a&b<c>\"'");
    EXPECT_EQ(textOf(fragment, L"/Notification/avatarIcon"), L"/i.png");
    // textOf has already undone one level of escaping, and the name is still escaped, because
    // msgHTML is HTML inside XML.
    EXPECT_EQ(textOf(fragment, L"/Notification/msgHTML"), L"A&amp;B &lt;i&gt;x&lt;/i&gt;");
    // The payload's children in document order. The last line is the text of the releaseNotes
    // element as a whole: its three notes run together, the empty one adding nothing.
    EXPECT_EQ(textsOf(fragment, L"/Notification/payload/*"),
              (Lines{L"Restart required", L"Update", L"Ignore", L"More information", L"What's New?",
                     L"Waiting...", L"Close", L"AppUpdate", L"Faster &amp; &lt;b&gt;safer&lt;/b&gt;Third"}));
    EXPECT_EQ(textsOf(fragment, L"//releaseNotes/note"),
              (Lines{L"Faster &amp; &lt;b&gt;safer&lt;/b&gt;", L"", L"Third"}));
    EXPECT_EQ(update->getTrayMessage(), L"An update for A&B <i>x</i> is available");
    EXPECT_EQ(update->getPopupRestriction(), L"a&b<c>\"'");

    // Mode try sets the first item's label to Try. The fragment is shorter than that of an update,
    // with no restart, More information or Close text.
    const auto newApp = filed<AppsNotificationNewAppAvailable>(
        L"NEWAPP_AVAILABLE_NOTIFICATIONS", L"n-1",
        L"<mode>try</mode><ProdInfoURL>https://allowed.example/</ProdInfoURL>");
    ASSERT_NE(newApp, nullptr);
    EXPECT_EQ(textsOf(rendered(*newApp), L"/Notification/payload/*"),
              (Lines{L"Try", L"Ignore", L"What's New?", L"Waiting..."}));
    EXPECT_EQ(newApp->getTrayMessage(), L"An update for Pixa is available");
    // An unknown mode is not refused: the first label is empty. What's New? is missing because
    // this payload has no ProdInfoURL.
    const auto odd = filed<AppsNotificationNewAppAvailable>(L"NEWAPP_AVAILABLE_NOTIFICATIONS", L"n-2",
                                                            L"<mode>later</mode>");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(textsOf(rendered(*odd), L"/Notification/payload/*"), (Lines{L"", L"Ignore", L"Waiting..."}));
    // No mode at all is treated differently from an unknown one: it is logged and the label is
    // Install.
    const auto noMode = filed<AppsNotificationNewAppAvailable>(L"NEWAPP_AVAILABLE_NOTIFICATIONS", L"n-3");
    ASSERT_NE(noMode, nullptr);
    EXPECT_TRUE(logged(L"Undefined mode ... " + productPayload(L"n-3")));
    EXPECT_EQ(textOf(rendered(*noMode), L"/Notification/payload/positiveItem"), L"Install");
}

TEST_F(AppUpdateNotificationTest, DeliveriesTheClassesRefuse) {
    struct Case {
        std::wstring subType;
        std::wstring payload;
        std::wstring log;
    };
    const std::wstring newApp = L"NEWAPP_AVAILABLE_NOTIFICATIONS";
    const std::wstring update = L"UPDATES_AVAILABLE_NOTIFICATIONS";
    // Has no updateContext element at all, while productPayload with an empty context has the
    // element without text; the two are logged differently.
    const std::wstring noContext = L"<payload><product><productName>P</productName></product></payload>";
    // Ignored contexts are stored joined by commas, where a,b would read as two, so a comma is
    // refused. An updateType is refused for a new app even with AppUpdate, a value the update
    // class accepts.
    const Case cases[] = {
        {update, noContext, L"failed to get update context from notification payload... " + noContext},
        {newApp, productPayload(L""), L"Update context should not be empty... " + productPayload(L"")},
        {update, productPayload(L""), L"Update context should not be empty... " + productPayload(L"")},
        {update, productPayload(L"a,b"),
         L"Update context should not hold a comma... " + productPayload(L"a,b")},
        {newApp, productPayload(L"n", L"<updateType>AppUpdate</updateType>"),
         L"Undefined update type... " + productPayload(L"n", L"<updateType>AppUpdate</updateType>")},
        {newApp, productPayload(L"n", L"<updateType>BugFixes</updateType>"),
         L"Undefined update type... " + productPayload(L"n", L"<updateType>BugFixes</updateType>")},
    };
    for (const Case& c : cases) {
        const std::wstring text = envelope(L"APPS_NOTIFICATIONS", c.subType, c.payload);
        // The class is a template argument and cannot be picked at run time, so the sub-type
        // chooses between two calls.
        const bool refused = c.subType == newApp ? parsed<AppsNotificationNewAppAvailable>(text) == nullptr
                                                 : parsed<AppsNotificationUpdatesAvailable>(text) == nullptr;
        EXPECT_TRUE(refused) << c.payload;
        EXPECT_TRUE(logged(c.log)) << c.log;
    }
}

TEST_F(AppUpdateNotificationTest, AnExpiredEntryRefusesEveryLaterEnvelope) {
    const auto entry = filed<AppsNotificationUpdatesAvailable>(L"UPDATES_AVAILABLE_NOTIFICATIONS", L"ctx-1");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->handleAppsPanelMessage(report(L"ctx-1", {{L"mode", L"uptodate"}})));
    for (const wchar_t* offered : {L"NEW", L"COMPLETE", L"READ"}) {
        std::wstring text = envelope(L"APPS_NOTIFICATIONS", L"UPDATES_AVAILABLE_NOTIFICATIONS",
                                     productPayload(L"ctx-1"), L"ctx-1");
        // 10 is the length of the opening state tag, 7, plus NEW, 3. The rest of the envelope
        // stays the same, so the state is the one thing that varies between the turns.
        text.replace(text.find(L"<state>NEW"), 10, std::wstring(L"<state>") + offered);
        EXPECT_FALSE(entry->parseNotification(*NotificationEnvelope::fromText(text))) << offered;
        EXPECT_EQ(entry->getState(), L"EXPIRED");
        EXPECT_FALSE(entry->isNew());
    }
}

// The ignored list lives in the user state and in the preference, as one comma-joined text. The
// test fills it by clicks, then shows its effect on deliveries, on the Apps panel's counts and on
// a report for an entry already filed.
TEST_F(AppUpdateNotificationTest, AnIgnoredContextIsStoredOnceAndRefusesItsDeliveriesAndReports) {
    GlobalContext& context = GlobalContext::getInstance();
    host.setPreference(kLobbyPrefs, L"IgnoredUpdates", L"");
    // Holds tags that would change the id and the item index of an action message if pasted in
    // unescaped. It has no comma, so the list can store it.
    const std::wstring hostile = L"x</id><itemIndex>0</itemIndex><id>&<>\"'";
    for (const std::wstring& updateContext : {std::wstring(L"first"), hostile}) {
        const auto entry =
            filed<AppsNotificationUpdatesAvailable>(L"UPDATES_AVAILABLE_NOTIFICATIONS", updateContext);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->takeActionOnItem(itemClick(L"0")));
    }
    EXPECT_EQ(context.userState.getString(), L"first," + hostile);
    EXPECT_EQ(host.preference(kLobbyPrefs, L"IgnoredUpdates"), L"first," + hostile);

    // The Apps panel counted both; each ignored delivery lowers its own kind's count once.
    context.setAppsPanelCounts(2, 1);
    // Two updates and one new app make a total of 3. The first delivery of the ignored context
    // lowers the updates to 1 and the total to 2; the second changes nothing, since that context
    // has already been counted out.
    for (int delivery = 0; delivery < 2; ++delivery) {
        EXPECT_EQ(filed<AppsNotificationUpdatesAvailable>(L"UPDATES_AVAILABLE_NOTIFICATIONS", hostile),
                  nullptr);
        EXPECT_TRUE(logged(L"Update ignored earlier : " + hostile, 40));
    }
    EXPECT_EQ(context.appUpdatesCount, 1);
    EXPECT_EQ(context.newAppsCount, 1);
    EXPECT_EQ(context.appUpdatesTotal, 2);
    // This context was ignored as an update but is refused as a new app as well, so the list does
    // not tell the kinds apart. The count lowered is that of the class delivered: new apps go from
    // 1 to 0, the total from 2 to 1.
    EXPECT_EQ(filed<AppsNotificationNewAppAvailable>(L"NEWAPP_AVAILABLE_NOTIFICATIONS", L"first"), nullptr);
    EXPECT_EQ(context.newAppsCount, 0);
    EXPECT_EQ(context.appUpdatesTotal, 1);
    EXPECT_EQ(filed<AppsNotificationNewAppAvailable>(L"NEWAPP_AVAILABLE_NOTIFICATIONS", L"first"), nullptr);
    EXPECT_EQ(context.newAppsCount, 0) << "never below 0";
    EXPECT_EQ(context.appUpdatesTotal, 1);

    // A report for an entry ignored since it was filed is refused.
    const auto late = filed<AppsNotificationUpdatesAvailable>(L"UPDATES_AVAILABLE_NOTIFICATIONS", L"late");
    ASSERT_NE(late, nullptr);
    // The context is put on the list directly, not by a click, so the entry has not expired and
    // the refusal must come from a look at the list.
    ASSERT_TRUE(context.userState.appendIgnoredUpdate(L"late"));
    mark();
    EXPECT_FALSE(
        late->handleAppsPanelMessage(report(L"late", {{L"mode", L"progress"}, {L"progress", L"1"}})));
    EXPECT_TRUE(logged(L"Update ignored earlier : late. Ignoring the update progress.", 40));
    EXPECT_TRUE(sendsSinceMark().empty());
    EXPECT_FALSE(context.userState.appendIgnoredUpdate(L"late")) << "no duplicates";
    // Either of these would spoil the list: a comma would add a second entry, and an empty text a
    // blank one.
    EXPECT_FALSE(context.userState.appendIgnoredUpdate(L"a,b"));
    EXPECT_FALSE(context.userState.appendIgnoredUpdate(L""));
}

}  // namespace
