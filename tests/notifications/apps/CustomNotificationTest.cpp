// The server-defined notification on the processor of the test program itself, with the emulator as the
// container: its fragment, its payload rules, and the messages its clicks send.

#include "notifications/apps/CustomNotification.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/GlobalContext.h"
#include "engine/NotificationAnalytics.h"
#include "engine/NotificationEnvelope.h"
#include "notifications/apps/FamilyTestFixture.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/ScratchFolder.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"
#include "utils/LogSink.h"

namespace {

using testing_support::analyticsEventsSent;
using testing_support::EventParams;
using testing_support::parseChild;
using testing_support::parseRoot;
using testing_support::XmlPairs;

// Feeds JSON payloads, wrapped in an XML envelope, to CustomNotification and checks what it
// renders, what it refuses and what clicks on it cause. Most tests get their object from the
// fixture's parsed(), which runs the text through NotificationEnvelope and parseNotification as a
// delivery would. Results are then read from the rendered fragment, from the messages and events
// recorded since the last mark(), from the log, or from the addresses given to the browser.
// GlobalContext and the processor hold state that the outcomes depend on, so SetUp and the tests
// set it before they act.
constexpr wchar_t kAllowedLink[] =
    L"aHR0cHM6Ly9hbGxvd2VkLmV4YW1wbGUvcGFnZQ==";                         // https://allowed.example/page
// Its host is outside the pattern that SetUp allows, so a click that decodes to it must open
// nothing.
constexpr wchar_t kRefusedLink[] = L"aHR0cHM6Ly9ldmlsLmV4YW1wbGUveA==";  // https://evil.example/x

// The envelope and parsed declared here hide the base fixture's functions of the same names.
// Inside these tests they take a JSON payload and always use the generic type; the base version is
// reached by its qualified name.
class CustomNotificationTest : public testing_support::FamilyTestFixture {
  protected:
    // The base class goes first so that the values set here are the ones that stay. They are what
    // later checks expect back: user-9 as the event's user, and false and 2 as Badging_Enabled and
    // Badge_Count. The mark comes last, so anything recorded during the preparation is not
    // counted.
    void SetUp() override {
        FamilyTestFixture::SetUp();
        GlobalContext& context = GlobalContext::getInstance();
        context.allowedUrlPatterns.set({L"https://allowed.example/"});
        context.userId.set(L"user-9");
        context.lobbyPanelBadging = false;
        context.lastBadgeCount = 2;
        context.updatesRequestsViewActive = 0;
        mark();
    }

    // A custom envelope around the JSON payload, with `extra` elements at its end.
    [[nodiscard]] static std::wstring envelope(const std::wstring& payload, const std::wstring& extra = L"") {
        // The closing tag is cut off and put back after the extra text, which makes the extra
        // elements children of the notification, beside the payload and not inside it. They are
        // inserted as raw markup, so nested metadata has to arrive escaped.
        const std::wstring xml =
            FamilyTestFixture::envelope(L"com.quillon.qslc.generic.v1", L"promo", payload, L"custom-1");
        return xml.substr(0, xml.rfind(L"</notification>")) + extra + L"</notification>";
    }

    // Null covers two failures, an envelope that cannot be read and a payload that is refused.
    // Tests that care which of them happened call parseNotification themselves and look at the
    // log.
    [[nodiscard]] static std::shared_ptr<CustomNotification> parsed(const std::wstring& payload,
                                                                    const std::wstring& extra = L"") {
        auto notification = std::make_shared<CustomNotification>();
        const auto parsedEnvelope = NotificationEnvelope::fromText(envelope(payload, extra));
        if (!parsedEnvelope || !notification->parseNotification(*parsedEnvelope)) return nullptr;
        return notification;
    }
};

// With both a title and a content in the payload, the title becomes msgHTML. The tracking value is
// given three times, twice in the metadata and once in the payload, and the receipt event must
// carry the last metadata entry.
TEST_F(CustomNotificationTest, RendersTheTitleWithTheLiveElementsLastAfterItsFirstRefresh) {
    // The metadata is an XML document of its own, carried as escaped text inside metaData, hence
    // the escaped brackets. It repeats one key on purpose: of first and last, the later entry
    // counts.
    const std::wstring metadata =
        L"<metaData>&lt;metadata&gt;&lt;entry key-name=\"tracking-system-payload\" key-value=\"first\"/&gt;"
        L"&lt;entry key-name=\"tracking-system-payload\" key-value=\"last\"/&gt;&lt;/metadata&gt;</metaData>"
        L"<isPinned>true</isPinned>";
    const auto notification = parsed(
        L"{\"timeline\":{\"content\":\"the content\",\"title\":\"The <b>title</b>\",\"avatar\":\"av.png\"},"
        L"\"tracking-system-payload\":\"from the payload\"}",
        metadata);
    ASSERT_NE(notification, nullptr);
    const std::wstring timestamp = notification->getTimestamp();
    const auto fragment = parseRoot(rendered(*notification));
    EXPECT_EQ(fragment.name, "Notification");
    // The order matters beyond this test: later tests pick avatarIcon and viewType by their
    // positions 6 and 7. The payload names no viewtype, so simpletimeline1 is the default.
    EXPECT_EQ(fragment.children, (XmlPairs{{"id", "custom-1"},
                                           {"type", "com.quillon.qslc.generic.v1"},
                                           {"subtype", "promo"},
                                           {"timestamp", StringUtils::toUTF8(timestamp)},
                                           {"sourceId", "src-4"},
                                           {"screen", "0"},
                                           {"avatarIcon", "av.png"},
                                           {"viewType", "simpletimeline1"},
                                           {"msgHTML", "The <b>title</b>"},
                                           {"readMoreText", "Read more"},
                                           {"readLessText", "Read less"},
                                           {"timeString", "30 mins ago"},
                                           {"state", "NEW"},
                                           {"isPinned", "true"}}));
    // The switch is consulted at rendering: the same object, delivered as pinned, now reports
    // false. The element stays, in last place.
    GlobalContext::getInstance().pinnedNotificationsFeature = false;
    EXPECT_EQ(parseRoot(rendered(*notification)).children.back(),
              (std::pair<std::string, std::string>{"isPinned", "false"}));

    // The container is made to answer that the UI runs, because the badge fields depend on it.
    // With a running UI they follow the processor's two flags, set to different values here so
    // that a mix-up would be noticed.
    host.setReply(L"K5Container_BL", L"IsUIInstanceRunning", L"true");
    processor().badgeShown = true;
    processor().trayIconBadged = false;
    mark();
    sendNotificationReceiptAnalytics(*notification);
    // This list is not limited to the mark, so its last entry is taken; the check on the next line
    // shows that exactly one event was posted since the mark and that it is the receipt.
    const auto events = analyticsEventsSent(host);
    ASSERT_EQ(eventCodesSinceMark(), (std::vector<std::wstring>{L"QSLC_NOTIFICATION_RECEIPT"}));
    // isPinned is true here although the pinned feature was turned off above: the event reports
    // what was delivered, not what the panel shows. Tracking_System_Payload holds last, the second
    // metadata entry.
    EXPECT_EQ(events.back().params, (EventParams{{L"Channel", L"desktop"},
                                                 {L"Client_AppId", L"SkyloftDesktop4"},
                                                 {L"User GUID", L"user-9"},
                                                 {L"Notification ID", L"custom-1"},
                                                 {L"Notification Type", L"com.quillon.qslc.generic.v1"},
                                                 {L"Notification Sub-Type", L"promo"},
                                                 {L"Tracking_System_Payload", L"last"},
                                                 {L"isPinned", L"true"},
                                                 {L"Badging_Enabled", L"false"},
                                                 {L"Badge_Count", L"2"},
                                                 {L"LobbyPanel_Badged", L"true"},
                                                 {L"SLIcon_Badged", L"false"},
                                                 {L"Notification_OSToast_Pref", L"ON"},
                                                 {L"General_Notification_Pref", L"ON"}}));
    // With the UI reported as not running, LobbyPanel_Badged turns false even though badgeShown is
    // still true. Positions 10 and 11 are the two badge fields in the list above.
    host.setReply(L"K5Container_BL", L"IsUIInstanceRunning", L"false");
    sendNotificationReceiptAnalytics(*notification);
    const EventParams params = analyticsEventsSent(host).back().params;
    EXPECT_EQ(params[10], (std::pair<std::wstring, std::wstring>{L"LobbyPanel_Badged", L"false"}));
    EXPECT_EQ(params[11], (std::pair<std::wstring, std::wstring>{L"SLIcon_Badged", L"false"}));
}

// The service's clock is moved back by 3 times 86,400,000 milliseconds, three days, before the
// envelope is made. An age worked out from the machine's own clock would be wrong by those three
// days.
TEST_F(CustomNotificationTest, TheTimeTextFollowsTheServicesClock) {
    const int64_t local = processor().currentServerTimeMs();
    processor().setServerTimestamp(local - 3 * 86400000LL);
    const auto notification = parsed(L"{\"timeline\":{\"content\":\"c\"}}");
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->getTimeString(), L"30 mins ago")
        << "the service's clock, three days behind, counts";
}

// The avatar stands in for text values of the payload in general, as it is copied into the
// fragment unchanged. A value of an unsuitable kind does not refuse the notification; it becomes
// empty text and the element is still written.
TEST_F(CustomNotificationTest, ScalarsBecomeTextAndOtherValuesEmptyText) {
    struct Case {
        const wchar_t* value;
        const char* text;
    };
    // The values are raw JSON, so the string case brings its own quotes and its escapes are
    // decoded by the JSON parser, giving the two UTF-8 bytes of each accented letter. Fractions
    // get three decimals, so 2.5 becomes 2.500. The last number is the largest unsigned 64-bit
    // value: it does not fit a signed integer, and a double would lose its final digits.
    const Case cases[] = {{L"3", "3"},
                          {L"-7", "-7"},
                          {L"2.5", "2.500"},
                          {L"true", "true"},
                          {L"null", ""},
                          {L"[1,2]", ""},
                          {L"{\"a\":1}", ""},
                          {L"\"\\u00e9t\\u00e9\"", "\xc3\xa9t\xc3\xa9"},
                          {L"18446744073709551615", "18446744073709551615"}};
    for (const Case& c : cases) {
        const auto notification =
            parsed(std::wstring(L"{\"timeline\":{\"content\":\"c\",\"avatar\":") + c.value + L"}}");
        ASSERT_NE(notification, nullptr) << c.value;
        const auto fragment = parseRoot(rendered(*notification));
        EXPECT_EQ(fragment.children[6], (std::pair<std::string, std::string>{"avatarIcon", c.text}))
            << c.value;
    }
}

// A missing key and an empty value differ: without the key the default layout is used, while an
// empty string, or an object that turns into empty text, is kept and rendered as empty. A text
// other than the two known layouts refuses the whole notification, and case counts, so
// SimpleTimeline1 is refused.
TEST_F(CustomNotificationTest, OnlyTheSimpleAndTheCommentLayoutsAreKept) {
    struct Case {
        const wchar_t* viewtype;  // JSON, or nullptr for no key
        bool kept;
        const char* rendered;
    };
    const Case cases[] = {
        {nullptr, true, "simpletimeline1"},
        {L"\"\"", true, ""},
        {L"{}", true, ""},
        {L"\"simpletimeline1\"", true, "simpletimeline1"},
        {L"\"commenttimeline\"", true, "commenttimeline"},
        {L"\"gallerytimeline\"", false, nullptr},
        {L"\"SimpleTimeline1\"", false, nullptr},
    };
    for (const Case& c : cases) {
        // The comment is present in each case, so whether it is rendered depends on the layout
        // alone.
        std::wstring payload =
            L"{\"timeline\":{\"content\":\"c\",\"comment\":\"nice <script>x()</script>one\"";
        if (c.viewtype) payload += std::wstring(L",\"viewtype\":") + c.viewtype;
        const auto notification = parsed(payload + L"}}");
        ASSERT_EQ(notification != nullptr, c.kept) << payload;
        // The refused layouts end here, as there is no object to render; their null pointer was
        // the expected result.
        if (!notification) continue;
        const std::wstring xml = rendered(*notification);
        EXPECT_EQ(parseRoot(xml).children[7], (std::pair<std::string, std::string>{"viewType", c.rendered}));
        const auto comment = parseChild(xml, "payload");
        // The comment layout alone writes a payload element. Its comment has lost the script
        // element together with the code inside it and is wrapped in quotation marks, so the nice
        // and one around the script become one quoted text. For the other layouts the child must
        // be absent, which parsed being false stands for.
        if (std::string(c.rendered) == "commenttimeline")
            EXPECT_EQ(comment.children, (XmlPairs{{"comment", "\"nice one\""}}));
        else
            EXPECT_FALSE(comment.parsed) << payload;
    }
}

// The content hides the word steal in three places: an event attribute, a script element and a
// javascript address. Its absence therefore covers all three at once, and the absence of script
// covers both the element and the address scheme. The harmless b element must survive without its
// attribute, so removing everything would not pass.
TEST_F(CustomNotificationTest, ServerHtmlIsSanitizedBeforeItReachesTheFragment) {
    const auto notification = parsed(
        L"{\"timeline\":{\"content\":\"<b onclick=\\\"steal()\\\">hi</b><script>steal()</script>"
        L"<a href=\\\"javascript:steal()\\\">x</a>\"}}");
    ASSERT_NE(notification, nullptr);
    const std::wstring html = notification->getMsgHTML();
    EXPECT_EQ(html.find(L"script"), std::wstring::npos) << html;
    EXPECT_EQ(html.find(L"steal"), std::wstring::npos) << html;
    EXPECT_NE(html.find(L"<b>hi</b>"), std::wstring::npos) << html;
}

// Two questions are kept apart. The panel lists an entry that has text, and isNew, which governs
// the toast, needs a tray message; a tray title alone is not enough. A payload with neither is
// still parsed successfully.
TEST_F(CustomNotificationTest, WithoutTextOrTrayMessageTheEntryIsKeptButNotListedOrToasted) {
    const auto silent = parsed(L"{\"ostray\":{\"title\":\"t\"}}");
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->isShownInTimeline());
    EXPECT_FALSE(silent->isNew());
    const auto toastOnly = parsed(L"{\"ostray\":{\"message\":\"m\",\"title\":\"t\"}}");
    ASSERT_NE(toastOnly, nullptr);
    EXPECT_FALSE(toastOnly->isShownInTimeline());
    EXPECT_TRUE(toastOnly->isNew());
    EXPECT_EQ(toastOnly->getTrayMessage(), L"m");
    EXPECT_EQ(toastOnly->getTrayTitle(), L"t");
    // The tray message is still there, so isNew also depends on the state: once read, the entry no
    // longer counts as new.
    toastOnly->setState(L"READ");
    EXPECT_FALSE(toastOnly->isNew());
}

// The flag is compared as text after the conversion of scalars, so the JSON value true and the
// string true are equal. The number 1 becomes the text 1 and the string True differs in case, so
// both leave the flag off.
TEST_F(CustomNotificationTest, OnlyTheTextTrueSetsAFlag) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"true", true}, {L"\"true\"", true}, {L"\"True\"", false}, {L"1", false}, {L"false", false}};
    for (const auto& [value, set] : cases) {
        const auto notification = parsed(
            std::wstring(L"{\"ostray\":{\"message\":\"m\",\"showWhenMachineActive\":") + value + L"}}");
        ASSERT_NE(notification, nullptr);
        EXPECT_EQ(notification->getShowWhenMachineActive(), set) << value;
    }
}

// The payload's value p is used when the envelope has no metadata for it; with the entry present,
// m replaces it. Neither payload has a timeline or a tray part, which does not stop the parse.
TEST_F(CustomNotificationTest, TheEnvelopesTrackingPayloadWinsOverThePayloads) {
    const auto fromPayload = parsed(L"{\"tracking-system-payload\":\"p\"}");
    ASSERT_NE(fromPayload, nullptr);
    EXPECT_EQ(fromPayload->getTrackingSystemPayload(), L"p");
    const auto fromEnvelope = parsed(
        L"{\"tracking-system-payload\":\"p\"}",
        L"<metaData>&lt;metadata&gt;&lt;entry key-name=\"tracking-system-payload\" key-value=\"m\"/&gt;"
        L"&lt;/metadata&gt;</metaData>");
    ASSERT_NE(fromEnvelope, nullptr);
    EXPECT_EQ(fromEnvelope->getTrackingSystemPayload(), L"m");
}

// One object is used for both bad envelopes, so the empty id at the end shows that neither left
// anything behind, although both carry a readable id. The two log texts differ in what they quote:
// the whole envelope when the payload is missing, and just the payload when it is not valid JSON.
TEST_F(CustomNotificationTest, APayloadThatIsMissingOrNotJsonRefusesTheNotification) {
    auto notification = std::make_shared<CustomNotification>();
    const std::wstring withoutPayload =
        L"<notification><notification-id>c</notification-id><type>com.quillon.qslc.generic.v1</type>"
        L"<sub-type>s</sub-type><timestamp>1</timestamp></notification>";
    EXPECT_FALSE(notification->parseNotification(*NotificationEnvelope::fromText(withoutPayload)));
    EXPECT_TRUE(logged(L"failed to get payload from notification.. " + withoutPayload));
    EXPECT_FALSE(
        notification->parseNotification(*NotificationEnvelope::fromText(envelope(L"{\"timeline\":"))));
    EXPECT_TRUE(logged(L"failed to parse Json payload Custom Notification.. {\"timeline\":"));
    EXPECT_EQ(notification->getId(), L"") << "a refused envelope changes nothing";
    // The 100,000 brackets are balanced, so the text is well-formed JSON and its depth is the
    // reason for the refusal. A recursive parser without a limit could exhaust the stack here.
    EXPECT_EQ(parsed(std::wstring(100000, L'[') + std::wstring(100000, L']')), nullptr)
        << "the depth is bounded";
}

// The item index selects the target: 10 is the avatar's address, 5 the comment's, and a longer
// text is the Base64 form of a link in the content. Unlike the installed and updated
// notifications, the result here says whether something was opened, so a refused link gives false
// even though its click is counted.
TEST_F(CustomNotificationTest, PanelClicksOpenTheirLinksAndPostTwoEvents) {
    const auto notification = parsed(
        L"{\"timeline\":{\"content\":\"c\",\"avatarURL\":\"http://allowed.example/me\","
        L"\"commentURL\":\"https://allowed.example/comment\",\"SSO\":\"true\"}}");
    ASSERT_NE(notification, nullptr);
    struct Case {
        const wchar_t* itemIndex;
        bool opened;
        std::vector<std::wstring> sent;
        std::vector<std::wstring> events;
    };
    const std::vector<std::wstring> clickEvents{L"QSLC_LOBBY_FEED_READ", L"QSLC_NOTIFICATION_ACTION"};
    // An index of 0 or an empty one has no address and posts nothing. The avatar's address is
    // delivered with http and must leave as https, with a code as its response type and without
    // events. The comment and the content link ask for a token and post both events. For the
    // refused link and the undecodable text the events stay but no message is sent, so the events
    // do not depend on the launch.
    const Case cases[] = {
        {L"0", false, {}, {}},
        {L"", false, {}, {}},
        {L"10",
         true,
         {L"K5Container_BL OpenQIDJumpURL <JumpUrlData><clientId>PortfolyWebSusi1</clientId><redirectURI>"
          L"https://allowed.example/me</redirectURI><scope>openid,QuillonID,gnav</scope><responseType>code"
          L"</responseType><proxyUserName/><proxyPassword/><errorHandlingEnabled/></JumpUrlData>"},
         {}},
        {L"5", true, {jumpRequest(L"https://allowed.example/comment", L"token")}, clickEvents},
        {kAllowedLink, true, {jumpRequest(L"https://allowed.example/page", L"token")}, clickEvents},
        // Single sign-on or not, an address off the list is never opened.
        {kRefusedLink, false, {}, clickEvents},
        // Characters outside the alphabet are skipped: nothing is left to open, and the click still counts.
        {L"!!!!", false, {}, clickEvents},
    };
    for (const Case& c : cases) {
        mark();
        EXPECT_EQ(notification->takeActionOnItem(std::wstring(L"<actionMessage><itemIndex>") + c.itemIndex +
                                                 L"</itemIndex></actionMessage>"),
                  c.opened)
            << c.itemIndex;
        EXPECT_EQ(actionMessages(), c.sent) << c.itemIndex;
        EXPECT_EQ(eventCodesSinceMark(), c.events) << c.itemIndex;
    }
    // The two failures are told apart in the log: without an itemIndex the address cannot be
    // parsed, while index 0 is understood but yields an empty address.
    EXPECT_FALSE(notification->takeActionOnItem(L"<actionMessage/>"));
    EXPECT_TRUE(logged(L"CustomNotification : Failed To Parse URL"));
    EXPECT_FALSE(notification->takeActionOnItem(L"<actionMessage><itemIndex>0</itemIndex></actionMessage>"));
    EXPECT_TRUE(logged(L"CustomNotification : URL is empty"));
}

// SSO is given as True, which fails the exact comparison with true, so links take the way without
// single sign-on: they go to the browser, not to the container. The list of allowed addresses
// still applies and is tried first with a refused link, which must return false and be logged.
TEST_F(CustomNotificationTest, APanelLinkWithoutSingleSignOnGoesToTheBrowserWhenAllowed) {
    const auto notification = parsed(L"{\"timeline\":{\"content\":\"c\",\"SSO\":\"True\"}}");
    ASSERT_NE(notification, nullptr);
    EXPECT_FALSE(notification->takeActionOnItem(std::wstring(L"<actionMessage><itemIndex>") + kRefusedLink +
                                                L"</itemIndex></actionMessage>"));
    EXPECT_TRUE(
        logged(L"GenericNotification URL launch : URL not whitelisted. Cancelling url launch : "
               L"https://evil.example/x",
               40));
    EXPECT_TRUE(notification->takeActionOnItem(std::wstring(L"<actionMessage><itemIndex>") + kAllowedLink +
                                               L"</itemIndex></actionMessage>"));
    // The browser gets the decoded address with the two mv parameters appended; no jump request
    // may go out alongside it.
    EXPECT_EQ(openedInBrowser(), "https://allowed.example/page?mv=product&mv2=qslc\n");
    EXPECT_TRUE(actionMessages().empty());
}

// A toast click returns true and posts the view and action events whatever its action leads to,
// even when nothing is opened. What it does is chosen by clickAction: no action shows the lobby
// panel, panelSwitch opens the named tab, openURL opens webURL, and an unknown action sends
// nothing.
TEST_F(CustomNotificationTest, TrayClicksActAsThePayloadSaysAndAlwaysPostTheirEvents) {
    struct Case {
        const wchar_t* onClick;
        std::vector<std::wstring> sent;
        const wchar_t* popupRestriction;
    };
    // Panel names are matched by case, so Apps switches and apps does not. SSO is the JSON value
    // true here, which counts as the text true, and the request asks for a code where the panel's
    // links ask for a token. RestrictPopup follows from openURL alone: it is set for a refused
    // address and for a missing one as well.
    const Case cases[] = {
        {L"{}", {L"LobbyPanel_UI SwitchToLobbyPanel <htmlData/>"}, L""},
        {L"{\"clickAction\":\"panelSwitch\",\"panelName\":\"Apps\"}",
         {L"LobbyPanel_UI SwitchTabOnClick <htmlData><panelId>AppsPanel_UI</panelId></htmlData>"},
         L""},
        {L"{\"clickAction\":\"panelSwitch\",\"panelName\":\"apps\"}", {}, L""},
        {L"{\"clickAction\":\"openURL\",\"webURL\":\"https://allowed.example/t\",\"SSO\":true}",
         {jumpRequest(L"https://allowed.example/t", L"code")},
         L"RestrictPopup"},
        {L"{\"clickAction\":\"openURL\",\"webURL\":\"https://evil.example/t\",\"SSO\":true}",
         {},
         L"RestrictPopup"},
        {L"{\"clickAction\":\"openURL\"}", {}, L"RestrictPopup"},
        {L"{\"clickAction\":\"somethingElse\"}", {}, L""},
    };
    for (const Case& c : cases) {
        const auto notification = parsed(
            std::wstring(
                L"{\"timeline\":{\"content\":\"c\"},\"ostray\":{\"message\":\"m\",\"onOSTrayClick\":") +
            c.onClick + L"}}");
        ASSERT_NE(notification, nullptr) << c.onClick;
        // Checked before the click, so the restriction must be known from parsing alone.
        EXPECT_EQ(notification->getPopupRestriction(), c.popupRestriction) << c.onClick;
        mark();
        EXPECT_TRUE(notification->takeActionOnOSTrayItem(L"<ignored/>"));
        EXPECT_EQ(actionMessages(), c.sent) << c.onClick;
        EXPECT_EQ(eventCodesSinceMark(),
                  (std::vector<std::wstring>{L"QSLC_NOTIFICATION_VIEW", L"QSLC_NOTIFICATION_ACTION"}))
            << c.onClick << " posts no quick-start event";
    }
}

// The result is true in all three cases, so it cannot tell them apart: the refused address and the
// missing one are seen in the log, the allowed one in the browser's record. None of the payloads
// has an SSO key, which means the browser and not the container is used, with the same two
// parameters appended as for a panel link.
TEST_F(CustomNotificationTest, TrayLinksOffTheListOrEmptyAreReported) {
    const auto refused = parsed(
        L"{\"ostray\":{\"message\":\"m\",\"onOSTrayClick\":{\"clickAction\":\"openURL\",\"webURL\":\"https://"
        L"evil.example/t\"}}}");
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->takeActionOnOSTrayItem(L""));
    EXPECT_TRUE(
        logged(L"GenericNotification URL launch : URL not whitelisted. Cancelling url launch : "
               L"https://evil.example/t",
               40));
    const auto empty =
        parsed(L"{\"ostray\":{\"message\":\"m\",\"onOSTrayClick\":{\"clickAction\":\"openURL\"}}}");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->takeActionOnOSTrayItem(L""));
    EXPECT_TRUE(logged(L"CustomNotification : URL to open afer clicking OS notification is empty"));
    const auto browser = parsed(
        L"{\"ostray\":{\"message\":\"m\",\"onOSTrayClick\":{\"clickAction\":\"openURL\",\"webURL\":\"https://"
        L"allowed.example/b\"}}}");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->takeActionOnOSTrayItem(L""));
    EXPECT_EQ(openedInBrowser(), "https://allowed.example/b?mv=product&mv2=qslc\n");
}

// With the UI gone there is nothing to switch, so the panel is remembered as a number: Portfoly
// gives 8. The flag for a switch made by a notification stays false, as no switch has taken place
// yet.
TEST_F(CustomNotificationTest, APanelSwitchAfterTheUIQuitIsRecordedForItsReturn) {
    const auto notification = parsed(
        L"{\"ostray\":{\"message\":\"m\",\"onOSTrayClick\":{\"clickAction\":\"panelSwitch\",\"panelName\":"
        L"\"Portfoly\"}}}");
    ASSERT_NE(notification, nullptr);
    processor().uiQuit = true;
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
    EXPECT_EQ(GlobalContext::getInstance().tabSwitchCode, 8);
    EXPECT_FALSE(GlobalContext::getInstance().tabSwitchedByNotification);
}

// The event is posted directly, without a click, so the source passed in can be followed to
// Notification_Action_Source. The list is compared in order and in full: a tracking payload that
// was not delivered is still sent, as empty text. Content, tray message and action come from the
// payload, the duration of 15 from GlobalContext.
TEST_F(CustomNotificationTest, TheClickEventCarriesItsParametersInOrder) {
    GlobalContext::getInstance().activityDuration.set(L"15");
    const auto notification = parsed(
        L"{\"timeline\":{\"content\":\"c\"},\"ostray\":{\"message\":\"m\",\"showWhenMachineActive\":true,"
        L"\"onOSTrayClick\":{\"clickAction\":\"panelSwitch\",\"panelName\":\"Fonts\"}}}");
    ASSERT_NE(notification, nullptr);
    notification->sendNotificationActionAnalytics(L"OS_TOAST");
    EXPECT_EQ(analyticsEventsSent(host).back().params,
              (EventParams{{L"Channel", L"desktop"},
                           {L"Client_AppId", L"SkyloftDesktop4"},
                           {L"User GUID", L"user-9"},
                           {L"Notification ID", L"custom-1"},
                           {L"Notification Type", L"com.quillon.qslc.generic.v1"},
                           {L"Notification Sub-Type", L"promo"},
                           {L"Tracking_System_Payload", L""},
                           {L"Badging_Enabled", L"false"},
                           {L"Badge_Count", L"2"},
                           {L"Notification_Action_PVALUE", L"click"},
                           {L"Notification_Action_Source", L"OS_TOAST"},
                           {L"timelineContent", L"c"},
                           {L"ostrayMessage", L"m"},
                           {L"osTrayAction", L"panelSwitch"},
                           {L"activityDurationValue", L"15"}}));
}

}  // namespace
