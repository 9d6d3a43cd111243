/*
 * Drives ContainerClient against an emulated host and checks both directions: the route, flags and
 * XML payload of what is sent, and what the client makes of the reply. A test first stores a reply
 * under a message name, then calls the client, then looks at the last recorded message. That
 * message is replaced by the next request, so it has to be examined before another call. The
 * client keeps a pointer to the callback block of the fixture, so a change to the block reaches a
 * client that already exists.
 */
#include "host/ContainerClient.h"

#include <gtest/gtest.h>

#include "ClientTestSupport.h"

namespace {

using testing_support::parseRoot;
using testing_support::routeOf;
using testing_support::XmlPairs;

// The client is a member of the derived class, so the callback block in the base is built before
// it and destroyed after it, and the pointer handed over stays valid.
class ContainerClientTest : public testing_support::ClientFixture {
  protected:
    // The texts are the client's own id, version and instance, then the target's id and version,
    // then the message type. The empty type goes out as Applet. The final true makes the client
    // write itself into alerts as the receiver.
    ContainerClient client{
        {L"LobbyPanel_BL", L"1.0", L"i-3", L"K5Container_BL", L"1.0", L""}, &callbacks, true};

    // Replies are stored per target and message name, so the name must match the request exactly
    // or the test will not see its text.
    void reply(const std::wstring& name, const std::wstring& text) {
        host.setReply(L"K5Container_BL", name, text);
    }
};

const XmlPairs kClientReceiver = {{"id", "LobbyPanel_BL"}, {"version", "1.0"}, {"instanceId", "i-3"}};

TEST_F(ContainerClientTest, NewAlertIsWrittenWithItsDefaultsAndThisClientAsReceiver) {
    reply(L"ShowAlert", L"true");
    AlertData alert;
    EXPECT_TRUE(client.showAlert(alert));
    const emulator::SentMessage sent = lastSent();
    EXPECT_EQ(routeOf(sent),
              L"Applet to K5Container_BL 1.0 from LobbyPanel_BL 1.0 i-3: ShowAlert, isAsync 0, flagC 0");
    const auto payload = parseRoot(sent.payload);
    EXPECT_EQ(payload.name, "AlertData");
    // The order of the pairs is part of the check, and other tests index into this list. The
    // receiver shows as empty text because its content lies in child elements, which are read
    // separately below.
    EXPECT_EQ(payload.children, (XmlPairs{{"showIcon", "false"},
                                          {"iconType", "panel"},
                                          {"titleText", ""},
                                          {"alertText", ""},
                                          {"isModal", "false"},
                                          {"onActionMessage", ""},
                                          {"context", ""},
                                          {"okText", ""},
                                          {"cancelText", ""},
                                          {"visibilityState", "no_network"},
                                          {"ActionReceiverClientInfo", ""}}));
    EXPECT_EQ(testing_support::parseChild(sent.payload, "ActionReceiverClientInfo").children,
              kClientReceiver);
}

// The text is the tail of the expected route. The sender is a plain function pointer, which works
// because the lambdas in the table capture nothing.
struct RequestCase {
    const wchar_t* nameAndFlag;
    void (*send)(ContainerClient&);
};

// Holds the eight requests. The first three go out with isAsync 1, the other five, whose answers
// carry data or a decision, with isAsync 0. A new request needs a row here and a call in the test
// of the host that answers nothing, which counts them.
const RequestCase kRequests[] = {
    {L"ShowProxyDialog, isAsync 1", [](ContainerClient& client) { (void)client.showProxyDialog(); }},
    {L"UpdateDock, isAsync 1", [](ContainerClient& client) { (void)client.sendUpdateDock({}); }},
    {L"ChangeNotificationIcon, isAsync 1",
     [](ContainerClient& client) { (void)client.changeNotificationIcon({}); }},
    {L"ShowAlert, isAsync 0",
     [](ContainerClient& client) {
         AlertData alert;
         (void)client.showAlert(alert);
     }},
    {L"OpenQIDJumpURL, isAsync 0", [](ContainerClient& client) { (void)client.openQIDJumpURL({}); }},
    {L"GetUserProfileXml, isAsync 0",
     [](ContainerClient& client) {
         std::wstring profile;
         (void)client.getUserProfileXml(profile);
     }},
    {L"GetProxyCredentials, isAsync 0",
     [](ContainerClient& client) {
         ProxyCredentials credentials;
         (void)client.getProxyCredentials(credentials);
     }},
    {L"GetConfigParams, isAsync 0",
     [](ContainerClient& client) {
         std::wstring parameters;
         (void)client.getConfigParams(L"<ask/>", parameters);
     }},
};

TEST_F(ContainerClientTest, EveryRequestGoesToTheContainerWithItsNameAndFlags) {
    for (const RequestCase& request : kRequests) {
        const size_t before = host.sentMessages().size();
        request.send(client);
        // This has to stop the test: if nothing had been sent, lastSent would describe the
        // previous request and the checks below would judge the wrong message.
        ASSERT_EQ(host.sentMessages().size(), before + 1);
        EXPECT_EQ(routeOf(lastSent()),
                  std::wstring(L"Applet to K5Container_BL 1.0 from LobbyPanel_BL 1.0 i-3: ") +
                      request.nameAndFlag + L", flagC 0");
        // The container is addressed by id and version alone, with no instance.
        EXPECT_EQ(lastSent().targetInstanceID, L"");
    }
}

TEST_F(ContainerClientTest, AlertTextsAndCodesAreWrittenByTheirTables) {
    // Values 0 to 6 have texts of their own. The 7 lies outside the table and falls back to
    // no_network, the same text as 3.
    const std::pair<int32_t, const char*> visibilities[] = {
        {0, "modal"},  {1, "hide_modal"}, {2, "hide_no_network"},       {3, "no_network"},
        {4, "signin"}, {5, "generic"},    {6, "no_network_retryafter"}, {7, "no_network"}};
    for (const auto& [state, text] : visibilities) {
        AlertData alert;
        alert.visibilityState = state;
        alert.iconType = 0;
        alert.titleText = L"Title & <more>";
        (void)client.showAlert(alert);
        const auto children = lastPayload().children;
        // The indexes follow the element order of AlertData, counted from zero: 9 is
        // visibilityState, 1 is iconType and 2 is titleText.
        EXPECT_EQ(children[9].second, text) << "visibility " << state;
        EXPECT_EQ(children[1].second, "warn");
        // The payload has been parsed, so getting the title back unchanged shows that it was
        // escaped exactly once when written.
        EXPECT_EQ(children[2].second, "Title & <more>");
    }
}

TEST_F(ContainerClientTest, ClientWithoutReceiverFillingKeepsTheCallersReceiver) {
    // The sixth text sets the message type and the final false turns receiver filling off, so this
    // client differs from the fixture's in both.
    ContainerClient plain({L"LobbyPanel_BL", L"1.0", L"i-3", L"K5Container_BL", L"1.0", L"Container"},
                          &callbacks, false);
    AlertData alert;
    alert.receiver = {L"Other", L"9", L"x"};
    (void)plain.showAlert(alert);
    EXPECT_EQ(lastSent().type, L"Container");
    EXPECT_EQ(testing_support::parseChild(lastSent().payload, "ActionReceiverClientInfo").children,
              (XmlPairs{{"id", "Other"}, {"version", "9"}, {"instanceId", "x"}}));
}

TEST_F(ContainerClientTest, DockAndIconRequestsAreOneWayAndWrittenInOrder) {
    (void)client.sendUpdateDock({true, -4});
    EXPECT_EQ(lastSent().name, L"UpdateDock");
    EXPECT_EQ(lastSent().isAsync, 1);
    EXPECT_EQ(lastPayload().name, "Dock");
    // The count is written as a signed number, so -4 keeps its sign.
    EXPECT_EQ(lastPayload().children, (XmlPairs{{"showCount", "true"}, {"count", "-4"}}));

    (void)client.changeNotificationIcon({2, true, 5});
    EXPECT_EQ(lastSent().name, L"ChangeNotificationIcon");
    EXPECT_EQ(lastSent().isAsync, 1);
    EXPECT_EQ(lastPayload().name, "NotificationIconData");
    EXPECT_EQ(lastPayload().children,
              (XmlPairs{{"iconType", "badge"}, {"showCount", "true"}, {"count", "5"}}));

    // Icon 2 is covered by the request above. Both 5 and the out-of-range -1 give normal, so an
    // unknown icon does not fail the request.
    const std::pair<int32_t, const char*> icons[] = {{0, "sync"},    {1, "syncerror"}, {3, "syncpaused"},
                                                     {4, "offline"}, {5, "normal"},    {-1, "normal"}};
    for (const auto& [icon, text] : icons) {
        (void)client.changeNotificationIcon({icon, false, 0});
        EXPECT_EQ(lastPayload().children[0].second, text) << "icon " << icon;
    }
}

TEST_F(ContainerClientTest, ProxyDialogAndJumpUrlCarryTheirPayloads) {
    (void)client.showProxyDialog();
    EXPECT_EQ(lastSent().isAsync, 1);
    EXPECT_EQ(lastPayload().name, "container");
    // A request without data of its own still sends an empty container element, not an empty text.
    EXPECT_TRUE(lastPayload().children.empty());

    reply(L"OpenQIDJumpURL", L"190");
    EXPECT_EQ(client.openQIDJumpURL({L"c", L"https://r", L"s", L"code", L"user", L"secret", L"true"}), 190);
    EXPECT_EQ(lastSent().isAsync, 0);
    EXPECT_EQ(lastPayload().name, "JumpUrlData");
    EXPECT_EQ(lastPayload().children, (XmlPairs{{"clientId", "c"},
                                                {"redirectURI", "https://r"},
                                                {"scope", "s"},
                                                {"responseType", "code"},
                                                {"proxyUserName", "user"},
                                                {"proxyPassword", "secret"},
                                                {"errorHandlingEnabled", "true"}}));
}

TEST_F(ContainerClientTest, OnlyTheExactReplyTrueCounts) {
    // The reply is compared as a whole and with regard to case, so a capital letter, a trailing
    // blank or a 1 all count as refusal.
    const std::pair<const wchar_t*, bool> replies[] = {
        {L"true", true}, {L"True", false}, {L"true ", false}, {L"1", false}, {L"", false}};
    for (const auto& [text, expected] : replies) {
        // Each of the four requests looks up its reply under its own name, so the same text must
        // be stored four times.
        for (const wchar_t* name :
             {L"ShowProxyDialog", L"UpdateDock", L"ChangeNotificationIcon", L"ShowAlert"}) {
            reply(name, text);
        }
        AlertData alert;
        EXPECT_EQ(client.showProxyDialog(), expected) << "reply \"" << text << "\"";
        EXPECT_EQ(client.sendUpdateDock({}), expected);
        EXPECT_EQ(client.changeNotificationIcon({}), expected);
        EXPECT_EQ(client.showAlert(alert), expected);
    }
}

TEST_F(ContainerClientTest, JumpUrlReplyIsReadAsASignedDecimal) {
    // Reading stops at the first character that is not a decimal digit: 12abc gives 12, and 0x10
    // gives 0 because only the leading zero is read. A result of 0 therefore does not tell an
    // unreadable reply from a real zero.
    const std::pair<const wchar_t*, int32_t> replies[] = {{L"190", 190}, {L"-3", -3},    {L"", 0},
                                                          {L"abc", 0},   {L"12abc", 12}, {L"0x10", 0}};
    for (const auto& [text, expected] : replies) {
        reply(L"OpenQIDJumpURL", text);
        EXPECT_EQ(client.openQIDJumpURL({}), expected) << "reply \"" << text << "\"";
    }
}

TEST_F(ContainerClientTest, TextRequestsHandTheReplyOver) {
    reply(L"GetUserProfileXml", L"<profile/>");
    std::wstring profile = L"old";
    EXPECT_TRUE(client.getUserProfileXml(profile));
    EXPECT_EQ(profile, L"<profile/>");
    // This request has no payload at all, unlike GetProxyCredentials, which sends an empty
    // container element.
    EXPECT_EQ(lastSent().payload, L"");

    reply(L"GetConfigParams", L"<params/>");
    std::wstring parameters;
    EXPECT_TRUE(client.getConfigParams(L"<ask/>", parameters));
    EXPECT_EQ(parameters, L"<params/>");
    // The caller's text is sent as it is, without a wrapping element or escaping.
    EXPECT_EQ(lastSent().payload, L"<ask/>");
}

TEST_F(ContainerClientTest, ProxyCredentialsAreReadFromTheReply) {
    reply(L"GetProxyCredentials",
          L"<proxy-preferences><proxy-user>alice</proxy-user><proxy-password>pw</proxy-password></"
          L"proxy-preferences>");
    ProxyCredentials credentials;
    EXPECT_TRUE(client.getProxyCredentials(credentials));
    EXPECT_EQ(credentials.user, L"alice");
    EXPECT_EQ(credentials.password, L"pw");
    EXPECT_EQ(lastPayload().name, "container");

    reply(L"GetProxyCredentials", L"<proxy-preferences><proxy-user>bob</proxy-user></proxy-preferences>");
    // The same object is passed again on purpose. A reply with only one of the two elements still
    // succeeds and the password from the first reply stays, so a caller who must not see old
    // values has to pass a new object.
    EXPECT_TRUE(client.getProxyCredentials(credentials));
    EXPECT_EQ(credentials.user, L"bob");
    EXPECT_EQ(credentials.password, L"pw") << "a missing element leaves its field";

    reply(L"GetProxyCredentials", L"not xml");
    EXPECT_FALSE(client.getProxyCredentials(credentials));
}

TEST_F(ContainerClientTest, HostThatAnswersNothingGivesEveryRequestItsFailure) {
    host.setAnswerNone(true);
    AlertData alert;
    EXPECT_FALSE(client.showProxyDialog());
    EXPECT_FALSE(client.sendUpdateDock({}));
    EXPECT_FALSE(client.changeNotificationIcon({}));
    EXPECT_FALSE(client.showAlert(alert));
    EXPECT_EQ(client.openQIDJumpURL({}), 0);
    std::wstring profile = L"old";
    EXPECT_FALSE(client.getUserProfileXml(profile));
    // The two text requests differ on failure: this one empties the caller's string, while
    // getConfigParams below leaves it as it was.
    EXPECT_EQ(profile, L"");
    ProxyCredentials credentials;
    EXPECT_FALSE(client.getProxyCredentials(credentials));
    std::wstring parameters = L"previous";
    EXPECT_FALSE(client.getConfigParams(L"<ask/>", parameters));
    EXPECT_EQ(parameters, L"previous");
    // Each request still reached the host once; the failure comes from the absent answer, not from
    // a message held back.
    EXPECT_EQ(host.sentMessages().size(), 8u);
}

TEST_F(ContainerClientTest, BlockWithoutSendFunctionGivesEmptyReplies) {
    // The client already exists at this point and notices the change because it reads the function
    // through the block at each request.
    callbacks.send = nullptr;
    std::wstring profile = L"old";
    EXPECT_FALSE(client.getUserProfileXml(profile));
    EXPECT_EQ(client.sendRequest(L"Anything", L"", 0, 0), L"");
    EXPECT_TRUE(host.sentMessages().empty());
}

}  // namespace
