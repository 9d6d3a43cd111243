// The private cloud's accept and reject through the built library: the emulator is the container, the test
// plays the notification service and an HTTPS server on a port of its own. The panel UI hands the answer
// back with "HandleAcceptRejectViaHttp"; the library makes the call and tells the UI its result. And the
// Files panel request of a folder's tray click.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "processor/NotificationService.h"
#include "support/TestCertificates.h"

#include "notifications/collab/SharedCollabTestSupport.h"

namespace {

using namespace testing_support;

// The profile reply in SetUp hands this to the panel. The tests spell it out again as "Bearer
// private-token-42", so both must change together.
constexpr wchar_t kToken[] = L"private-token-42";

std::wstring wide(const std::string& text) {
    return StringUtils::fromUTF8(text);
}

class SharedPrivateRoadTest : public LoadedPanel {
  protected:
    void SetUp() override {
        clearProxyEnvironment();
        ASSERT_TRUE(certificates.valid());
        // Set before the panel is loaded, so the library finds the test root from its start; the
        // servers' certificates come from the same object.
        setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
        ASSERT_TRUE(secure.start());
        ASSERT_TRUE(other.start());
        ASSERT_TRUE(plain.start());
        // 443 is the default port of https: on it, a call that dropped the port from the address
        // would still arrive and the tests would not notice.
        ASSERT_NE(secure.port(), 443);
        LoadedPanel::SetUp();
        start();
        // The reply is in place before the sign-in, so the token is there whenever the panel asks
        // for the profile.
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      std::wstring(L"<profileData><AccessToken>") + kToken + L"</AccessToken></profileData>");
        service.signIn();
        // The allow-list names the test server and the plain one (which the scheme still refuses), not `other`.
        deliverFrom(L"K5Container_BL", L"UserContextData",
                    L"<feature-response><feature-entry id=\"com.quillon.orra.qsl.v1.collaboration.whitelisted.urls\" "
                    L"state=\"ENABLED\"><data>" +
                        wide(secure.url("/")) + L"{|}" + wide(plain.url("/")) + L"{|}" + closedAddress(L"/") +
                        L"{|}https://lobby-test-host.invalid/"
                        L"</data></feature-entry></feature-response>");
        // Neither cloud address is a test server's, so unless a test sends another cloud list, the
        // allow-list above decides whether a call is made.
        deliverFrom(L"K5Container_BL", L"UpdateCloudList",
                    L"<clouds><cloud><id>corp-1</id><name>Corp</name><assetStorageUri>https://assets.corp.example/"
                    L"</assetStorageUri><fileViewUri>https://files.corp.example/</fileViewUri>"
                    L"<jumpTargetClientId>c</jumpTargetClientId><jumpTargetScope>s</jumpTargetScope></cloud></clouds>");
    }
    void TearDown() override {
        (void)host.finalize(L"");
        LoadedPanel::TearDown();
    }

    void deliverFrom(const std::wstring& source, const std::wstring& name, const std::wstring& payload) {
        emulator::Delivery delivery = message(name, payload);
        delivery.sourceID = source;
        EXPECT_EQ(host.deliver(delivery).text, L"Success") << StringUtils::toUTF8(name);
    }
    // Callers pass the sentCount() they read before acting, so an earlier message of the same name
    // is not taken for the new one.
    [[nodiscard]] std::optional<emulator::SentMessage> waitFor(const std::wstring& target, const std::wstring& name,
                                                               size_t skip) {
        return host.waitForSent(
            [&](const emulator::SentMessage& sent) { return sent.targetID == target && sent.name == name; },
            std::chrono::seconds(10), skip);
    }

    // Files the notification as live data and waits until the panel shows it.
    void show(const SharedEnvelope& envelope, const wchar_t* data, const wchar_t* shownAs = L"UpdateNotification") {
        const size_t before = host.sentCount();
        deliverFrom(L"QNSClient_CoreExt", data, L"<notifications>" + envelope.text() + L"</notifications>");
        // A failed ASSERT leaves only this helper. The test goes on, and its later checks may fail
        // as a consequence.
        ASSERT_TRUE(waitFor(L"LobbyPanel_UI", shownAs, before)) << "not shown";
    }
    // The id is fixed because answer() sends and expects "inv-1". The cloudId matches the entry
    // delivered in SetUp.
    void showInvitation(const std::wstring& acceptURL, const std::wstring& rejectURL,
                        const wchar_t* type = kPrivateSharedLibraryType) {
        SharedPayload payload;
        payload.acceptURL = acceptURL;
        payload.rejectURL = rejectURL;
        SharedEnvelope envelope;
        envelope.id = L"inv-1";
        envelope.type = type;
        envelope.cloudId = L"corp-1";
        envelope.payload = payload.text();
        show(envelope, L"qslc.lobby.BL.Notifications.Updates.Data");
    }

    // Answers the invitation via HTTP with the index; the UI's report (id, previousState, response).
    [[nodiscard]] std::optional<std::wstring> answer(const std::wstring& index, const std::wstring& body,
                                                     const std::wstring& expectedReply = L"Success") {
        // Read before the delivery, since the report may already be sent by the time deliver()
        // returns.
        const size_t before = host.sentCount();
        EXPECT_EQ(host.deliver(message(L"HandleAcceptRejectViaHttp", viaHttpMessage(L"inv-1", index, body))).text,
                  expectedReply);
        const auto report = waitFor(L"LobbyPanel_UI", L"processSuccessFailureResponseViaHttp", before);
        // Checked after the wait for the report, so a hand-over sent at any point up to the report
        // is seen.
        EXPECT_TRUE(sentNamedAfter(host, before, L"runHttpUrl").empty()) << "this road never hands over";
        // An empty result compares unequal to any expected text, so a missing report fails the
        // caller's EXPECT_EQ without a null access here.
        if (!report) return std::nullopt;
        EXPECT_EQ(textOf(report->payload, L"/htmlData/id"), L"inv-1");
        // Both values go into one string, so a single comparison covers them: an accept that
        // succeeded reads "WAIT_ACCEPT 0".
        return textOf(report->payload, L"/htmlData/previousState") + L" " +
               textOf(report->payload, L"/htmlData/response");
    }

    // An allowed https address where nothing listens.
    [[nodiscard]] std::wstring closedAddress(const std::wstring& path) const {
        return L"https://127.0.0.1:" + std::to_wstring(closedPort) + path;
    }

    int closedPort = unusedPort();
    // Members are built in this order: the certificates before the two servers that use them, and
    // each server before the recorder that registers routes on it. The routes are therefore in
    // place before SetUp starts the servers.
    TestCertificates certificates;
    TestHttpServer secure{certificates};
    TestHttpServer other{certificates};
    // Built without certificates, so it speaks plain http.
    TestHttpServer plain;
    RecordingRoutes secureRequests{secure};
    RecordingRoutes otherRequests{other};
    RecordingRoutes plainRequests{plain};
    NotificationService service{host};
};

TEST_F(SharedPrivateRoadTest, AcceptAndRejectSendTheStoredRequestWithTheUIsBodyAndTheUsersToken) {
    // The addresses carry a query with "&", which has to survive both the JSON and the XML around
    // it.
    showInvitation(wide(secure.url("/invites/7/accept?from=panel&n=1")), wide(secure.url("/invites/7?why=no")));
    // The body already holds "&amp;" and is escaped once more for the message. The server must get
    // it with exactly one level left, as the check on received[0].body shows.
    EXPECT_EQ(answer(L"1", L"<answer>yes &amp; more</answer>"), L"WAIT_ACCEPT 0");
    EXPECT_EQ(answer(L"0", L"<answer>no</answer>"), L"WAIT_REJECT 0");

    const std::vector<ReceivedRequest> received = secureRequests.received();
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "PUT");
    EXPECT_EQ(received[0].target, "/invites/7/accept?from=panel&n=1");
    EXPECT_EQ(received[0].body, "<answer>yes &amp; more</answer>") << "the UI's text, not the stored body";
    // The stored request says "stored" here; the user's token must replace it, while the stored
    // X-Invite is passed on.
    EXPECT_EQ(received[0].header("Authorization"), "Bearer private-token-42");
    EXPECT_EQ(received[0].header("X-Invite"), "7");
    EXPECT_EQ(received[0].header("Content-Type"), "application/xml");
    EXPECT_EQ(received[1].method, "DELETE");
    EXPECT_EQ(received[1].target, "/invites/7?why=no");
    // The stored reject request has no body at all, yet the UI's text is sent with the DELETE.
    EXPECT_EQ(received[1].body, "<answer>no</answer>");
    EXPECT_EQ(received[1].header("Authorization"), "Bearer private-token-42");
    EXPECT_TRUE(otherRequests.received().empty());
}

TEST_F(SharedPrivateRoadTest, TheUIIsToldTheCallsResultCode) {
    // RecordingRoutes answers 404 under "/missing". That status reaches the UI as it is, whereas
    // the 200 of the other tests is reported as 0.
    showInvitation(wide(secure.url("/missing/7")), closedAddress(L"/x"));
    EXPECT_EQ(answer(L"1", L"<a/>"), L"WAIT_ACCEPT 404");
    EXPECT_EQ(answer(L"0", L"<a/>"), L"WAIT_REJECT 68") << "nothing listening";
}

TEST_F(SharedPrivateRoadTest, AnUnknownHostIsReportedAsSuch) {
    // The ".invalid" top-level domain is reserved and never resolves, so the test does not depend
    // on the network it runs in.
    showInvitation(L"https://lobby-test-host.invalid/accept", L"https://lobby-test-host.invalid/reject");
    EXPECT_EQ(answer(L"1", L"<a/>"), L"WAIT_ACCEPT 178");
}

TEST_F(SharedPrivateRoadTest, AnHttpAddressOrAHostOffTheListGetsNothingAndTheUIHears177) {
    // Each address breaks one condition: the first is listed but not https, the second is https
    // but not listed.
    showInvitation(wide(plain.url("/accept")), wide(other.url("/reject")));
    EXPECT_EQ(answer(L"1", L"<a/>"), L"WAIT_ACCEPT 177");
    EXPECT_EQ(answer(L"0", L"<a/>"), L"WAIT_REJECT 177");
    // The code alone would not prove that no call went out, so the servers' own records are
    // checked too.
    EXPECT_TRUE(plainRequests.received().empty());
    EXPECT_TRUE(otherRequests.received().empty());
    EXPECT_TRUE(secureRequests.received().empty());
}

TEST_F(SharedPrivateRoadTest, ACloudsOwnHttpsAddressCountsAsListedWhileTheListHoldsTheCloud) {
    // This list no longer names the test server, so only the cloud's own address can let the
    // accept call through.
    deliverFrom(L"K5Container_BL", L"UserContextData",
                L"<feature-response><feature-entry id=\"com.quillon.orra.qsl.v1.collaboration.whitelisted.urls\" "
                L"state=\"ENABLED\"><data>https://shared.example/</data></feature-entry></feature-response>");
    // The asset address lies on the test server under "/cloud/" and stays the same for either id;
    // only the id changes between the two calls.
    const auto cloudList = [this](const std::wstring& id) {
        deliverFrom(L"K5Container_BL", L"UpdateCloudList",
                    L"<clouds><cloud><id>" + id + L"</id><name>Corp</name><assetStorageUri>" + wide(secure.url("/cloud/")) +
                        L"</assetStorageUri><fileViewUri>http://files.corp.example/</fileViewUri>"
                        L"<jumpTargetClientId>c</jumpTargetClientId><jumpTargetScope>s</jumpTargetScope></cloud></clouds>");
    };
    cloudList(L"corp-1");
    showInvitation(wide(secure.url("/cloud/accept")), wide(secure.url("/cloud/reject")));
    EXPECT_EQ(answer(L"1", L"<a/>"), L"WAIT_ACCEPT 0");
    // The same address is still on the list, now under corp-2, but the invitation names corp-1.
    // The refusal shows that the invitation's own cloud counts, and that it is looked up when the
    // answer comes, not when the invitation is filed.
    cloudList(L"corp-2");  // the invitation's cloud left the list
    EXPECT_EQ(answer(L"0", L"<a/>"), L"WAIT_REJECT 177");

    const std::vector<ReceivedRequest> received = secureRequests.received();
    // Just the accept arrived; the refused reject left no trace on the server.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].target, "/cloud/accept");
    EXPECT_EQ(received[0].header("Authorization"), "Bearer private-token-42");
}

TEST_F(SharedPrivateRoadTest, APublicNamespaceMakesNoCallAndTellsTheUINothing) {
    // The address is allowed and the cloudId is set as in the other tests, so the public type is
    // what makes the difference.
    showInvitation(wide(secure.url("/accept")), wide(secure.url("/reject")), kSharedFolderType);
    const size_t before = host.sentCount();
    // Delivered directly and not through answer(), which would wait up to ten seconds for a report
    // that is not expected here.
    EXPECT_EQ(host.deliver(message(L"HandleAcceptRejectViaHttp", viaHttpMessage(L"inv-1", L"1", L"<a/>"))).text,
              L"Failure");
    EXPECT_TRUE(sentNamedAfter(host, before, L"processSuccessFailureResponseViaHttp").empty());
    EXPECT_TRUE(sentNamedAfter(host, before, L"runHttpUrl").empty());
    EXPECT_TRUE(secureRequests.received().empty());
}

TEST_F(SharedPrivateRoadTest, AFolderTrayClickAsksTheFilesPanelWithoutTheContainerWindow) {
    SharedPayload payload;
    // The address lies under the fileViewUri that SetUp gave corp-1.
    payload.itemURL = L"https://files.corp.example/f/1?view=grid";
    SharedEnvelope folder;
    folder.id = L"f-1";
    folder.type = kPrivateSharedFolderType;
    folder.subType = L"sharing.invite.accept.other";
    folder.cloudId = L"corp-1";
    folder.payload = payload.text();
    show(folder, L"qslc.lobby.BL.Notifications.Timeline.Data", L"FreshTimelineNotification");

    // Counted after the notification is shown, so only messages caused by the click are examined.
    const size_t before = host.sentCount();
    EXPECT_EQ(host.deliver(message(L"timelineViewOSTrayAction",
                                   L"<data><actionMessage><id>f-1</id></actionMessage><context>RestrictPopup</context>"
                                   L"</data>"))
                  .text,
              L"Success");
    const auto sent = sentNamedAfter(host, before, L"openFolderForCloud");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(routeOf(sent[0]),
              L"Applet to FilesPanel_BL 1.0 from LobbyPanel_BL 1.0 instance-7: openFolderForCloud, isAsync 1, flagC 0");
    // The folder address keeps its query, and the cloudId comes from the envelope, not from the
    // click, which carries just the notification's id.
    EXPECT_EQ(sent[0].payload,
              L"<request><folderURL>https://files.corp.example/f/1?view=grid</folderURL><cloudId>corp-1</cloudId>"
              L"</request>");
    EXPECT_TRUE(sentNamedAfter(host, before, L"ShowContainerWindow").empty());
}

}  // namespace
