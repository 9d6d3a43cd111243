/*
 * Checks the messages a TrayClient sends by reading back what the host recorded, and the XML that
 * AnalyticsEventData builds from its fields. The client tests share a fixture whose client has a
 * fixed identity; that identity appears as the source in the routes and fills the gaps in a
 * notification's receiver. The event tests need no host: they fill an object, call toXml and parse
 * the text again.
 */
#include "host/TrayClient.h"

#include <gtest/gtest.h>

#include "ClientTestSupport.h"

namespace {

using testing_support::parseChild;
using testing_support::routeOf;
using testing_support::XmlPairs;

class TrayClientTest : public testing_support::ClientFixture {
  protected:
    TrayClient client{&callbacks, {L"LobbyPanel_BL", L"1.0", L"i-3"}};
};

TEST_F(TrayClientTest, TrayNotificationIsWrittenInOrderToTheTrayExtension) {
    host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"shown");
    // The fields are set in a different order from the one expected below, with the message before
    // the title, so the order in the payload is the client's own.
    TrayNotificationData notification;
    notification.iconType = 3;
    notification.message = L"m";
    notification.title = L"t";
    notification.notificationID = L"n-1";
    notification.activityRequired = true;
    notification.onActionMessage = L"a";
    notification.context = L"c";
    notification.contextHasLocalizationInfo = true;
    EXPECT_EQ(client.showTrayNotification(notification), L"shown");

    EXPECT_EQ(routeOf(lastSent()),
              L"Applet to TrayNotificationManager_CoreExt 1.0 from LobbyPanel_BL 1.0 i-3: "
              L"ShowTrayNotification, isAsync 1, flagC 0");
    EXPECT_EQ(lastPayload().name, "TrayNotificationData");
    EXPECT_EQ(lastPayload().children, (XmlPairs{{"iconType", "app"},
                                                {"title", "t"},
                                                {"message", "m"},
                                                {"notificationID", "n-1"},
                                                {"activityRequired", "true"},
                                                {"onActionMessage", "a"},
                                                {"context", "c"},
                                                {"contextHasLocalizationInfo", "true"},
                                                {"ActionReceiverClientInfo", ""}}));
}

TEST_F(TrayClientTest, IconTypesFollowTheirTable) {
    // The values 0 to 3 have texts of their own; 7 lies outside the table and falls back to
    // "info", the text of 0.
    const std::pair<int32_t, const char*> icons[] = {
        {0, "info"}, {1, "warning"}, {2, "error"}, {3, "app"}, {7, "info"}};
    for (const auto& [icon, text] : icons) {
        TrayNotificationData notification;
        notification.iconType = icon;
        (void)client.showTrayNotification(notification);
        EXPECT_EQ(lastPayload().children[0].second, text) << "icon " << icon;
    }
}

TEST_F(TrayClientTest, OnlyTheReceiversEmptyFieldsTakeTheClientsIdentity) {
    TrayNotificationData notification;
    notification.receiver.id = L"AppsPanel_BL";
    (void)client.showTrayNotification(notification);
    // The call fills the gaps in the caller's own object and not just in the payload. A
    // notification passed to a second client would therefore keep the version taken from the
    // first.
    EXPECT_EQ(notification.receiver.version, L"1.0");
    EXPECT_EQ(parseChild(lastSent().payload, "ActionReceiverClientInfo").children,
              (XmlPairs{{"id", "AppsPanel_BL"}, {"version", "1.0"}, {"instanceId", "i-3"}}));
}

// The payload goes out exactly as given, with no element wrapped around it, and the message is
// sent as asynchronous.
TEST_F(TrayClientTest, RemovalCarriesTheCallersPayload) {
    EXPECT_EQ(client.removeTrayNotification(L"<remove/>"), L"");
    EXPECT_EQ(lastSent().name, L"RemoveTrayNotification");
    EXPECT_EQ(lastSent().payload, L"<remove/>");
    EXPECT_EQ(lastSent().isAsync, 1);
}

TEST_F(TrayClientTest, CommandCenterMessageGoesToItsTargetUnlessUnnamed) {
    EXPECT_TRUE(client.sendCommandCenterMessage(L"QSLC.CmdCntr.registerMsg", L"<r/>", L"CmdCntr_CoreExt",
                                                L"1.0", L"cc-1"));
    EXPECT_EQ(routeOf(lastSent()),
              L"CmdCtr to CmdCntr_CoreExt 1.0 from LobbyPanel_BL 1.0 i-3: QSLC.CmdCntr.registerMsg, isAsync "
              L"1, flagC 0");
    EXPECT_EQ(lastSent().targetInstanceID, L"cc-1");

    EXPECT_FALSE(client.sendCommandCenterMessage(L"", L"<r/>", L"CmdCntr_CoreExt", L"1.0", L""));
    // The count is still 1 from the first call, so a message without a name is refused before it
    // reaches the host.
    EXPECT_EQ(host.sentMessages().size(), 1u);
}

TEST_F(TrayClientTest, HostThatAnswersNothingGivesEmptyReplies) {
    host.setAnswerNone(true);
    TrayNotificationData notification;
    EXPECT_EQ(client.showTrayNotification(notification), L"");
    EXPECT_EQ(client.removeTrayNotification(L""), L"");
    // True means that the message was handed to the host, not that anyone answered it. The two
    // calls above can show a missing answer only as an empty text.
    EXPECT_TRUE(client.sendCommandCenterMessage(L"m", L"", L"t", L"1.0", L""));
}

TEST(AnalyticsEventDataTest, EventWithOnlyACodeHasAnEmptyParameterList) {
    for (const wchar_t* code : {L"QSLC_NOTIFICATION_RECEIPT", L""}) {
        AnalyticsEventData event;
        event.eventCode = code;
        std::wstring xml;
        ASSERT_TRUE(event.toXml(xml));
        const auto root = testing_support::parseRoot(xml);
        EXPECT_EQ(root.name, "event");
        // The code and the parameter list are written for both codes, whereas the unset userGuid
        // and blob get no element at all, which leaves two children.
        ASSERT_EQ(root.children.size(), 2u);
        EXPECT_EQ(root.children[0].first, "eventCode");
        EXPECT_EQ(root.children[1], (std::pair<std::string, std::string>{"eventParamData", ""}));
    }
}

TEST(AnalyticsEventDataTest, FilledTextsAndParametersKeepTheirOrder) {
    AnalyticsEventData event;
    event.eventCode = L"E";
    event.userGuid = L"g";
    event.blob = L"b";
    // Added against alphabetical order, so the result shows that parameters stay in the order of
    // the calls.
    EXPECT_TRUE(event.addParam(L"second", L"2"));
    EXPECT_TRUE(event.addParam(L"first", L"1"));
    // A null value or a null name is refused and adds nothing, so two of the four calls leave a
    // parameter.
    EXPECT_FALSE(event.addParam(L"none", nullptr));
    EXPECT_FALSE(event.addParam(nullptr, L"x"));
    std::wstring xml;
    ASSERT_TRUE(event.toXml(xml));
    EXPECT_EQ(testing_support::parseRoot(xml).children,
              (XmlPairs{{"eventCode", "E"}, {"userGuid", "g"}, {"blob", "b"}, {"eventParamData", ""}}));
    // The pairs of the root hold one text per child and do not show nested elements, so the
    // parameter list is parsed on its own.
    const auto parameters = parseChild(xml, "eventParamData");
    EXPECT_EQ(parameters.children, (XmlPairs{{"eventParam", "2"}, {"eventParam", "1"}}));
    // Runs parallel to the children: index 0 has the text "2" above and the name "second" here.
    EXPECT_EQ(parameters.childAttributes, (std::vector<XmlPairs>{{{"name", "second"}}, {{"name", "first"}}}));
}

}  // namespace
