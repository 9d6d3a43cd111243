// The installed and updated app notifications on the test program's processor with the emulator as the
// container: their fragments and toasts, the rules of their payloads, and what their clicks send.

#include <gtest/gtest.h>

#include "notifications/apps/AppsNotificationInstalled.h"
#include "notifications/apps/AppsNotificationUpdated.h"
#include "notifications/apps/FamilyTestFixture.h"
#include "support/XmlFields.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

using testing_support::EventParams;
using testing_support::kHostileName;
using testing_support::kRefusedPages;
using testing_support::Lines;
using testing_support::parseChild;
using testing_support::parseRoot;
using testing_support::XmlPairs;

// A product payload: the name and the extra elements inside "product", the DOM escaping the name.
std::wstring productPayload(const std::wstring& name, const std::wstring& extra = L"") {
    // Only the name goes through the DOM. The extra text is spliced in as it stands, so a caller
    // must pass well-formed elements whose special characters are already escaped, as the tutorial
    // address with its escaped ampersand is.
    XMLParser parser;
    XMLElement root;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which does not compile
    // in a function that returns a string.
    EXPECT_TRUE(parser.initWithXMLString(L"<payload><product/></payload>") && parser.getRootNode(root));
    (void)parser.addChildToNode(L"productName", name, parser.getNodeForXQuery(L"//product"));
    std::wstring xml;
    EXPECT_TRUE(parser.getXMLString(xml));
    // Because product has a productName child by now, it is written with a closing tag, which this
    // search needs: with npos the second substr would throw std::out_of_range. The extra elements
    // land after the name, as its siblings.
    const size_t close = xml.rfind(L"</product>");
    return xml.substr(0, close) + extra + xml.substr(close);
}

// Both helpers name the class and its sub-type themselves, so these tests reach the two classes
// without going through the class tables. What they are given is the complete payload element, in
// the shape productPayload returns.
class AppsNotificationTest : public testing_support::FamilyTestFixture {
  protected:
    // Class and sub-type are paired by hand here; the sub-type comes back in the fragment's
    // subtype element, which the rendering test compares.
    [[nodiscard]] static std::shared_ptr<AppsNotificationInstalled> installed(const std::wstring& payload) {
        return parsed<AppsNotificationInstalled>(
            envelope(L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS", payload));
    }
    [[nodiscard]] static std::shared_ptr<AppsNotificationUpdated> updated(const std::wstring& payload) {
        return parsed<AppsNotificationUpdated>(
            envelope(L"APPS_NOTIFICATIONS", L"UPDATE_INSTALL_NOTIFICATIONS", payload));
    }
};

const std::wstring kLongName = L"Skyloft Photo Studio Professional Edition Deluxe";  // 48 characters

// Two payload values change the texts. A tutorial address drops the strong element and appends a
// link with id 1, the index a click on it has to send back. A willLaunch of exactly true swaps the
// toast's sentence, while TRUE and false leave the short one. Names are escaped in the panel's
// HTML but stay plain in the toast, and a {1} inside a name is kept literally instead of being
// treated as a placeholder.
TEST_F(AppsNotificationTest, AnInstalledAppRendersItsSentenceItsToastAndItsIcon) {
    struct Case {
        std::wstring name;
        std::wstring extra;
        std::string msgHTML;
        std::wstring trayText;
    };
    const Case cases[] = {
        {L"Pixa", L"", "You installed <strong><span class=\"prodName\">Pixa</span></strong>",
         L"You installed Pixa"},
        {L"Pixa",
         L"<ProdTutorialURL>https://allowed.example/learn</ProdTutorialURL><willLaunch>true</willLaunch>",
         "You installed <span class=\"prodName\">Pixa</span>   |   <a id=\"1\">View tutorials</a>",
         L"Pixa was successfully installed. The app will now launch."},
        {L"Pixa", L"<willLaunch>TRUE</willLaunch>",
         "You installed <strong><span class=\"prodName\">Pixa</span></strong>", L"You installed Pixa"},
        {kLongName, L"<willLaunch>false</willLaunch>",
         "You installed <strong><span class=\"prodName\">" + StringUtils::toUTF8(kLongName) +
             "</span></strong>",
         L"You installed Skyloft Photo Studio Professional..."},
        {kHostileName, L"",
         "You installed <strong><span class=\"prodName\">A&amp;B &lt;i&gt;x&lt;/i&gt; &quot;q&quot; "
         "&apos;a&apos; "
         "{1}</span></strong>",
         L"You installed A&B <i>x</i> \"q\" 'a' {1}"},
    };
    for (const Case& c : cases) {
        // The iconPath must come back as serviceIcon; the iconId of 7 has no place in the expected
        // fragment.
        const auto notification = installed(
            productPayload(c.name, L"<iconInfo iconPath=\"/icons/p.png\" iconId=\"7\"/>" + c.extra));
        // ASSERT ends the whole test at the first null, since the lines below dereference the
        // pointer.
        ASSERT_NE(notification, nullptr) << c.extra;
        // The children are compared as one ordered list, so an added, missing or moved element
        // fails the case, not just a wrong value.
        EXPECT_EQ(parseRoot(rendered(*notification)).children,
                  (XmlPairs{{"id", "n-1"},
                            {"type", "APPS_NOTIFICATIONS"},
                            {"subtype", "APP_INSTALL_NOTIFICATIONS"},
                            {"timestamp", StringUtils::toUTF8(notification->getTimestamp())},
                            {"sourceId", "src-4"},
                            {"screen", "0"},
                            {"serviceIcon", "/icons/p.png"},
                            {"msgHTML", c.msgHTML},
                            {"timeString", "30 mins ago"},
                            {"state", "NEW"},
                            {"isPinned", "false"}}))
            << c.extra;
        EXPECT_EQ(notification->getTrayTitle(), L"Skyloft") << c.extra;
        // For the toast the 48-character name is cut at a word end: the 33 characters up to
        // Professional stay and three dots follow, where keeping Edition too would take 41.
        EXPECT_EQ(notification->getTrayMessage(), c.trayText) << c.extra;
        EXPECT_EQ(notification->getPopupRestriction(), L"");
        EXPECT_TRUE(notification->isShownInTimeline());
    }
}

// An index is matched as text, not as a number: 01 and a 1 after a blank would both read as the
// number 1, yet they send nothing. The result tells whether the message could be read, not whether
// a page opened, so an unknown index still gives true, while a message without an index, or one
// that is not XML, gives false.
TEST_F(AppsNotificationTest, AnInstalledAppsTutorialOpensOnlyFromItsLinkAndOnlyWhenAllowed) {
    const auto notification = installed(
        productPayload(kHostileName,
                       L"<version>2.1</version><productLanguage>fr_FR</productLanguage>"
                       L"<ProdTutorialURL>https://allowed.example/learn?a=1&amp;b=2</ProdTutorialURL>"));
    ASSERT_NE(notification, nullptr);
    // mark() opens a new window for recorded messages and events. Without it the jump request of
    // an earlier click would still be found where the later clicks are expected to send nothing.
    mark();
    EXPECT_TRUE(notification->takeActionOnItem(itemClick(L"1")));
    EXPECT_EQ(actionMessages(), (Lines{jumpRequest(L"https://allowed.example/learn?a=1&amp;b=2", L"code")}));
    const auto events = eventsSinceMark();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, L"QSLC_LEARN_TUT");
    // Name, version and language come from the payload; the name arrives here as plain text, not
    // in the escaped form the panel gets.
    EXPECT_EQ(events[0].params, (EventParams{{L"QSLC_LearnTut_Source", L"Lobby"},
                                             {L"QSLC_NotificationType", L"TimeLineEntry"},
                                             {L"QSLC_newsFeed_type", L"ProductInstallNotification"},
                                             {L"Product_ID", kHostileName},
                                             {L"Product_Version", L"2.1"},
                                             {L"Product_Language", L"fr_FR"}}));
    for (const wchar_t* item : {L"01", L" 1", L"0", L""}) {
        mark();
        EXPECT_TRUE(notification->takeActionOnItem(itemClick(item))) << item;
        EXPECT_TRUE(actionMessages().empty()) << item;
        EXPECT_TRUE(eventsSinceMark().empty()) << item;
    }
    EXPECT_FALSE(notification->takeActionOnItem(L"<actionMessage/>"));
    EXPECT_FALSE(notification->takeActionOnItem(L"not xml"));

    // For a refused address the launch is dropped and the address is logged, but the click counts
    // as handled: the result stays true.
    for (const wchar_t* page : kRefusedPages) {
        const auto refused = installed(
            productPayload(L"Pixa", std::wstring(L"<ProdTutorialURL>") + page + L"</ProdTutorialURL>"));
        ASSERT_NE(refused, nullptr);
        mark();
        EXPECT_TRUE(refused->takeActionOnItem(itemClick(L"1")));
        EXPECT_TRUE(actionMessages().empty()) << page;
        EXPECT_EQ(eventCodesSinceMark(), (Lines{L"QSLC_LEARN_TUT"})) << "the click still counts: " << page;
        EXPECT_TRUE(logged(std::wstring(L"URL not whitelisted. Cancelling url launch : ") + page, 40))
            << page;
    }
}

// While the UI runs, the switch is a message to it and tabSwitchCode stays 0. Once uiQuit is set,
// the code 3 is left in GlobalContext instead, the same code the update test expects for
// AppsPanel_UI. With panelSwitchTracking off, not even the code is stored.
TEST_F(AppsNotificationTest, AnInstalledAppsToastShowsTheAppsTabAndIsRecordedWhileTheUIHasQuit) {
    const auto notification = installed(productPayload(L"Pixa"));
    ASSERT_NE(notification, nullptr);
    // The argument plays no part in the outcome: an unrelated element and an empty string are both
    // accepted.
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L"<ignored/>"));
    EXPECT_EQ(actionMessages(), (Lines{tabSwitch(L"AppsPanel_UI")}));
    EXPECT_TRUE(eventsSinceMark().empty()) << "a switch by a notification posts no quick-start event";
    EXPECT_EQ(GlobalContext::getInstance().tabSwitchCode, 0);
    processor().uiQuit = true;
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
    EXPECT_EQ(GlobalContext::getInstance().tabSwitchCode, 3);
    GlobalContext::getInstance().panelSwitchTracking = false;
    // Without this reset the 3 stored by the click above would remain and fail the last check,
    // although nothing new was stored.
    GlobalContext::getInstance().tabSwitchCode = 0;
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
    EXPECT_EQ(GlobalContext::getInstance().tabSwitchCode, 0);
}

// A page address turns the name into a link with id 0 or, for a self-update, leaves the name plain
// and adds a separate What's New? link. A version appears in both texts of an ordinary update and
// in neither text of a self-update: the sixth case sends 3.0 and shows it nowhere.
TEST_F(AppsNotificationTest, AnUpdatedAppsTextsFollowTheKindOfUpdate) {
    struct Case {
        std::wstring extra;
        std::string msgHTML;
        std::wstring trayTitle;
        std::wstring trayText;
        std::string isSelfUpdate;
        std::wstring trayTab;
        int32_t returnTab;
    };
    const std::wstring page = L"<ProdInfoURL>https://allowed.example/new</ProdInfoURL>";
    // The fourth case sends True and 1 where the exact text true is needed, so it counts as an
    // ordinary update. A self-update also changes the toast's title, the tab the toast opens and
    // the code kept for the UI's return: LobbyPanel_UI with 1 instead of AppsPanel_UI with 3. The
    // last case adds isAutoUpdate, which lengthens the toast's sentence.
    const Case cases[] = {
        {L"", "You updated <strong>" + std::string("Pixa &amp; Co") + "</strong>", L"",
         L"Pixa & Co has been updated", "false", L"AppsPanel_UI", 3},
        {page, "You updated <a id=\"0\">Pixa &amp; Co</a>", L"", L"Pixa & Co has been updated", "false",
         L"AppsPanel_UI", 3},
        {L"<updateVersion>3.0 &lt;beta&gt;</updateVersion>",
         "You updated <strong>Pixa &amp; Co</strong> to version 3.0 &lt;beta&gt;", L"",
         L"Pixa & Co 3.0 <beta> has been updated", "false", L"AppsPanel_UI", 3},
        {page + L"<updateVersion>3.0</updateVersion><isSelfUpdate>True</isSelfUpdate><isAutoUpdate>1</"
                L"isAutoUpdate>",
         "You updated <a id=\"0\">Pixa &amp; Co</a> to version 3.0", L"", L"Pixa & Co 3.0 has been updated",
         "false", L"AppsPanel_UI", 3},
        {L"<isSelfUpdate>true</isSelfUpdate>", "You updated <strong>Pixa &amp; Co</strong>", L"Skyloft",
         L"Pixa & Co has been updated to the latest version.", "true", L"LobbyPanel_UI", 1},
        {page + L"<isSelfUpdate>true</isSelfUpdate><updateVersion>3.0</updateVersion>",
         "You updated Pixa &amp; Co   |   <a id=\"0\">What's New?</a>", L"Skyloft",
         L"Pixa & Co has been updated to the latest version.", "true", L"LobbyPanel_UI", 1},
        {page + L"<isAutoUpdate>true</isAutoUpdate><isSelfUpdate>true</isSelfUpdate>",
         "You updated Pixa &amp; Co   |   <a id=\"0\">What's New?</a>", L"Skyloft",
         L"Pixa & Co has been updated to the latest version and will always be kept up-to-date.", "true",
         L"LobbyPanel_UI", 1},
    };
    for (const Case& c : cases) {
        const auto notification = updated(productPayload(L"Pixa & Co", c.extra));
        ASSERT_NE(notification, nullptr) << c.extra;
        const std::wstring xml = rendered(*notification);
        EXPECT_EQ(testing_support::textOf(xml, L"/Notification/msgHTML"), StringUtils::fromUTF8(c.msgHTML))
            << c.extra;
        // The flag is written normalized: a delivered True comes out as false, in agreement with
        // the texts of that case.
        EXPECT_EQ(parseChild(xml, "payload").children, (XmlPairs{{"isSelfUpdate", c.isSelfUpdate}}))
            << c.extra;
        EXPECT_EQ(notification->getTrayTitle(), c.trayTitle) << c.extra;
        EXPECT_EQ(notification->getTrayMessage(), c.trayText) << c.extra;
        // Processor and GlobalContext outlive a case, and the round before left uiQuit true and a
        // code stored. Both must be put back, or the first click would take the path for a UI that
        // has quit.
        processor().uiQuit = false;
        GlobalContext::getInstance().tabSwitchCode = 0;
        mark();
        EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
        EXPECT_EQ(actionMessages(), (Lines{tabSwitch(c.trayTab)})) << c.extra;
        EXPECT_EQ(GlobalContext::getInstance().tabSwitchCode, 0) << c.extra;
        // The second click on the same object takes the other path: the switch is not sent but
        // kept as a code. The mark below hides the first click's message from the check.
        processor().uiQuit = true;
        mark();
        EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
        EXPECT_TRUE(actionMessages().empty()) << "nothing reaches a UI that has quit";
        EXPECT_EQ(GlobalContext::getInstance().tabSwitchCode, c.returnTab) << c.extra;
    }
}

// The version takes room from the name: before 3.0 the name keeps 20 characters, up to Studio, and
// without a version it keeps 33, up to Professional. Both cuts fall at a word end and are followed
// by three dots.
TEST_F(AppsNotificationTest, AnUpdatedAppsToastShortensTheNameByWhetherAVersionFollows) {
    const auto withVersion = updated(productPayload(kLongName, L"<updateVersion>3.0</updateVersion>"));
    ASSERT_NE(withVersion, nullptr);
    EXPECT_EQ(withVersion->getTrayMessage(), L"Skyloft Photo Studio... 3.0 has been updated");
    const auto withoutVersion = updated(productPayload(kLongName));
    ASSERT_NE(withoutVersion, nullptr);
    EXPECT_EQ(withoutVersion->getTrayMessage(), L"Skyloft Photo Studio Professional... has been updated");
    EXPECT_NE(withoutVersion->getMsgHTML().find(kLongName), std::wstring::npos)
        << "the panel shows the whole name";
}

// Index 7 belongs to no link, as the one in the text has id 0, and the page opens all the same,
// whereas the installed notification insists on its index. The request asks for a token, where the
// tutorial's asks for a code.
TEST_F(AppsNotificationTest, AnyClickOnAnUpdatedAppOpensItsPageWithATokenOnlyOverHttps) {
    struct Case {
        std::wstring page;
        Lines sent;
    };
    const Case cases[] = {
        {L"https://allowed.example/new", {jumpRequest(L"https://allowed.example/new", L"token")}},
        {L"", {}},
        {L"http://plain.example/new", {}},  // allowed, but a token never travels in the clear
        {kRefusedPages[0], {}},
        {kRefusedPages[1], {}},
        {kRefusedPages[3], {}},
    };
    for (const Case& c : cases) {
        // An empty page leaves the ProdInfoURL element out altogether, so the second case stands
        // for a payload that has no page.
        const auto notification = updated(
            productPayload(L"Pixa", c.page.empty() ? L"" : L"<ProdInfoURL>" + c.page + L"</ProdInfoURL>"));
        ASSERT_NE(notification, nullptr) << c.page;
        mark();
        EXPECT_TRUE(notification->takeActionOnItem(itemClick(L"7")));
        EXPECT_EQ(actionMessages(), c.sent) << c.page;
        const auto events = eventsSinceMark();
        // One read event is expected whether or not a page opens, so clicks that lead nowhere are
        // counted too.
        ASSERT_EQ(events.size(), 1u) << c.page;
        EXPECT_EQ(events[0].code, L"QSLC_LOBBY_FEED_READ");
        EXPECT_EQ(events[0].params, (EventParams{{L"QSLC_NotificationType", L"TimeLineEntry"},
                                                 {L"QSLC_newsFeed_type", L"ProductUpdatedNotification"}}));
    }
}

// Parsing into a live object is all or nothing. The object first takes a good payload, then three
// bad ones, and after each its rendered fragment must equal the one saved at the start; a parser
// that stored values before finding the error would show up here.
TEST_F(AppsNotificationTest, ARefusedPayloadLeavesTheObjectAsItWas) {
    const auto notification = installed(productPayload(
        L"Pixa", L"<ProdTutorialURL>https://allowed.example/learn</ProdTutorialURL><version>1</version>"));
    ASSERT_NE(notification, nullptr);
    const std::wstring before = rendered(*notification);
    const std::wstring withoutName =
        envelope(L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS", L"<payload><product/></payload>");
    // The payload breaks off after its opening tags, but the envelope around it can still be read,
    // as the loop asserts. The refusal therefore comes from parsing the payload, not the envelope.
    const std::wstring notXml =
        envelope(L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS", L"<payload><product>");
    const std::wstring withoutPayload =
        L"<notification><notification-id>n-1</notification-id><type>APPS_NOTIFICATIONS</type>"
        L"<sub-type>APP_INSTALL_NOTIFICATIONS</sub-type><timestamp>1</timestamp></notification>";
    for (const std::wstring& refused : {withoutName, notXml, withoutPayload}) {
        const auto parsedEnvelope = NotificationEnvelope::fromText(refused);
        ASSERT_NE(parsedEnvelope, nullptr);
        EXPECT_FALSE(notification->parseNotification(*parsedEnvelope));
        EXPECT_EQ(rendered(*notification), before);
    }
    // Each kind of refusal has its own log text followed by the whole envelope, so these three
    // checks also show that each envelope failed at its intended step.
    EXPECT_TRUE(logged(L"failed to get product name from notification.. " + withoutName));
    EXPECT_TRUE(logged(L"failed to parse payload from notification.. " + notXml));
    EXPECT_TRUE(logged(L"failed to get payload from notification.. " + withoutPayload));
    EXPECT_NE(installed(L"<payload><product><productName/></product></payload>"), nullptr)
        << "an empty name is a name";
}

// The second payload has neither a tutorial address nor willLaunch. The name becomes Pixa 2, yet
// the link and the launch sentence from the first delivery remain, so leaving an element out
// cannot be used to clear its value.
TEST_F(AppsNotificationTest, ASecondDeliveryUpdatesTheObjectKeepingWhatItDoesNotRepeat) {
    const auto notification = installed(productPayload(
        L"Pixa",
        L"<ProdTutorialURL>https://allowed.example/learn</ProdTutorialURL><willLaunch>true</willLaunch>"));
    ASSERT_NE(notification, nullptr);
    const auto again = NotificationEnvelope::fromText(
        envelope(L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS", productPayload(L"Pixa 2")));
    ASSERT_TRUE(notification->parseNotification(*again));
    EXPECT_EQ(notification->getMsgHTML(),
              L"You installed <span class=\"prodName\">Pixa 2</span>   |   <a id=\"1\">View tutorials</a>");
    EXPECT_EQ(notification->getTrayMessage(), L"Pixa 2 was successfully installed. The app will now launch.");
    // The missing link is logged but refuses nothing: the parse above returned true.
    EXPECT_TRUE(logged(L"No App tutorial link found in notification.. " + again->text(), 40));
}

}  // namespace
