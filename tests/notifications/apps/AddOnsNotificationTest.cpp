// The add-on status notification on the test program's processor with the emulator as the container: the
// texts of every status and error type, the rules of its payload, and what its clicks send.

#include <gtest/gtest.h>

#include "notifications/apps/AddOnsNotificationStatus.h"
#include "notifications/apps/FamilyTestFixture.h"
#include "support/XmlFields.h"
#include "utils/XMLParser.h"

namespace {

using testing_support::EventParams;
using testing_support::kHostileName;
using testing_support::kRefusedPages;
using testing_support::Lines;

// An add-on payload with the name (escaped by the DOM) and the extra elements of "add-on" and "state".
std::wstring addOnPayload(const std::wstring& name, const std::wstring& addOnExtra,
                          const std::wstring& stateExtra) {
    // Builds the name through the DOM so that its markup characters are escaped: "A&B" becomes
    // "A&amp;B". The two extra strings are pasted in as raw XML and must already be well formed.
    XMLParser parser;
    XMLElement root;
    EXPECT_TRUE(parser.initWithXMLString(L"<add-on/>") && parser.getRootNode(root));
    (void)parser.addChildToNode(L"name", name, root);
    std::wstring xml;
    EXPECT_TRUE(parser.getXMLString(xml));
    // Cuts off the closing tag of the root, appends the extra elements and the state, and closes
    // the root again. The name child added above ensures that there is a separate closing tag to
    // find, as an empty root could be written as a single <add-on/>.
    return xml.substr(0, xml.rfind(L"</add-on>")) + addOnExtra + L"<state>" + stateExtra +
           L"</state></add-on>";
}

// An empty type still produces an errorType element, which is a different case from leaving the
// element out. The details become siblings of errorType inside errorInfo and are not escaped.
std::wstring errorState(const std::wstring& type, const std::wstring& details = L"") {
    return L"<status>error</status><errorInfo><errorType>" + type + L"</errorType>" + details +
           L"</errorInfo>";
}

class AddOnsNotificationTest : public testing_support::FamilyTestFixture {
  protected:
    // Also used for the expected log lines, since a refusal logs its reason followed by the
    // envelope text.
    [[nodiscard]] std::wstring addOnEnvelope(const std::wstring& payload) const {
        return envelope(L"ADDON_NOTIFICATIONS", L"ADDON_STATUS", payload);
    }
    // Gives null when the notification refuses the payload, so callers check the result before
    // using it.
    [[nodiscard]] std::shared_ptr<AddOnsNotificationStatus> addOn(const std::wstring& payload) const {
        return parsed<AddOnsNotificationStatus>(addOnEnvelope(payload));
    }
};

// Longer than both limits the toasts apply: 60 characters in the installed text and 20 in the
// AppRequired text.
const std::wstring kEightyCharacters(80, L'x');

// Without an addOnURL the name is bold; with one it becomes a link whose id, 0, is the item index
// a click sends back. The hostile name has to be escaped in msgHTML but plain in the toast, and
// its "{1}" must come through as text instead of being filled in as a placeholder. The
// 80-character name stays whole in msgHTML, while the toast keeps the first 60 characters and adds
// "...".
TEST_F(AddOnsNotificationTest, SuccessesAreListedWithTheirSentenceAndToast) {
    struct Case {
        std::wstring name;
        std::wstring addOnExtra;
        std::wstring status;
        std::wstring msgHTML;
        std::wstring trayText;
    };
    const std::wstring page = L"<addOnURL>https://allowed.example/addon</addOnURL>";
    const Case cases[] = {
        {L"Grid", L"", L"installed", L"You installed the Add-on <strong>Grid</strong>",
         L"The Add-on Grid was installed"},
        {L"Grid", page, L"updated", L"You updated the Add-on <a id=\"0\">Grid</a>",
         L"The Add-on Grid was updated"},
        {L"Grid", page, L"removed", L"You removed the Add-on <a id=\"0\">Grid</a>",
         L"The Add-on Grid was removed"},
        {kHostileName, L"", L"installed",
         L"You installed the Add-on <strong>A&amp;B &lt;i&gt;x&lt;/i&gt; &quot;q&quot; &apos;a&apos; "
         L"{1}</strong>",
         L"The Add-on A&B <i>x</i> \"q\" 'a' {1} was installed"},
        {kEightyCharacters, L"", L"installed",
         L"You installed the Add-on <strong>" + kEightyCharacters + L"</strong>",
         L"The Add-on " + std::wstring(60, L'x') + L"... was installed"},
    };
    for (const Case& c : cases) {
        const auto notification =
            addOn(addOnPayload(c.name, c.addOnExtra, L"<status>" + c.status + L"</status>"));
        ASSERT_NE(notification, nullptr) << c.status;
        EXPECT_EQ(testing_support::textOf(rendered(*notification), L"/Notification/msgHTML"), c.msgHTML);
        EXPECT_EQ(notification->getTrayTitle(), L"Skyloft");
        EXPECT_EQ(notification->getTrayMessage(), c.trayText);
        EXPECT_TRUE(notification->isShownInTimeline());
        EXPECT_EQ(notification->getPopupRestriction(), L"");
    }
}

TEST_F(AddOnsNotificationTest, ErrorsAreToastsOnlyWithTheTextOfTheirType) {
    struct Case {
        std::wstring type;
        std::wstring details;
        std::wstring name;
        std::wstring trayText;
    };
    // AppRequired shortens the name to 20 characters plus "...", whereas InstallFailed shows all
    // 80. "Pixa {0}" and "Grid {1}" check that inserted values are not searched for placeholders
    // again; otherwise one name could end up inside the other.
    const Case cases[] = {
        {L"AppRequired", L"<errorCode>E7</errorCode>", kEightyCharacters,
         std::wstring(20, L'x') +
             L"... could not be installed as it requires a compatible SL app. (error E7)"},
        {L"AppConflicting", L"<conflictingAppName>Pixa {0}</conflictingAppName>", L"Grid {1}",
         L"Please close Pixa {0} to install Grid {1}"},
        {L"InstallFailed", L"<errorCode>E9</errorCode>", kEightyCharacters,
         L"Unable to install the Add-on " + kEightyCharacters + L" (error E9)"},
        {L"RemoveFailed", L"", L"Grid", L"Uninstalling the Add-on Grid failed, please try again."},
        {L"Retry1", L"", L"Grid", L"Downloading Grid has failed, retrying..."},
        {L"Retry2", L"", L"Grid", L"Downloading Grid has failed, retrying again..."},
        {L"Retry3", L"", L"Grid", L"Downloading Grid has failed, please install again"},
        {L"RemoveFailedAppConflicting", L"<conflictingAppName>Pixa</conflictingAppName>", L"Grid",
         L"Uninstalling Grid failed. Please try again after closing Pixa"},
    };
    for (const Case& c : cases) {
        const auto notification = addOn(addOnPayload(c.name, L"", errorState(c.type, c.details)));
        ASSERT_NE(notification, nullptr) << c.type;
        EXPECT_EQ(notification->getTrayMessage(), c.trayText) << c.type;
        EXPECT_EQ(notification->getTrayTitle(), L"Skyloft");
        // An error has no timeline entry, so its msgHTML is empty and the toast is the only place
        // its text appears.
        EXPECT_FALSE(notification->isShownInTimeline()) << c.type;
        EXPECT_EQ(notification->getPopupRestriction(), L"RestrictPopup");
        EXPECT_EQ(notification->getMsgHTML(), L"");
    }
}

TEST_F(AddOnsNotificationTest, WhatAStatusOrErrorTypeRequiresRefusesTheNotificationWhenMissing) {
    struct Case {
        std::wstring addOnExtra;
        std::wstring state;
        std::wstring logLine;  // followed by the envelope; empty: a line of its own below
    };
    // A missing element and an empty one log different reasons, so the rows cover both:
    // InstallFailed comes without an errorCode, AppRequired with an empty one. The last two rows
    // have an unknown error type and an unknown status; their log texts are looked up after the
    // loop.
    const Case cases[] = {
        {L"", L"", L"No add-on status found in notification.. "},
        {L"", L"<status/>", L"Add-On status should not be empty.. "},
        {L"", L"<status>error</status>", L"No errorType found in notification.. "},
        {L"", errorState(L""), L"Add-On errorType should not be empty.. "},
        {L"", errorState(L"AppConflicting"), L"No conflicting app name found in notification.. "},
        {L"", errorState(L"RemoveFailedAppConflicting", L"<conflictingAppName/>"),
         L"Conflicting app name should not be empty.. "},
        {L"", errorState(L"InstallFailed"), L"No error code in notification.. "},
        {L"", errorState(L"AppRequired", L"<errorCode/>"), L"errorCode should not be empty.. "},
        {L"", errorState(L"Retry4"), L""},
        {L"", L"<status>pending</status>", L""},
    };
    for (const Case& c : cases) {
        // Kept in a variable because the expected log line ends with this exact text. As the state
        // differs from row to row, a line logged for an earlier row cannot satisfy a later one.
        const std::wstring text = addOnEnvelope(addOnPayload(L"Grid", c.addOnExtra, c.state));
        EXPECT_EQ(parsed<AddOnsNotificationStatus>(text), nullptr) << c.state;
        if (!c.logLine.empty()) {
            EXPECT_TRUE(logged(c.logLine + text)) << c.logLine;
        }
    }
    EXPECT_TRUE(logged(L"Undefined Add-On Errortype"));
    EXPECT_TRUE(logged(L"Undefined Add-On Status"));
    const std::wstring unnamed =
        addOnEnvelope(L"<add-on><name/><state><status>installed</status></state></add-on>");
    EXPECT_EQ(parsed<AddOnsNotificationStatus>(unnamed), nullptr);
    EXPECT_TRUE(logged(L"Add-On name should not be empty..." + unnamed));
    // Written out by hand because addOnPayload() always adds a name element. A name that is absent
    // logs a different reason from the empty one above.
    const std::wstring nameless =
        addOnEnvelope(L"<add-on><state><status>installed</status></state></add-on>");
    EXPECT_EQ(parsed<AddOnsNotificationStatus>(nameless), nullptr);
    EXPECT_TRUE(logged(L"failed to get add-on name from notification.. " + nameless));
    EXPECT_NE(addOn(addOnPayload(L"Grid", L"", errorState(L"Retry1"))), nullptr)
        << "needs neither code nor app";
}

TEST_F(AddOnsNotificationTest, ARefusedDeliveryLeavesTheNotificationAsItWas) {
    const auto notification = addOn(addOnPayload(L"Grid", L"", L"<status>installed</status>"));
    ASSERT_NE(notification, nullptr);
    const std::wstring before = rendered(*notification);
    // One state fails on the status, the other on the error type. Both deliveries carry the name
    // "Other", so if the notification took over the name before refusing, the rendering compared
    // below would change.
    for (const std::wstring& state : {std::wstring(L"<status>pending</status>"), errorState(L"Retry9")}) {
        const auto refused =
            NotificationEnvelope::fromText(addOnEnvelope(addOnPayload(L"Other", L"", state)));
        EXPECT_FALSE(notification->parseNotification(*refused)) << state;
        EXPECT_EQ(rendered(*notification), before) << state;
        EXPECT_TRUE(notification->isShownInTimeline());
    }
    // The counterpart: an accepted delivery does change the same object, here from a listed
    // success to an error that is a toast only.
    const auto error =
        NotificationEnvelope::fromText(addOnEnvelope(addOnPayload(L"Grid", L"", errorState(L"Retry1"))));
    EXPECT_TRUE(notification->parseNotification(*error));
    EXPECT_FALSE(notification->isShownInTimeline()) << "a delivery taken in place changes the listing";
}

TEST_F(AddOnsNotificationTest, TheNameOpensTheAddOnsPageAndPostsTheRawNameAndVersion) {
    // The version is written as XML, so "1 &amp; 2" has to be reported as "1 & 2".
    const auto notification = addOn(addOnPayload(
        kHostileName, L"<version>1 &amp; 2</version><addOnURL>https://allowed.example/addon</addOnURL>",
        L"<status>installed</status>"));
    ASSERT_NE(notification, nullptr);
    EXPECT_TRUE(notification->takeActionOnItem(itemClick(L"0")));
    EXPECT_EQ(actionMessages(), (Lines{jumpRequest(L"https://allowed.example/addon", L"code")}));
    const auto events = eventsSinceMark();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, L"QSLC_LOBBY_FEED_READ");
    // Product_ID carries the name as delivered, not the HTML-escaped form shown in msgHTML. The
    // parameters are compared together with their order.
    EXPECT_EQ(events[0].params, (EventParams{{L"QSLC_NotificationType", L"TimeLineEntry"},
                                             {L"QSLC_newsFeed_type", L"AddOnsNotificationStatus"},
                                             {L"Product_ID", kHostileName},
                                             {L"Product_Version", L"1 & 2"}}));
    // Moves the starting point of the two readers, so that the checks below see only what the next
    // click sends.
    mark();
    // The name is item 0 and there is no item 1. Such a click still answers true but sends
    // nothing, while a message that names no item answers false.
    EXPECT_TRUE(notification->takeActionOnItem(itemClick(L"1")));
    EXPECT_TRUE(actionMessages().empty());
    EXPECT_TRUE(eventsSinceMark().empty());
    EXPECT_FALSE(notification->takeActionOnItem(L"<actionMessage/>"));
}

TEST_F(AddOnsNotificationTest, ASuccessToastShowsTheLobbyTab) {
    const auto notification = addOn(addOnPayload(L"Grid", L"", L"<status>updated</status>"));
    ASSERT_NE(notification, nullptr);
    // The toast leads to the lobby tab and, unlike a click on the name, reports no event.
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
    EXPECT_EQ(actionMessages(), (Lines{tabSwitch(L"LobbyPanel_UI")}));
    EXPECT_TRUE(eventsSinceMark().empty());
    // With uiQuit set the click still answers true, and the wanted tab is left in the global
    // context as code 1.
    processor().uiQuit = true;
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
    EXPECT_EQ(GlobalContext::getInstance().tabSwitchCode, 1);
}

TEST_F(AddOnsNotificationTest, AnErrorToastOpensItsPageOrAnswersFalse) {
    struct Case {
        std::wstring addOnExtra;
        std::wstring state;
        bool result;
        Lines sent;
        // What the browser record must hold, newline included; when empty, the loop does not look
        // at the record.
        std::string browser;
    };
    const std::wstring addOnPage = L"<addOnURL>https://allowed.example/addon</addOnURL>";
    const std::wstring errorPage = L"<errorURL>https://allowed.example/error</errorURL>";
    // InstallFailed opens the errorURL in the browser with the two mv parameters appended. Retry3
    // ignores the errorURL and jumps to the addOnURL, so without an addOnURL it answers false.
    // AppRequired with only an addOnURL, and RemoveFailed with both pages, answer false and send
    // nothing. A page that is not allowed still answers true although nothing opens. That case has
    // to stay last, because the check after the loop reads the record it leaves behind.
    const Case cases[] = {
        {L"",
         errorState(L"InstallFailed", L"<errorCode>1</errorCode>" + errorPage),
         true,
         {},
         "https://allowed.example/error?mv=product&mv2=qslc\n"},
        {addOnPage, errorState(L"AppRequired", L"<errorCode>1</errorCode>"), false, {}, ""},
        {addOnPage,
         errorState(L"Retry3", errorPage),
         true,
         {jumpRequest(L"https://allowed.example/addon", L"code")},
         ""},
        {L"", errorState(L"Retry3", errorPage), false, {}, ""},
        {addOnPage, errorState(L"RemoveFailed", errorPage), false, {}, ""},
        {L"",
         errorState(L"InstallFailed", L"<errorCode>1</errorCode><errorURL>file:///etc/passwd</errorURL>"),
         true,
         {},
         ""},
    };
    for (const Case& c : cases) {
        // Removes what an earlier case opened, so the record can only come from this case's click.
        // Removing a file that does not exist is not an error.
        std::filesystem::remove(record);
        const auto notification = addOn(addOnPayload(L"Grid", c.addOnExtra, c.state));
        ASSERT_NE(notification, nullptr) << c.state;
        // Set after parsing, so only the messages and events of the click count.
        mark();
        EXPECT_EQ(notification->takeActionOnOSTrayItem(L""), c.result) << c.state;
        EXPECT_EQ(actionMessages(), c.sent) << c.state;
        EXPECT_TRUE(eventsSinceMark().empty());
        if (!c.browser.empty()) {
            EXPECT_EQ(openedInBrowser(), c.browser) << c.state;
        }
    }
    EXPECT_TRUE(logged(L"URL not whitelisted. Cancelling url launch : file:///etc/passwd", 40));
    EXPECT_FALSE(std::filesystem::exists(record)) << "the refused error page never reached the browser";
}

// The click is still handled and still reported as read; only the jump to the page is left out.
// The answer and the event alone therefore do not show that a page was opened.
TEST_F(AddOnsNotificationTest, RefusedPagesOpenNothingFromTheName) {
    for (const wchar_t* page : kRefusedPages) {
        const auto notification = addOn(addOnPayload(
            L"Grid", std::wstring(L"<addOnURL>") + page + L"</addOnURL>", L"<status>installed</status>"));
        ASSERT_NE(notification, nullptr) << page;
        mark();
        EXPECT_TRUE(notification->takeActionOnItem(itemClick(L"0")));
        EXPECT_TRUE(actionMessages().empty()) << page;
        EXPECT_EQ(eventCodesSinceMark(), (Lines{L"QSLC_LOBBY_FEED_READ"})) << page;
    }
}

}  // namespace
