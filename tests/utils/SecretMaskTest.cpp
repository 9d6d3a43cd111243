// Secrets are masked wherever they stand in text meant for people: log lines and transcripts.

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"
#include "utils/LogSink.h"
#include "utils/SecretMask.h"

namespace {

// A case pairs an input with the whole expected output, so it checks that the secret is gone and
// that the text around it is unchanged. Masking goes by name: keyboard=us stays although key=k3 is
// masked, and an empty secret element stays empty instead of gaining the mask.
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
        EXPECT_EQ(orra::maskSecrets(text), expected) << testing::PrintToString(std::wstring(text));
    }
}

TEST(SecretMaskTest, RegisteredLiteralsAreMaskedAnywhere) {
    // The note element has no secret name, so the masks in the next check can come only from the
    // registered value. Both occurrences have to go, not just the first.
    orra::registerSecret(L"s3cr3t-value");
    EXPECT_EQ(orra::maskSecrets(L"<note>s3cr3t-value and s3cr3t-value</note>"), L"<note>**** and ****</note>");
    // Registered values outlast the call that uses them and would change what later tests see, so
    // they are dropped here. The last check shows that the same text then passes unmasked.
    orra::forgetRegisteredSecrets();
    EXPECT_EQ(orra::maskSecrets(L"s3cr3t-value"), L"s3cr3t-value");
}

// A long payload is masked in one linear pass: neither the stack nor the time grows with its length.
TEST(SecretMaskTest, ABearerValueIsLearnedAlsoPercentEncodedAsAnAddressCarriesIt) {
    // The address stands before the bearer value and its parameter is just t, so the value must be
    // learned before the text ahead of it is masked. Percent-encoded, + is %2B, / is %2F and = is
    // %3D, which turns tok+en/42= into the form in the address.
    EXPECT_EQ(orra::maskSecrets(L"<url>https://p.example/a?t=tok%2Ben%2F42%3D</url><val>Bearer tok+en/42=</val>"),
              L"<url>https://p.example/a?t=****</url><val>Bearer ****</val>");
    // No bearer word stands in this text: both forms are masked from what the call before it
    // learned.
    EXPECT_EQ(orra::maskSecrets(L"later: tok+en/42= and tok%2Ben%2F42%3D"), L"later: **** and ****");
    // The five-letter value is masked right after Bearer but not remembered. If it were, the
    // ordinary word at the end would vanish too.
    EXPECT_EQ(orra::maskSecrets(L"Bearer short and short"), L"Bearer **** and short") << "too short to learn";
    orra::forgetRegisteredSecrets();
    EXPECT_EQ(orra::maskSecrets(L"later: tok+en/42="), L"later: tok+en/42=");
}

TEST(SecretMaskTest, AMebibytePayloadIsMasked) {
    // The size counts characters, 1,048,576 of them, so the text takes four times as many bytes
    // where wchar_t has four.
    const std::wstring word(1024 * 1024, L'w');
    EXPECT_EQ(orra::maskSecrets(word), word);
    // The same word stands under token and under text, and the second copy stays: a value masked
    // for its element's name is not remembered as a bearer value is.
    const std::wstring payload = L"<token>" + word + L"</token><text>" + word + L"</text>";
    EXPECT_EQ(orra::maskSecrets(payload), L"<token>****</token><text>" + word + L"</text>");
    // The 23-character piece is full of beginnings that lead to no secret: an attribute, a quoted
    // key, an unclosed tag, query parameters. About 45,600 repeats make it slow if each beginning
    // is searched to the text's end.
    std::wstring mixed;
    while (mixed.size() < 1024 * 1024) mixed += L"a=\"b\" \"c\": <d e ?f=g&h ";
    EXPECT_EQ(orra::maskSecrets(mixed), mixed);
}

TEST(SecretMaskTest, PanelAndUtilityLinesReachTheHostWithTheirSecretsMasked) {
    // The capture has to exist before the two log calls, or their lines would be missed.
    testing_support::LogCapture capture;
    const std::wstring envelope =
        LR"(<notification><payload>{"request":{"headers":{"Authorization":"Bearer abc.def"}}}</payload>)"
        LR"(<accessToken>tok-123</accessToken></notification>)";
    orra::logPanel(orra::LogLevel::Debug, L"LobbyPanel_BL", L"LobbyAppBLMessageProcessor::timelineViewAction : %s",
                   envelope);
    orra::logUtility(nullptr, orra::LogLevel::Debug, L"HTTPConnector", L"Request %s", L"Cookie: session=42");
    // Without this count the loop below would pass on an empty capture.
    ASSERT_EQ(capture.count(), 2u);
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.text.find(L"abc.def"), std::wstring::npos) << line.text;
        EXPECT_EQ(line.text.find(L"tok-123"), std::wstring::npos) << line.text;
        EXPECT_EQ(line.text.find(L"session=42"), std::wstring::npos) << line.text;
    }
    // Masking must leave the line readable: the message prefix and the start of the envelope are
    // still there.
    EXPECT_TRUE(capture.contains(L"LobbyAppBLMessageProcessor::timelineViewAction : <notification>"));
}

}  // namespace
