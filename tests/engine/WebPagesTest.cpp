// Jump URLs through the container's sign-on, the no-network alert, the server probe and the access token.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "engine/ContainerQueries.h"
#include "engine/EngineFixture.h"
#include "engine/WebPages.h"
#include "support/TestHttpServer.h"
#include "utils/StringUtils.h"

namespace {

using testing_support::EngineFixture;

class WebPagesTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // With a single pattern set here, a target outside it exercises either the refusal or the
        // installation's own patterns.
        context().allowedUrlPatterns.set({L"https://good.example/docs"});
    }

    // The other fields are fixed, so the target address is the only thing that differs between
    // jumps.
    [[nodiscard]] static JumpURLRequest jumpTo(const std::wstring& url) {
        JumpURLRequest request;
        request.clientId = L"SkyloftWeb1";
        request.redirectURI = url;
        request.scope = L"openid,skyloft";
        request.responseType = L"token";
        return request;
    }
};

struct JumpCase {
    const wchar_t* containerResult;
    bool opened;
    const wchar_t* followUp;  // the message the panel sends after the jump, none for none
};

TEST_F(WebPagesTest, TheContainersResultDecidesAndNetworkAndProxyFailuresAreShown) {
    const JumpCase cases[] = {
        {L"0", true, nullptr},           {L"1", true, nullptr},
        {L"66", false, L"ShowAlert"},    {L"68", false, L"ShowAlert"},
        {L"190", false, L"ShowProxyDialog"}, {L"191", false, L"ShowProxyDialog"},
    };
    for (const JumpCase& item : cases) {
        host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", item.containerResult);
        // Messages pile up over the cases, so the count before the call is the index of the first
        // message it sends: the jump sits at before, and a follow-up, if there is one, at before +
        // 1.
        const size_t before = sentSinceSetUp().size();
        EXPECT_EQ(openQIDJumpURLAndHandleErrors(jumpTo(L"https://good.example/docs/page")), item.opened)
            << "result " << testing::PrintToString(std::wstring(item.containerResult));
        const auto sent = sentSinceSetUp();
        ASSERT_GT(sent.size(), before);
        EXPECT_EQ(sent[before].name, L"OpenQIDJumpURL");
        if (item.followUp == nullptr) {
            EXPECT_EQ(sent.size(), before + 1);
        } else {
            ASSERT_EQ(sent.size(), before + 2);
            EXPECT_EQ(sent.back().name, item.followUp);
        }
    }
    // Results 66 and 68 each sent an alert; the first of them is checked for the no_network text.
    const auto alerts = sentNamed(L"ShowAlert");
    ASSERT_FALSE(alerts.empty());
    EXPECT_NE(alerts.front().payload.find(L"no_network"), std::wstring::npos);
}

TEST_F(WebPagesTest, ATargetOffTheListOrNotOnTheWebIsNeverHandedToTheContainer) {
    // The container would report success, so a false answer can only come from the check made
    // ahead of the request.
    host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", L"0");
    for (const wchar_t* url : {L"https://evil.net/docs", L"file:///etc/passwd", L"javascript:alert(1)",
                               L"https://good.example@evil.net/docs", L""}) {
        EXPECT_FALSE(openQIDJumpURLAndHandleErrors(jumpTo(url))) << testing::PrintToString(std::wstring(url));
    }
    EXPECT_TRUE(sentNamed(L"OpenQIDJumpURL").empty());
    EXPECT_EQ(host.logLines().back().level, 40u);
}

TEST_F(WebPagesTest, TheInstallationsOwnPatternsAreAllowedToo) {
    host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", L"0");
    // This host is not covered by the pattern from SetUp, so it passes only if the installation's
    // patterns are consulted besides that one.
    EXPECT_TRUE(openQIDJumpURLAndHandleErrors(jumpTo(L"https://files.skyloft.quillon.com/share/1")));
}

TEST_F(WebPagesTest, TheProbeKeepsSchemeAndPortAndSendsAGetWithoutBody) {
    // Proxy variables in the environment could route the probe away from the local server, so they
    // are cleared first.
    testing_support::clearProxyEnvironment();
    testing_support::TestHttpServer server;
    std::mutex lock;
    std::string method;
    std::string path;
    // The starting value 99 differs from the 0 expected below, so a handler that never ran can't
    // pass for a request without a body.
    size_t bodySize = 99;
    server.routes().Get("/health", [&](const httplib::Request& request, httplib::Response& response) {
        // The handler runs on a server thread, so it and the checks at the end both take the lock
        // to touch the captured values.
        std::lock_guard guard(lock);
        method = request.method;
        path = request.path;
        bodySize = request.body.size();
        response.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(server.start());
    EXPECT_EQ(checkServerReachable(StringUtils::fromUTF8(server.url("/health?probe=1"))), 0);
    std::lock_guard guard(lock);
    EXPECT_EQ(method, "GET");
    // The path leaves out the query, so it is /health although the probe asked for
    // /health?probe=1.
    EXPECT_EQ(path, "/health");
    EXPECT_EQ(bodySize, 0u);
}

TEST_F(WebPagesTest, TheProbeOfANonAddressStillAnswersTheConnectorsCode) {
    // 0 means reachable, so text that is no address has to give another code and not pass as
    // success.
    EXPECT_NE(checkServerReachable(L"not a url"), 0);
}

TEST_F(WebPagesTest, TheAccessTokenIsFoundAndNeverLogged) {
    host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                  L"<profileData><AccessToken>eyJ.secret-token.sig</AccessToken></profileData>");
    std::wstring token;
    ASSERT_TRUE(fetchAccessToken(*context().containerClient, token));
    EXPECT_EQ(token, L"eyJ.secret-token.sig");
    EXPECT_EQ(host.logLines().back().text, L"Fetched access token");
    // Each line is searched, not just the last, and for the middle part of the token, so a token
    // logged with its ends cut off would be found too.
    for (const emulator::LogLine& line : host.logLines()) {
        EXPECT_EQ(line.text.find(L"secret-token"), std::wstring::npos) << "a token reached the log";
    }
}

struct TokenFailure {
    const wchar_t* profile;
    const wchar_t* logged;
};

TEST_F(WebPagesTest, AProfileWithoutATokenIsAFailureAndNeverLogsThatOneWasFetched) {
    // The rows fail at successive stages: no profile text, text that does not parse as XML, and
    // valid XML with no AccessToken element. Each stage has its own log text.
    const TokenFailure cases[] = {
        {L"", L"Failed to fetch Access token"},
        {L"not xml", L"Failed to init xml with access token string"},
        {L"<profileData><userId>u</userId></profileData>", L"Failed to get Access token from fetched token string"},
    };
    for (const TokenFailure& item : cases) {
        host.setReply(L"K5Container_BL", L"GetUserProfileXml", item.profile);
        // The preset value shows that a failure leaves the caller's string untouched.
        std::wstring token = L"kept";
        EXPECT_FALSE(fetchAccessToken(*context().containerClient, token));
        EXPECT_EQ(token, L"kept");
        EXPECT_EQ(host.logLines().back().text, item.logged);
        EXPECT_EQ(host.logLines().back().level, 50u);
    }
    // The check in the loop sees only the last line of each case. This one goes through the whole
    // log, so a success message followed by a failure would be caught.
    for (const emulator::LogLine& line : host.logLines()) {
        EXPECT_NE(line.text, L"Fetched access token");
    }
}

}  // namespace
