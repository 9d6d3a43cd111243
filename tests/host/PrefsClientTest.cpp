/*
 * Runs a PrefsClient against a recording host: a test scripts the reply to a message name, calls
 * the client, then reads back the message that went out. The reply must be set before the call it
 * is meant for, and it stays in force until it is replaced. The configuration tests add a step, in
 * which the scripted reply carries the path of a file written to a temporary folder and
 * loadLocalConfig follows that path. The fixture removes the folder once the test is over.
 */
#include "host/PrefsClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ClientTestSupport.h"

namespace {

using testing_support::routeOf;
using testing_support::XmlPairs;

class PrefsClientTest : public testing_support::ClientFixture {
  protected:
    // The path is still empty in a test that never called configure, so nothing is deleted then.
    void TearDown() override {
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

    PrefsClient makeClient(const std::wstring& appID) {
        return PrefsClient(&callbacks,
                           {L"LobbyPanel_BL", L"1.0", L"i-3", L"K5Prefs_CoreExt", L"1.0", appID, false});
    }
    // A second call for the same name replaces the earlier reply; the loops over several replies
    // depend on that.
    void reply(const std::wstring& name, const std::wstring& text) {
        host.setReply(L"K5Prefs_CoreExt", name, text);
    }

    // Writes a configuration file and points "GetLocalConfigXmlPath" at it.
    void configure(const std::string& content) {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/prefs-client-test-XXXXXX";
        // A fatal assertion leaves only this function: folder_ stays empty and the body of the
        // calling test goes on.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const std::filesystem::path file = folder_ / "K5Config.xml";
        // The unnamed stream is closed at the end of the statement, so the content is written out
        // before the client opens the file.
        std::ofstream(file) << content;
        reply(L"GetLocalConfigXmlPath", L"<result><output>" + file.wstring() + L"</output></result>");
    }

    // Initialized after the base class, so callbacks exists when makeClient takes its address.
    // makeClient must not touch folder_, which is constructed later.
    PrefsClient client = makeClient(L"com.quillon.qsl");

  private:
    std::filesystem::path folder_;
};

TEST_F(PrefsClientTest, GetValueAsksWithTheFieldsInOrder) {
    reply(L"GetValue", L"0");
    std::wstring value;
    // The second argument is the default sent along with the request. The value returned is the
    // host's "0", not this "1".
    EXPECT_TRUE(client.getPrefValue(L"k", L"1", value));
    EXPECT_EQ(value, L"0");
    EXPECT_EQ(routeOf(lastSent()),
              L"Applet to K5Prefs_CoreExt 1.0 from LobbyPanel_BL 1.0 i-3: GetValue, isAsync 0, flagC 0");
    EXPECT_EQ(lastPayload().name, "k5prefs");
    EXPECT_EQ(
        lastPayload().children,
        (XmlPairs{{"appID", "com.quillon.qsl"}, {"key", "k"}, {"default", "1"}, {"encrypted", "false"}}));
}

TEST_F(PrefsClientTest, SetValueSucceedsOnlyOnTheExactReplySuccess) {
    reply(L"SetValue", L"Success");
    EXPECT_TRUE(client.setPrefValue(L"k", L"v"));
    EXPECT_EQ(routeOf(lastSent()),
              L"Applet to K5Prefs_CoreExt 1.0 from LobbyPanel_BL 1.0 i-3: SetValue, isAsync 0, flagC 0");
    EXPECT_EQ(lastPayload().children, (XmlPairs{{"appID", "com.quillon.qsl"},
                                                {"key", "k"},
                                                {"value", "v"},
                                                {"encrypted", "false"},
                                                {"persist", "true"}}));
    // Differs from the accepted text only in the case of its first letter, so the match is
    // case-sensitive.
    reply(L"SetValue", L"success");
    EXPECT_FALSE(client.setPrefValue(L"k", L"v"));
    // From here on the host gives no answer at all, which has to count as a failure too.
    host.setAnswerNone(true);
    EXPECT_FALSE(client.setPrefValue(L"k", L"v"));
}

TEST_F(PrefsClientTest, EncryptedClientSaysSo) {
    PrefsClient encrypted(&callbacks, {L"a", L"1", L"i", L"K5Prefs_CoreExt", L"1.0", L"app", true});
    // No reply is scripted because only the request matters here; the result is discarded.
    std::wstring value;
    (void)encrypted.getPrefValue(L"k", L"", value);
    EXPECT_EQ(lastPayload().children.back(), (std::pair<std::string, std::string>{"encrypted", "true"}));
}

// The check asks for the table's key with the default "1", yet the answer must itself be "1": a
// reply of "true" leaves the feature off.
TEST_F(PrefsClientTest, FeatureSwitchIsOnOnlyForTheReplyOne) {
    const PreferenceKeyTable table = {{L"files", L"files.general.showTrayNotifications"}};
    const std::pair<const wchar_t*, bool> replies[] = {
        {L"1", true}, {L"0", false}, {L"true", false}, {L"", false}};
    for (const auto& [text, expected] : replies) {
        reply(L"GetValue", text);
        EXPECT_EQ(client.isFeatureEnabled(table, L"files"), expected) << "reply \"" << text << "\"";
        EXPECT_EQ(lastPayload().children[1].second, "files.general.showTrayNotifications");
        EXPECT_EQ(lastPayload().children[2].second, "1");
    }
    // Taken after the loop, so the comparison is with the requests already sent and not with zero.
    const size_t sent = host.sentMessages().size();
    EXPECT_FALSE(client.isFeatureEnabled(table, L"fonts"));
    EXPECT_EQ(host.sentMessages().size(), sent) << "an unknown namespace sends nothing";
}

TEST_F(PrefsClientTest, ConfigurationKeepsTheFirstValueAndSkipsMalformedEntries) {
    configure(R"(<K5Config>
  <config>
    <namespace name="n"><s name="k">first</s><s name="empty"></s><s>nameless</s></namespace>
    <namespace name="n"><s name="k">second</s><s name="other">2</s></namespace>
    <namespace name="childless"/>
    <namespace><s name="k">no name</s></namespace>
  </config>
  <redirections><hostRedirections>
    <link><from>a</from><to>b</to></link>
    <link><from>c</from><to></to></link>
    <link><from>a</from><to>z</to></link>
    <link><from>d</from><to>e</to></link>
  </hostRedirections></redirections>
</K5Config>)");
    PrefsClient lobby = makeClient(L"com.quillon.qslc.lobby");
    ASSERT_TRUE(lobby.loadLocalConfig());
    EXPECT_EQ(lastPayload().name, "k5prefs");
    EXPECT_EQ(lastPayload().children, (XmlPairs{{"appID", "com.quillon.qslc.lobby"}}));
    EXPECT_EQ(routeOf(lastSent()),
              L"Applet to K5Prefs_CoreExt 1.0 from LobbyPanel_BL 1.0 i-3: "
              L"GetLocalConfigXmlPath, isAsync 0, flagC 0");

    // The second "n" is merged into the first: it adds "other" but cannot replace "k". The entry
    // without a name attribute is kept under an empty key, while the entry without text and the
    // childless and unnamed namespaces leave no trace.
    const std::map<std::wstring, PrefsClient::Settings> expected = {
        {L"n", {{L"k", L"first"}, {L"", L"nameless"}, {L"other", L"2"}}}};
    EXPECT_EQ(lobby.namespaces(), expected);
    // Four links give two entries: "c" has no target, and the second "a" loses to the first.
    EXPECT_EQ(lobby.hostRedirections(), (std::map<std::wstring, std::wstring>{{L"a", L"b"}, {L"d", L"e"}}));
}

// A search that stopped at the first hostRedirections element would lose the pair e and f.
TEST_F(PrefsClientTest, EachLinkPairsItsOwnFromAndToAcrossRedirectionElements) {
    configure(R"(<K5Config><redirections>
  <hostRedirections><link><from>a</from><to>b</to></link><link><from>c</from><to>d</to></link></hostRedirections>
  <hostRedirections><link><from>e</from><to>f</to></link></hostRedirections>
</redirections></K5Config>)");
    ASSERT_TRUE(client.loadLocalConfig());
    EXPECT_EQ(client.hostRedirections(),
              (std::map<std::wstring, std::wstring>{{L"a", L"b"}, {L"c", L"d"}, {L"e", L"f"}}));
}

TEST_F(PrefsClientTest, ConfigurationThatCannotBeFoundOrReadLeavesTheMapsEmpty) {
    // The replies fail at successive steps, from text that is not XML, through a result without a
    // usable path, to a path where no file exists.
    const wchar_t* replies[] = {L"", L"not xml", L"<result/>", L"<result><output></output></result>",
                                L"<result><output>/nonexistent/K5Config.xml</output></result>"};
    for (const wchar_t* text : replies) {
        reply(L"GetLocalConfigXmlPath", text);
        EXPECT_FALSE(client.loadLocalConfig()) << "reply \"" << text << "\"";
    }
    // Now the path leads to a real file, but its XML is cut off, so the failure comes from parsing
    // the file itself.
    configure("<K5Config><config>");
    EXPECT_FALSE(client.loadLocalConfig());
    EXPECT_TRUE(client.namespaces().empty());
    EXPECT_TRUE(client.hostRedirections().empty());
}

TEST_F(PrefsClientTest, ReaderSwitchesThroughItsTable) {
    static const PreferenceKeyTable table = {{L"apps", L"apps.general.showTimelineNotifications"}};
    NotificationPreferenceReader reader{
        &table, std::make_unique<PrefsClient>(&callbacks,
                                              PrefsClientRoute{L"a", L"1", L"i", L"K5Prefs_CoreExt", L"1.0",
                                                               L"com.quillon.qsl.notifications"})};
    reply(L"GetValue", L"1");
    EXPECT_TRUE(reader.isFeatureEnabled(L"apps"));
    // The scripted reply is still "1"; the answer is off because this table has no entry for
    // "files".
    EXPECT_FALSE(reader.isFeatureEnabled(L"files"));
}

}  // namespace
