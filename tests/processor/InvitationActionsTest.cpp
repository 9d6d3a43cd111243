// Invitations accepted or rejected by the request they carry: handed to the UI in "runHttpUrl" after a
// probe of the network, or made here against a local https server trusted through the tests' authority.
// The user's token goes only to an allowed https address; a UI that has quit leaves the invitation open.

#include <gtest/gtest.h>

#include <strings.h>

#include <cstdlib>
#include <tuple>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "engine/InvitationActions.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationFactory.h"
#include "engine/NotificationsManager.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"
#include "support/SentRoute.h"
#include "support/TestCertificates.h"
#include "support/TestHttpServer.h"
#include "support/TestNotificationFamily.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

using testing_support::TestHttpServer;

// The log check searches for the first part alone, tok-123, so a token that was cut short in a log
// line is found as well.
constexpr wchar_t kToken[] = L"tok-123.secret";

// The tests' own invitation: accept and reject requests, an action message naming which, the state rules of
// a click (in progress while the UI works on it, open again when it cannot).
class TestInvitation : public NotificationBase {
  public:
    // As the updates factory makes it; the envelope gives the id and state, the test the requests.
    TestInvitation() = default;
    // For tests that act on an invitation directly, without parsing an envelope or filing the
    // object with the manager. The fixed id is the one those tests look for in the message to the
    // UI.
    TestInvitation(ActionRequest acceptRequest, ActionRequest rejectRequest) {
        id = L"invite-1";
        state = NotificationState::New;
        setRequests(std::move(acceptRequest), std::move(rejectRequest));
    }

    void setRequests(ActionRequest acceptRequest, ActionRequest rejectRequest) {
        accept_ = std::move(acceptRequest);
        reject_ = std::move(rejectRequest);
    }

    // The state moves to InProgress before the hand-over and back to New if that fails, so the
    // user can try again. A message that cannot be parsed, or that names neither action, returns
    // false and leaves the state alone. The present state is not looked at, so a second action is
    // taken even while the first is in progress.
    bool takeActionOnItem(const std::wstring& message) override {
        const ActionRequest* request = requestNamedIn(message);
        if (request == nullptr) return false;
        setState(NotificationState::InProgress);
        if (!sendAcceptOrRejectCallToUI(id, *request)) {
            setState(NotificationState::New);
            return false;
        }
        return true;
    }

    // The body comes from the message, not from the stored request, and a message without one is
    // still sent. The state is left alone on this path. The result goes into lastCode, where 0 is
    // success; when the message is refused before sending, lastCode keeps its earlier value.
    bool takeAcceptRejectActionViaHttp(const std::wstring& message) override {
        const ActionRequest* request = requestNamedIn(message);
        XMLParser parser;
        std::wstring body;
        if (request == nullptr || !parser.initWithXMLString(message)) return false;
        (void)parser.stringValueForXQuery(L"//body", body);
        lastCode = sendInvitationActionViaHttp(*request, body);
        return lastCode == 0;
    }

    void setState(const std::wstring& newState) override { state = newState; }

    // Starts at something other than 0, so a call that was never made cannot pass for a success.
    uint32_t lastCode = 99;

  private:
    // The pointer leads into this object: it lasts as long as the invitation does, and setRequests
    // changes what it points to. It is null for an unreadable message and for any action but
    // accept and reject, which are compared exactly, in lower case.
    [[nodiscard]] const ActionRequest* requestNamedIn(const std::wstring& message) const {
        XMLParser parser;
        std::wstring action;
        if (!parser.initWithXMLString(message) || !parser.stringValueForXQuery(L"//action", action)) return nullptr;
        if (action == L"accept") return &accept_;
        if (action == L"reject") return &reject_;
        return nullptr;
    }

    ActionRequest accept_;
    ActionRequest reject_;
};

// What the local server saw of one request.
struct Received {
    std::string method;
    std::string target;
    // The server's own port on which the request came in, which shows that the port in the address
    // was kept.
    int port = 0;
    std::string body;
    // Pairs in a list, not a map, so a header that was sent twice shows up twice.
    std::vector<std::pair<std::string, std::string>> headers;
};

// HTTP header names ignore case. The sizes are compared first because strncasecmp stops after the
// left name's length: X-In would otherwise match X-Invite.
[[nodiscard]] bool sameName(const std::string& left, const std::string& right) {
    return left.size() == right.size() && strncasecmp(left.c_str(), right.c_str(), left.size()) == 0;
}

// The values of a header, its name compared without case.
[[nodiscard]] std::vector<std::string> headerValues(const Received& request, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& [key, value] : request.headers) {
        if (sameName(key, name)) values.push_back(value);
    }
    return values;
}

[[nodiscard]] std::string headerValue(const Received& request, const std::string& name) {
    const std::vector<std::string> values = headerValues(request, name);
    // The marker keeps a header that was not sent apart from one sent with an empty value. Only
    // the first value is given, so a check for repeats needs headerValues.
    return values.empty() ? "(none)" : values.front();
}

// Notes the requests a server gets on a few paths and answers them with a short text. The handlers
// run on the server's threads while the test reads, so the list is kept under a lock. They also
// capture this, so a recorder must not be moved or copied once it is built.
class RecordingServer {
  public:
    explicit RecordingServer(TestHttpServer& server) : server_(server) {
        const auto record = [this](const httplib::Request& request, httplib::Response& response) {
            Received seen{request.method, request.target, request.local_port, request.body, {}};
            for (const auto& [name, value] : request.headers) seen.headers.emplace_back(name, value);
            std::lock_guard guard(lock_);
            received_.push_back(std::move(seen));
            response.set_content("done", "text/plain");
        };
        // Only these paths are recorded. Another path, such as /missing, gets a 404 and leaves no
        // entry, which the test of odd probe results relies on.
        for (const char* path : {"/", "/a", "/b"}) {
            server.routes().Get(path, record);
            server.routes().Post(path, record);
            server.routes().Put(path, record);
            server.routes().Delete(path, record);
        }
    }

    // Gives a copy made under the lock, so a test can go through it while further requests arrive.
    // A later request does not show in a copy taken earlier.
    [[nodiscard]] std::vector<Received> received() const {
        std::lock_guard guard(lock_);
        return received_;
    }
    [[nodiscard]] std::wstring url(const std::string& path) const { return StringUtils::fromUTF8(server_.url(path)); }

  private:
    TestHttpServer& server_;
    mutable std::mutex lock_;
    std::vector<Received> received_;  // guarded by lock_
};

// Runs the panel's processor in the test's own process, with an emulated host and two local
// servers, one https and one plain. The processor and the context are singletons that outlive a
// test, so what one test changes there would carry over; SetUp therefore sets the quit flag, the
// allow-list and the probe addresses anew each time.
class InvitationActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A proxy named in the environment could catch the requests meant for the local servers.
        testing_support::clearProxyEnvironment();
        ASSERT_TRUE(certificates.valid());
        setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
        // The servers have to be running before their addresses are used below for the allow-list
        // and the probes.
        ASSERT_TRUE(secure.start());
        ASSERT_TRUE(plain.start());
        // The exports keep the host's log function; here the test does.
        orra::setHostLog(host.callbacks().log);
        ASSERT_EQ(processor().initialize(testing_support::kStartupXml, &host.callbacks()), 1);
        processor().uiQuit = false;
        // Allows /a on the secure server alone; /b and the plain server are outside. Addresses
        // with a query, such as /a?b=1, still match this entry.
        context().allowedUrlPatterns.set({secureRecorder.url("/a")});
        // The first address is the probe for https requests, the second the one for plain http.
        setReachabilityCheckAddresses({secureRecorder.url("/"), plainRecorder.url("/")});
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      std::wstring(L"<profileData><AccessToken>") + kToken + L"</AccessToken></profileData>");
        // Read last, so that what initialize sent is left out of the later checks.
        setUpSends = host.sentMessages().size();
    }
    // The addresses belong to servers that end with this fixture, so they must not stay in the
    // shared setting.
    void TearDown() override { setReachabilityCheckAddresses({}); }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() { return LobbyAppBLMessageProcessor::getInstance(); }
    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }

    [[nodiscard]] std::vector<emulator::SentMessage> sentNamed(const std::wstring& name) const {
        return testing_support::sentNamedAfter(host, setUpSends, name);
    }

    // The Authorization value stands for one delivered with the invitation: it has to be replaced
    // by the user's token or dropped, not passed on. X-Invite is the ordinary header that has to
    // arrive unchanged in either case.
    [[nodiscard]] static ActionRequest requestTo(const std::wstring& url, const std::wstring& method = L"POST") {
        ActionRequest request;
        request.url = url;
        request.method = method;
        request.body = L"<stored/>";
        request.headers = {{L"Authorization", L"server value"}, {L"X-Invite", L"7"}};
        return request;
    }

    // The header (name, val) pairs of the one runHttpUrl request the UI received last.
    [[nodiscard]] std::vector<std::pair<std::wstring, std::wstring>> handedOverHeaders() const {
        const auto sent = sentNamed(L"runHttpUrl");
        std::vector<std::pair<std::wstring, std::wstring>> headers;
        if (sent.empty()) return headers;
        XMLParser parser;
        EXPECT_TRUE(parser.initWithXMLString(sent.back().payload));
        int32_t count = 0;
        (void)parser.getNodeListForXQuery(L"/htmlData/requests/request/headers/header", &count);
        // The parser's paths count from 0, unlike standard XPath, where the first header would be
        // [1]. With two headers the loop reads [0] and [1].
        for (int32_t index = 0; index < count; ++index) {
            std::wstring name;
            std::wstring value;
            (void)parser.stringValueForXQuery(L"/htmlData/requests/request/headers/header[" +
                                                  std::to_wstring(index) + L"]/name",
                                              name);
            (void)parser.stringValueForXQuery(L"/htmlData/requests/request/headers/header[" +
                                                  std::to_wstring(index) + L"]/val",
                                              value);
            headers.emplace_back(name, value);
        }
        return headers;
    }

    [[nodiscard]] bool logMentionsToken() const {
        for (const emulator::LogLine& line : host.logLines()) {
            if (line.text.find(L"tok-123") != std::wstring::npos) return true;
        }
        return false;
    }

    emulator::ContainerEmulator host;
    // Members are built in the order they are declared: the certificates before the server that
    // uses them, and both servers before the recorders that add routes to them. Moving a line here
    // would change that.
    testing_support::TestCertificates certificates;
    TestHttpServer secure{certificates};
    TestHttpServer plain;
    RecordingServer secureRecorder{secure};
    RecordingServer plainRecorder{plain};
    size_t setUpSends = 0;
};

struct ActionCase {
    const char* action;
    // A piece of the address's query, accept=1 or reject=1, which tells whose request was handed
    // over.
    const char* path;
};

TEST_F(InvitationActionsTest, AcceptAndRejectAreHandedToTheUIAfterTheSecureProbe) {
    TestInvitation invitation(requestTo(secureRecorder.url("/a?b=1&accept=1")),
                              requestTo(secureRecorder.url("/a?b=1&reject=1"), L"DELETE"));
    // Both actions go through one invitation. The second is taken while the state is still
    // INPROGRESS from the first, and DELETE against POST shows that the right request was picked.
    for (const ActionCase& item : {ActionCase{"accept", "accept=1"}, ActionCase{"reject", "reject=1"}}) {
        const std::wstring action = StringUtils::fromUTF8(item.action);
        ASSERT_TRUE(invitation.takeActionOnItem(L"<actionMessage><action>" + action + L"</action></actionMessage>"));
        EXPECT_EQ(invitation.getState(), L"INPROGRESS");
        const auto sent = sentNamed(L"runHttpUrl");
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(testing_support::routeOf(sent.back()),
                  L"Applet to LobbyPanel_UI 1.0 from LobbyPanel_BL 1.0 instance-7: runHttpUrl, isAsync 1, flagC 0");
        XMLParser parser;
        ASSERT_TRUE(parser.initWithXMLString(sent.back().payload));
        std::wstring text;
        EXPECT_TRUE(parser.stringValueForXQuery(L"/htmlData/requests/request/notificationID", text));
        EXPECT_EQ(text, L"invite-1");
        EXPECT_TRUE(parser.stringValueForXQuery(L"/htmlData/requests/request/url", text));
        EXPECT_NE(text.find(StringUtils::fromUTF8(item.path)), std::wstring::npos);
        EXPECT_TRUE(parser.stringValueForXQuery(L"/htmlData/requests/request/type", text));
        EXPECT_EQ(text, action == L"accept" ? L"POST" : L"DELETE");
        EXPECT_TRUE(parser.stringValueForXQuery(L"/htmlData/requests/request/bodyString", text));
        EXPECT_EQ(text, L"<stored/>");
        EXPECT_EQ(handedOverHeaders(), (std::vector<std::pair<std::wstring, std::wstring>>{
                                           {L"Authorization", std::wstring(L"Bearer ") + kToken}, {L"X-Invite", L"7"}}));
    }
    // Each hand-over probed the secure form of the reachability address first; nothing was logged of the token.
    ASSERT_EQ(secureRecorder.received().size(), 2u);
    // The probe goes to /, while the invitation's own address is /a; that one is not called from
    // here but left to the UI.
    EXPECT_EQ(secureRecorder.received().front().target, "/");
    EXPECT_TRUE(plainRecorder.received().empty());
    EXPECT_FALSE(logMentionsToken());
}

TEST_F(InvitationActionsTest, ThePanelsHandlersReachAFiledInvitationByItsIdBothWays) {
    updatesNotificationFactory().registerClass(L"com.quillon.slep.v1", L"sharing.invite",
                                               makeNotificationOf<TestInvitation>());
    (void)context().stopWorkerThread(true);
    std::wstring envelope =
        testing_support::Envelope{L"invite-9", L"1000", L"com.quillon.slep.v1", L"sharing.invite"}.text();
    ASSERT_TRUE(context().notificationsManager.parseNotification(envelope, 2));
    std::shared_ptr<TestInvitation> invitation;
    {
        NotificationsManager::Access locked = context().notificationsManager.access();
        invitation = std::dynamic_pointer_cast<TestInvitation>(locked.lookupIdInCategoryMaps(L"invite-9"));
    }
    ASSERT_NE(invitation, nullptr);
    invitation->setRequests(requestTo(secureRecorder.url("/a?b=1")), requestTo(secureRecorder.url("/a?b=2"), L"DELETE"));
    // Moves the mark forward, so messages sent while the invitation was being filed do not count
    // as answers to the action.
    setUpSends = host.sentMessages().size();

    EXPECT_EQ(std::wstring(processor()
                               .updateRequestViewAction(
                                   L"<data><actionMessage><id>invite-9</id><action>accept</action></actionMessage></data>")
                               .rawText),
              L"Success");
    EXPECT_EQ(invitation->getState(), L"INPROGRESS");
    const auto handedOver = sentNamed(L"runHttpUrl");
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_NE(handedOver.front().payload.find(L"<notificationID>invite-9</notificationID>"), std::wstring::npos);

    EXPECT_EQ(std::wstring(processor()
                               .HandleAcceptRejectViaHttp(L"<data><id>invite-9</id><action>reject</action>"
                                                          L"<body>declined</body></data>")
                               .rawText),
              L"Success");
    EXPECT_EQ(invitation->lastCode, 0u);
    const auto received = secureRecorder.received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().method, "DELETE");
    EXPECT_EQ(received.back().target, "/a?b=2");
    // The body from the UI's message is sent in place of the one stored with the request.
    EXPECT_EQ(received.back().body, "declined");
    EXPECT_EQ(headerValue(received.back(), "Authorization"), "Bearer tok-123.secret");
}

TEST_F(InvitationActionsTest, TheHandOverCarriesTheTokenOnlyForAnAllowedHttpsAddressInAnySpelling) {
    struct TokenCase {
        std::wstring url;
        bool carriesToken;
    };
    const TokenCase cases[] = {
        {secureRecorder.url("/a?b=1"), true},
        {secureRecorder.url("/b"), false},              // not on the allow-list
        {plainRecorder.url("/a"), false},                // plain http
        {L"https://evil.example/a", false},              // another host
    };
    // The plain server's /a is put on the list as well, so in that case the token is held back for
    // the scheme alone. The /b case is the reverse: https, but not listed.
    context().allowedUrlPatterns.set({secureRecorder.url("/a"), plainRecorder.url("/a")});
    for (const TokenCase& item : cases) {
        ActionRequest request = requestTo(item.url);
        // The map tells the two spellings apart and keeps both, so replacing or dropping only the
        // usual one would let the server's value through under the other.
        request.headers.emplace(L"authorization", L"second spelling");
        ASSERT_TRUE(sendAcceptOrRejectCallToUI(L"invite-1", request)) << testing::PrintToString(item.url);
        // The headers come in the map's order, where capitals sort before small letters:
        // Authorization, X-Invite, authorization. Without the token only X-Invite is left, but the
        // hand-over itself still succeeds.
        std::vector<std::pair<std::wstring, std::wstring>> expected;
        const std::wstring bearer = std::wstring(L"Bearer ") + kToken;
        if (item.carriesToken) expected.emplace_back(L"Authorization", bearer);
        expected.emplace_back(L"X-Invite", L"7");
        if (item.carriesToken) expected.emplace_back(L"authorization", bearer);
        EXPECT_EQ(handedOverHeaders(), expected) << testing::PrintToString(item.url);
    }
    EXPECT_FALSE(logMentionsToken());
}

TEST_F(InvitationActionsTest, WithoutATokenTheAuthorizationHeaderIsLeftOutOfBothWays) {
    // The profile now has no token. The stored server value must not go out in its place, so the
    // header has to be missing altogether while X-Invite still travels.
    host.setReply(L"K5Container_BL", L"GetUserProfileXml", L"<profileData/>");
    const ActionRequest request = requestTo(secureRecorder.url("/a"));
    ASSERT_TRUE(sendAcceptOrRejectCallToUI(L"invite-1", request));
    EXPECT_EQ(handedOverHeaders(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"X-Invite", L"7"}}));
    EXPECT_EQ(sendInvitationActionViaHttp(request, L"<b/>"), 0u);
    const auto received = secureRecorder.received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(headerValue(received.back(), "Authorization"), "(none)");
    EXPECT_EQ(headerValue(received.back(), "X-Invite"), "7");
}

TEST_F(InvitationActionsTest, AnAddressOfAnotherSchemeIsHandedOverWithoutAProbe) {
    // An empty address is neither http nor https, so there is no probe to choose, yet the request
    // still goes to the UI.
    ActionRequest request = requestTo(L"");
    request.headers.clear();
    ASSERT_TRUE(sendAcceptOrRejectCallToUI(L"invite-1", request));
    EXPECT_TRUE(secureRecorder.received().empty());
    EXPECT_TRUE(plainRecorder.received().empty());
    const auto sent = sentNamed(L"runHttpUrl");
    ASSERT_EQ(sent.size(), 1u);
    // Even with no headers to send, the element itself is written, empty.
    EXPECT_NE(sent.front().payload.find(L"<headers/>"), std::wstring::npos);
}

TEST_F(InvitationActionsTest, APlainAddressIsProbedThroughThePlainForm) {
    ASSERT_TRUE(sendAcceptOrRejectCallToUI(L"invite-1", requestTo(plainRecorder.url("/a"))));
    // The scheme of the request picks the probe. The one entry is that probe, since the
    // invitation's address is left to the UI.
    ASSERT_EQ(plainRecorder.received().size(), 1u);
    EXPECT_TRUE(secureRecorder.received().empty());
}

TEST_F(InvitationActionsTest, AFailedProbeSendsNothingAndLeavesTheInvitationOpen) {
    // Nothing listens on the unused port, so the secure probe cannot connect. The plain address
    // would answer, which shows that it does not stand in for the secure one.
    setReachabilityCheckAddresses({L"https://127.0.0.1:" + std::to_wstring(testing_support::unusedPort()) + L"/",
                                   plainRecorder.url("/")});
    TestInvitation invitation(requestTo(secureRecorder.url("/a")), requestTo(secureRecorder.url("/a")));
    EXPECT_FALSE(invitation.takeActionOnItem(L"<actionMessage><action>accept</action></actionMessage>"));
    // The state went to INPROGRESS before the probe and was put back when the hand-over failed, so
    // a second click can work.
    EXPECT_EQ(invitation.getState(), L"NEW");
    EXPECT_TRUE(sentNamed(L"runHttpUrl").empty());
    const auto alerts = sentNamed(L"ShowAlert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts.front().payload.find(L"no_network"), std::wstring::npos);
}

TEST_F(InvitationActionsTest, AnyOtherProbeResultIsAWarningAndSendsNothing) {
    // Here a server does answer, but with 404. That is logged with its number, and no alert is
    // shown, unlike the failure to connect in the test above.
    setReachabilityCheckAddresses({secureRecorder.url("/missing"), plainRecorder.url("/")});
    EXPECT_FALSE(sendAcceptOrRejectCallToUI(L"invite-1", requestTo(secureRecorder.url("/a"))));
    EXPECT_TRUE(sentNamed(L"runHttpUrl").empty());
    EXPECT_TRUE(sentNamed(L"ShowAlert").empty());
    size_t warnings = 0;
    for (const emulator::LogLine& line : host.logLines()) {
        if (line.text == L"sendAcceptOrRejectCallToUI::GetNetworkStatus returned error : 404") {
            EXPECT_EQ(line.level, 40u);
            ++warnings;
        }
    }
    EXPECT_EQ(warnings, 1u);
}

TEST_F(InvitationActionsTest, AUIThatHasQuitLeavesTheInvitationOpen) {
    // The flag stays set on the shared processor after this test; SetUp clears it for the next
    // one.
    processor().uiQuit = true;
    TestInvitation invitation(requestTo(secureRecorder.url("/a")), requestTo(secureRecorder.url("/a")));
    EXPECT_FALSE(invitation.takeActionOnItem(L"<actionMessage><action>reject</action></actionMessage>"));
    EXPECT_EQ(invitation.getState(), L"NEW");
    EXPECT_TRUE(sentNamed(L"runHttpUrl").empty());
}

TEST_F(InvitationActionsTest, TheDirectCallKeepsPortPathAndQueryAndSendsTheUIsBody) {
    TestInvitation invitation(requestTo(secureRecorder.url("/a?b=1")),
                              requestTo(secureRecorder.url("/a?b=2#fragment"), L"PUT"));
    for (const auto& [action, target, method] :
         {std::tuple{"accept", "/a?b=1", "POST"}, std::tuple{"reject", "/a?b=2", "PUT"}}) {
        EXPECT_TRUE(invitation.takeAcceptRejectActionViaHttp(StringUtils::fromUTF8(
            std::string("<actionMessage><action>") + action + "</action><body>&lt;ok/&gt;</body></actionMessage>")));
        EXPECT_EQ(invitation.lastCode, 0u);
        const auto received = secureRecorder.received();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back().method, method);
        EXPECT_EQ(received.back().target, target);
        EXPECT_EQ(received.back().port, secure.port());
        // Escaped inside the action message, the body has to reach the server as real markup
        // again.
        EXPECT_EQ(received.back().body, "<ok/>");
        EXPECT_EQ(headerValue(received.back(), "Authorization"), "Bearer tok-123.secret");
        // The request names no content type, so this is the default; the next test shows that a
        // given one is kept.
        EXPECT_EQ(headerValue(received.back(), "Content-Type"), "application/xml");
        EXPECT_EQ(headerValue(received.back(), "X-Invite"), "7");
    }
    EXPECT_FALSE(logMentionsToken());
}

TEST_F(InvitationActionsTest, TheDirectCallKeepsAContentTypeOfAnySpellingAndReplacesEveryAuthorization) {
    ActionRequest request = requestTo(secureRecorder.url("/a"));
    request.headers = {{L"authorization", L"server value"}, {L"content-type", L"text/plain"}};
    EXPECT_EQ(sendInvitationActionViaHttp(request, L"x"), 0u);
    const Received received = secureRecorder.received().back();
    // Checks the whole list of values, since headerValue would hide a default added beside the
    // given type, or a second Authorization next to the one in small letters.
    EXPECT_EQ(headerValues(received, "Content-Type"), std::vector<std::string>{"text/plain"});
    EXPECT_EQ(headerValues(received, "Authorization"), std::vector<std::string>{"Bearer tok-123.secret"});
}

TEST_F(InvitationActionsTest, TheTokenNeverReachesAnUnlistedOrPlainHost) {
    context().allowedUrlPatterns.set({secureRecorder.url("/a"), plainRecorder.url("/a")});
    // The call itself still succeeds with 0 and the other headers arrive; only the Authorization
    // header is held back.
    EXPECT_EQ(sendInvitationActionViaHttp(requestTo(secureRecorder.url("/b")), L"x"), 0u);
    EXPECT_EQ(sendInvitationActionViaHttp(requestTo(plainRecorder.url("/a")), L"x"), 0u);
    ASSERT_EQ(secureRecorder.received().size(), 1u);
    ASSERT_EQ(plainRecorder.received().size(), 1u);
    for (const Received& received : {secureRecorder.received().front(), plainRecorder.received().front()}) {
        EXPECT_EQ(headerValue(received, "Authorization"), "(none)") << received.target;
        EXPECT_EQ(headerValue(received, "X-Invite"), "7");
    }
}

TEST_F(InvitationActionsTest, AnAddressThatIsNotHttpReachesTheConnectorEmpty) {
    // A file address gives the same code as the empty one below, so a scheme other than http or
    // https is not followed.
    EXPECT_EQ(sendInvitationActionViaHttp(requestTo(L"file:///etc/passwd"), L"x"), 4u);
    EXPECT_EQ(sendInvitationActionViaHttp(requestTo(L""), L"x"), 4u);
}

}  // namespace
