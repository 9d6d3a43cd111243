// Tray grouping, the receipt, view and unpin events, and the tray-click broadcast, with the container
// emulator answering the panel's questions.

#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationAnalytics.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationEnvelope.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"

namespace {

using testing_support::analyticsEventsSent;
using testing_support::EventParams;
using testing_support::parseRoot;
using testing_support::XmlPairs;

// Answers the two questions that the grouping depends on with fixed values, so a test can combine
// any key with either answer without a real family.
class GroupableNotification : public NotificationBase {
  public:
    GroupableNotification(bool groupable, std::wstring key) : groupable_(groupable), key_(std::move(key)) {}
    bool isGroupableRequest() const override { return groupable_; }
    std::wstring getGroupKey() const override { return key_; }

  private:
    bool groupable_;
    std::wstring key_;
};

class NotificationAnalyticsTest : public testing_support::EngineFixture {
  protected:
    // Sets the shared values that the view event reports as User GUID, Badging_Enabled and
    // Badge_Count. Each test sets them again, because the context is one instance for the whole
    // process.
    void SetUp() override {
        EngineFixture::SetUp();
        GlobalContext& context = GlobalContext::getInstance();
        context.userId.set(L"user-9");
        context.lobbyPanelBadging = true;
        context.lastBadgeCount = 4;
    }

    // A notification as an envelope makes it: id, type, sub-type, origin, payload, tracking payload, pin.
    void parse(NotificationBase& notification, const std::wstring& type,
               const std::wstring& payload = L"{}") {
        // The payload is inserted as it stands, so a caller must pass text that is valid inside an
        // XML element. The metadata is a second XML document in escaped form, which has to be
        // parsed on its own before track-1 can be read from its entry.
        const std::wstring text =
            L"<notification><notification-id>id-1</notification-id><type>" + type +
            L"</type><sub-type>promo</sub-type><timestamp>1</timestamp><origin>SERVER</origin><isPinned>true"
            L"</isPinned><payload>" +
            payload +
            L"</payload><metaData>&lt;metadata&gt;&lt;entry key-name=\"tracking-system-payload\" "
            L"key-value=\"track-1\"/&gt;&lt;/metadata&gt;</metaData></notification>";
        // fromText gives a null pointer for a text it cannot use, so the pointer is tested before
        // the notification reads from it.
        const auto envelope = NotificationEnvelope::fromText(text);
        ASSERT_TRUE(envelope && notification.parseNotification(*envelope));
    }

    // Returns the parameters of the newest event and checks its code on the way. The empty case
    // reports a failure and returns an empty list, since a fatal assertion cannot be used in a
    // function that returns a value and back() needs an element.
    [[nodiscard]] EventParams lastEventParams(const std::wstring& code) const {
        const auto events = analyticsEventsSent(host);
        EXPECT_FALSE(events.empty());
        if (events.empty()) return {};
        EXPECT_EQ(events.back().code, code);
        return events.back().params;
    }
};

// Grouping needs both a groupable notification and a key with a row of texts. With only one of the
// two, as in the third and fourth cases, the answer is false and the title and message template
// stay empty.
TEST_F(NotificationAnalyticsTest, GroupsOnlyGroupableNotificationsWithARow) {
    struct Case {
        bool groupable;
        const wchar_t* key;
        bool grouped;
        const wchar_t* title;
        const wchar_t* messageTemplate;
    };
    // The message template keeps its {0}, which is not filled here.
    const Case cases[] = {
        {true, L"PortfolyInvites", true, L"New Invitations on Portfoly", L"You have {0} new invitations"},
        {true, L"YonderInvites", true, L"Team project invitations",
         L"You have {0} new team project invitations"},
        {false, L"PortfolyInvites", false, L"", L""},
        {true, L"GLYPH_LINK", false, L"", L""},
        // No row: toasted alone rather than grouped under empty texts.
        {true, L"notification.asset.comment", false, L"", L""},
    };
    for (const Case& c : cases) {
        GroupableNotification notification(c.groupable, c.key);
        // Declared inside the loop so that every case starts with empty outputs. Otherwise texts
        // left over from a grouped case could hide a missing reset.
        std::wstring messageTemplate, title, key;
        EXPECT_EQ(getTrayGroupingInfo(&notification, messageTemplate, title, key), c.grouped) << c.key;
        // The key is handed out even when the notification is not grouped.
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(messageTemplate, c.messageTemplate);
    }
    std::wstring messageTemplate, title, key;
    // A null notification is answered with false and not dereferenced.
    EXPECT_FALSE(getTrayGroupingInfo(nullptr, messageTemplate, title, key));
}

// (The order of all the receipt's parameters is shown with the custom notification, whose receipts these
// are.)
TEST_F(NotificationAnalyticsTest, TheReceiptReportsTheToastAndGeneralPreferences) {
    // The first three fields are the input, type and two preferences; the last two are the texts
    // expected in the receipt.
    struct Case {
        const wchar_t* type;
        const wchar_t* trayPreference;
        const wchar_t* generalPreference;
        const wchar_t* toastPref;
        const wchar_t* generalPref;
    };
    // The toast preference stored for one family applies to that type alone: the generic type
    // reports ON although the stored value is 0. The general preference is compared exactly, so
    // TRUE in capitals is reported as OFF.
    const Case cases[] = {
        {L"com.quillon.portfoly.v1", L"1", L"true", L"ON", L"ON"},
        {L"com.quillon.portfoly.v1", L"0", L"false", L"OFF", L"OFF"},
        {L"com.quillon.qslc.generic.v1", L"0", L"TRUE", L"ON", L"OFF"},
    };
    for (const Case& c : cases) {
        // Both preferences are written anew for each case, because the host keeps them between the
        // rounds of the loop.
        host.setPreference(L"com.quillon.qsl.notifications", L"portfoly.general.showTrayNotifications",
                           c.trayPreference);
        host.setPreference(L"com.quillon.qsl", L"showNotifications", c.generalPreference);
        NotificationBase notification;
        parse(notification, c.type);
        sendNotificationReceiptAnalytics(notification);
        const EventParams params = lastEventParams(L"QSLC_NOTIFICATION_RECEIPT");
        // Fatal, as the two preferences are read by index: they are the last of the 14 parameters,
        // at 12 and 13.
        ASSERT_EQ(params.size(), 14u);
        EXPECT_EQ(params[12],
                  (std::pair<std::wstring, std::wstring>{L"Notification_OSToast_Pref", c.toastPref}));
        EXPECT_EQ(params[13],
                  (std::pair<std::wstring, std::wstring>{L"General_Notification_Pref", c.generalPref}));
    }
}

// Compares the complete lists, so a parameter that is added, dropped, renamed or moved fails the
// test. The caller's second argument ends up as the last parameter: the view source in one event,
// the trigger in the other.
TEST_F(NotificationAnalyticsTest, ViewAndUnpinEventsCarryTheirSourceAndTrigger) {
    NotificationBase notification;
    parse(notification, L"com.quillon.portfoly.v1");
    sendNotificationViewAnalytics(notification, L"OS_TOAST");
    EXPECT_EQ(lastEventParams(L"QSLC_NOTIFICATION_VIEW"),
              (EventParams{{L"Channel", L"desktop"},
                           {L"Client_AppId", L"SkyloftDesktop4"},
                           {L"User GUID", L"user-9"},
                           {L"Notification ID", L"id-1"},
                           {L"Notification Type", L"com.quillon.portfoly.v1"},
                           {L"Notification Sub-Type", L"promo"},
                           {L"Tracking_System_Payload", L"track-1"},
                           {L"Badging_Enabled", L"true"},
                           {L"Badge_Count", L"4"},
                           {L"Notification_View_Source", L"OS_TOAST"}}));
    sendNotificationUnpinnedAnalytics(notification, L"system");
    EXPECT_EQ(lastEventParams(L"QSLC_NOTIFICATION_UNPINNED"),
              (EventParams{{L"Notification Type", L"com.quillon.portfoly.v1"},
                           {L"Notification Sub-Type", L"promo"},
                           {L"Triggered_Via", L"system"}}));
}

// The payload has an Authorization header in each request, once with a capital and once in lower
// case, and both must be gone from the broadcast while X-Id and the url remain.
TEST_F(NotificationAnalyticsTest, ATrayClickIsBroadcastWithoutAuthorizationValues) {
    NotificationBase notification;
    parse(
        notification, L"com.quillon.portfoly.v1",
        L"{\"acceptRequest\":{\"url\":\"https://x/accept\",\"headers\":{\"Authorization\":\"Bearer secret\","
        L"\"X-Id\":\"7\"}},\"rejectRequest\":{\"headers\":{\"authorization\":\"secret2\"}}}");
    // Taken after parsing, so that the count below covers the two broadcast calls. The one with a
    // null notification must add nothing, which leaves exactly one new message.
    const size_t before = host.sentCount();
    broadcastOSTrayClick(&notification);
    broadcastOSTrayClick(nullptr);
    const auto sent = host.sentMessages();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(testing_support::routeOf(sent.back()),
              L"Applet to K5Container_BL 1.0 from LobbyPanel_BL 1.0 instance-3: BroadCastMessageToAllPanels, "
              L"isAsync 1, flagC 0");
    // The broadcast is XML inside XML: the first child names the message, and the text of the
    // second is a whole document that has to be parsed again.
    const auto message = parseRoot(sent.back().payload);
    ASSERT_EQ(message.children.size(), 2u);
    EXPECT_EQ(message.children[0], (std::pair<std::string, std::string>{"message", "qslc.onOSTrayClicked"}));
    // The parsed text comes out as UTF-8, while the parser helper takes a wide string, hence the
    // conversion.
    const auto data = parseRoot(StringUtils::fromUTF8(message.children[1].second));
    EXPECT_EQ(data.name, "NotificationData");
    // The JSON is written anew after the removal, so headers now stands before url although the
    // original had them the other way round. A headers object that loses its last value stays as
    // an empty object.
    EXPECT_EQ(data.children,
              (XmlPairs{{"notificationID", "id-1"},
                        {"type", "com.quillon.portfoly.v1"},
                        {"subType", "promo"},
                        {"origin", "SERVER"},
                        {"payload",
                         "{\"acceptRequest\":{\"headers\":{\"X-Id\":\"7\"},\"url\":\"https://x/accept\"},"
                         "\"rejectRequest\":{\"headers\":{}}}"}}));
    // Looks at the raw message and not at the parsed fields, so it covers both values, since
    // secret2 contains secret as well.
    EXPECT_EQ(sent.back().payload.find(L"secret"), std::wstring::npos);
}

// Header values can be taken out of a payload only if it can be read as JSON. This one mentions
// Authorization and cannot, so the message still goes out but its payload element is empty.
TEST_F(NotificationAnalyticsTest, APayloadThatMentionsAuthorizationButIsNoJsonIsNotBroadcast) {
    NotificationBase notification;
    parse(notification, L"com.quillon.portfoly.v1", L"Authorization: Bearer secret");
    broadcastOSTrayClick(&notification);
    const auto data =
        parseRoot(StringUtils::fromUTF8(parseRoot(host.sentMessages().back().payload).children[1].second));
    EXPECT_EQ(data.children.back(), (std::pair<std::string, std::string>{"payload", ""}));
}

}  // namespace
