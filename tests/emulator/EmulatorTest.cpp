// The emulator's own parts: secret masking, scenarios and the transcript.

#include <gtest/gtest.h>

#include "emulator/Scenario.h"
#include "emulator/SecretMask.h"
#include "emulator/Transcript.h"

namespace {

TEST(SecretMaskTest, SecretValuesAreMaskedWhereverTheyStand) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"<JumpUrlData><proxyUserName>u</proxyUserName><proxyPassword>p4ss</proxyPassword></JumpUrlData>",
         L"<JumpUrlData><proxyUserName>u</proxyUserName><proxyPassword>****</proxyPassword></JumpUrlData>"},
        {L"<proxy-password a=\"1\">x</proxy-password>", L"<proxy-password a=\"1\">****</proxy-password>"},
        {L"<user accessToken=\"abc\" id='7' refresh_token='r'/>",
         L"<user accessToken=\"****\" id='7' refresh_token='****'/>"},
        {L"{\"access_token\":\"abc\\\"d\",\"name\":\"n\"}", L"{\"access_token\":\"****\",\"name\":\"n\"}"},
        {L"Cookie: <cookie>c=1</cookie> and <Authorization>Bearer z</Authorization>",
         L"Cookie: <cookie>****</cookie> and <Authorization>****</Authorization>"},
        {L"<proxyPassword></proxyPassword><tokenless/>", L"<proxyPassword></proxyPassword><tokenless/>"},
        {L"plain text", L"plain text"},
        // CDATA under a secret element.
        {L"<proxyPassword><![CDATA[p<4>ss]]></proxyPassword><name><![CDATA[n]]></name>",
         L"<proxyPassword><![CDATA[****]]></proxyPassword><name><![CDATA[n]]></name>"},
        // Header-style lines, in any case, the whole value after the colon.
        {L"GET /x\r\nAuthorization: Bearer abc.def\r\nHost: h\r\n",
         L"GET /x\r\nAuthorization: ****\r\nHost: h\r\n"},
        {L"proxy-authorization: Basic dTpw\nCOOKIE: a=1; b=2\nSet-Cookie: s=3; Path=/\nX-API-KEY:k9",
         L"proxy-authorization: ****\nCOOKIE: ****\nSet-Cookie: ****\nX-API-KEY:****"},
        {L"<header>Cookie: sid=42</header>", L"<header>Cookie: ****</header>"},
        {L"{\"headers\":\"x-api-key: k1\",\"x-api-key\":\"k2\"}",
         L"{\"headers\":\"x-api-key: ****\",\"x-api-key\":\"****\"}"},
        {L"sent with bearer eyJ.x-y_z and Bearer\tq", L"sent with bearer **** and Bearer\t****"},
        // Query parameters named like secrets, also in escaped XML text.
        {L"https://h/p?access_token=t1&page=2&api_key=k#top", L"https://h/p?access_token=****&page=2&api_key=****#top"},
        {L"<url>https://h/p?id=1&amp;token=t2&amp;key=k3</url>",
         L"<url>https://h/p?id=1&amp;token=****&amp;key=****</url>"},
        {L"/login?user=u&password=pw&keyboard=us", L"/login?user=u&password=****&keyboard=us"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(emulator::maskSecrets(text), expected) << testing::PrintToString(std::wstring(text));
    }
}

TEST(SecretMaskTest, RegisteredLiteralsAreMaskedAnywhere) {
    emulator::registerSecret(L"s3cr3t-value");
    EXPECT_EQ(emulator::maskSecrets(L"<note>s3cr3t-value and s3cr3t-value</note>"), L"<note>**** and ****</note>");
    emulator::forgetRegisteredSecrets();
    EXPECT_EQ(emulator::maskSecrets(L"s3cr3t-value"), L"s3cr3t-value");
}

// A long payload is masked in one linear pass: neither the stack nor the time grows with its length.
TEST(SecretMaskTest, AMebibytePayloadIsMasked) {
    const std::wstring word(1024 * 1024, L'w');
    EXPECT_EQ(emulator::maskSecrets(word), word);
    const std::wstring payload = L"<token>" + word + L"</token><text>" + word + L"</text>";
    EXPECT_EQ(emulator::maskSecrets(payload), L"<token>****</token><text>" + word + L"</text>");
    std::wstring mixed;
    while (mixed.size() < 1024 * 1024) mixed += L"a=\"b\" \"c\": <d e ?f=g&h ";
    EXPECT_EQ(emulator::maskSecrets(mixed), mixed);
}

TEST(ScenarioTest, StepsAndRepliesAreReadInOrder) {
    emulator::Scenario scenario;
    std::string error;
    ASSERT_TRUE(emulator::parseScenario(R"(<scenario title="t">
        <replies><reply target="K5Container_BL" name="GetUserProfileXml"><profile><id>1</id></profile></reply></replies>
        <initialize><CommandLineArguments><appletID>A</appletID></CommandLineArguments></initialize>
        <deliver name="N" from="S" version="1" missing="payload, name"><payload><![CDATA[<broken]]></payload></deliver>
        <expectReply>InvalidArguments</expectReply>
        <waitFor name="W" timeoutMs="5"/>
        <finalize text="bye"/>
    </scenario>)",
                                        scenario, error))
        << error;
    EXPECT_EQ(scenario.title, L"t");
    ASSERT_EQ(scenario.replies.size(), 1u);
    EXPECT_EQ(scenario.replies[0].reply, L"<profile><id>1</id></profile>");
    ASSERT_EQ(scenario.steps.size(), 5u);
    EXPECT_EQ(scenario.steps[0].text, L"<CommandLineArguments><appletID>A</appletID></CommandLineArguments>");
    const emulator::Delivery& delivery = scenario.steps[1].delivery;
    EXPECT_EQ(delivery.name, L"N");
    EXPECT_EQ(delivery.sourceID, L"S");
    EXPECT_EQ(delivery.version, 1u);
    EXPECT_EQ(delivery.payload, L"<broken");
    EXPECT_EQ(delivery.missing, (std::set<std::wstring>{L"payload", L"name"}));
    EXPECT_EQ(scenario.steps[2].text, L"InvalidArguments");
    EXPECT_EQ(scenario.steps[3].timeout, std::chrono::milliseconds(5));
    EXPECT_EQ(scenario.steps[4].text, L"bye");
}

TEST(ScenarioTest, UnknownStepIsRefused) {
    emulator::Scenario scenario;
    std::string error;
    EXPECT_FALSE(emulator::parseScenario("<scenario><explode/></scenario>", scenario, error));
    EXPECT_NE(error.find("explode"), std::string::npos);
    EXPECT_FALSE(emulator::parseScenario("<notascenario/>", scenario, error));
    EXPECT_FALSE(emulator::parseScenario("<scenario>", scenario, error));
}

TEST(ScenarioTest, FailedExpectationsAreCollectedAndNoted) {
    emulator::Scenario scenario;
    std::string error;
    ASSERT_TRUE(
        emulator::parseScenario("<scenario><expectReply>x</expectReply><waitFor name=\"Never\" "
                                "timeoutMs=\"1\"/><driveClients/></scenario>",
                                scenario, error));
    emulator::ContainerEmulator host;
    const auto failures = emulator::runScenario(scenario, host);
    EXPECT_EQ(failures.size(), 3u);
    const std::string transcript = emulator::formatTranscript(L"t", host.transcript(), host.logLines());
    EXPECT_NE(transcript.find("EXPECTATION FAILED: the library sent no \"Never\""), std::string::npos);
}

TEST(TranscriptTest, SentMessageBlockShowsAddressesPayloadAndMaskedReply) {
    emulator::TranscriptEntry entry;
    entry.kind = emulator::TranscriptEntry::Kind::Sent;
    entry.sent.type = L"Applet";
    entry.sent.targetID = L"K5Container_BL";
    entry.sent.targetVersion = L"1.0";
    entry.sent.sourceID = L"LobbyPanel_BL";
    entry.sent.name = L"GetProxyCredentials";
    entry.sent.payload = L"<container/>";
    entry.sent.reply =
        L"<proxy-preferences><proxy-password>hidden-value</proxy-password></proxy-preferences>";
    const std::string text = emulator::formatTranscript(
        L"t", {entry}, {{30, L"LobbyPanelBL", L"", L"token=<accessToken>a</accessToken>"}});
    EXPECT_NE(text.find("library -> host  Applet \"GetProxyCredentials\"  (reply read)"), std::string::npos);
    EXPECT_NE(text.find("to: K5Container_BL 1.0"), std::string::npos);
    EXPECT_NE(text.find("<proxy-password>****</proxy-password>"), std::string::npos);
    EXPECT_EQ(text.find("hidden-value"), std::string::npos);
    EXPECT_NE(text.find("[INFO ] LobbyPanelBL: token=<accessToken>****</accessToken>"), std::string::npos);
}

}  // namespace
