// The extensions the emulator plays itself, the scenario steps that expect a message or none, and the
// transcript's shortening of long runs.

#include <gtest/gtest.h>

#include "emulator/BuiltInExtensions.h"
#include "emulator/ContainerEmulator.h"
#include "emulator/Scenario.h"
#include "emulator/Transcript.h"

namespace {

// Sends a message to the host as the library would; the host's reply text.
std::wstring sendAsLibrary(emulator::ContainerEmulator& host, const std::wstring& targetID, const std::wstring& name,
                           const std::wstring& payload) {
    // The message carries a fixed source, LobbyPanel_BL, so the tests differ only in target, name
    // and payload.
    emulator::Delivery message;
    message.sourceID = L"LobbyPanel_BL";
    message.targetID = targetID;
    message.name = name;
    message.payload = payload;
    const RawMessage record = emulator::recordOf(message);
    ReplyReleaseFn release = nullptr;
    const wchar_t* reply = host.callbacks().send(&record, &release);
    // The reply is copied into text before release gets the pointer, so the returned string does
    // not depend on the host's buffer. A null reply becomes empty text.
    std::wstring text = reply == nullptr ? L"" : reply;
    // release stays null unless the host sets it during send, hence the check.
    if (release != nullptr) release(reply);
    return text;
}

// The field argument names the element that holds the value: GetValue requests pass default,
// SetValue requests pass value. The arguments go in unescaped, so they must be plain text that is
// valid inside XML.
std::wstring prefsRequest(const std::wstring& key, const std::wstring& field, const std::wstring& value) {
    return L"<k5prefs><appID>com.example</appID><key>" + key + L"</key><" + field + L">" + value + L"</" + field +
           L"></k5prefs>";
}

TEST(EmulatorExtensionsTest, LocalizationEchoesEachEntrysDefaultText) {
    const std::wstring reply = emulator::echoLocalizeData(
        L"<localize><localizeData><data>$$$/Tray/A=Hello &lt;b&gt;{0}&lt;/b&gt;=x</data><data>({0})</data>"
        L"</localizeData></localize>");
    // The first entry's text starts after the first equals sign only, so the later "=x" stays in
    // it. The whole entry, key included, is repeated in toLocalize, where the less-than sign stays
    // escaped and the greater-than sign does not. The second entry has no key, so its text equals
    // the entry.
    EXPECT_EQ(reply,
              L"<localizedData><data toLocalize=\"$$$/Tray/A=Hello &lt;b>{0}&lt;/b>=x\">Hello "
              L"&lt;b&gt;{0}&lt;/b&gt;=x</data><data toLocalize=\"({0})\">({0})</data></localizedData>");
    EXPECT_EQ(emulator::echoLocalizeData(L"not xml"), L"");
}

TEST(EmulatorExtensionsTest, PreferencesAreKeptInMemoryUnlessTheScenarioAnswers) {
    emulator::ContainerEmulator host;
    // Nothing is stored yet, so the default in the request comes back. After SetValue the same
    // request returns v1, which shows that a stored value wins over the default.
    EXPECT_EQ(sendAsLibrary(host, L"K5Prefs_CoreExt", L"GetValue", prefsRequest(L"k", L"default", L"dflt")), L"dflt");
    EXPECT_EQ(sendAsLibrary(host, L"K5Prefs_CoreExt", L"SetValue", prefsRequest(L"k", L"value", L"v1")), L"Success");
    EXPECT_EQ(sendAsLibrary(host, L"K5Prefs_CoreExt", L"GetValue", prefsRequest(L"k", L"default", L"dflt")), L"v1");
    EXPECT_EQ(host.preference(L"com.example", L"k"), L"v1");
    // A reply set on the host takes precedence over the value kept in memory: v1 is still stored,
    // yet the next read gives Failure.
    host.setReply(L"K5Prefs_CoreExt", L"GetValue", L"Failure");
    EXPECT_EQ(sendAsLibrary(host, L"K5Prefs_CoreExt", L"GetValue", prefsRequest(L"k", L"default", L"dflt")),
              L"Failure");
}

TEST(EmulatorExtensionsTest, ExpectMessageChecksTargetNameAndXPathTests) {
    emulator::ContainerEmulator host;
    (void)sendAsLibrary(host, L"LocManager_CoreExt", L"LocalizeData",
                        L"<localize><localizeData><data>a</data><data>b</data></localizeData></localize>");
    emulator::Scenario scenario;
    std::string error;
    // The message was sent before the scenario runs, and the first step still finds it. The second
    // fails on the count (two elements, not three) and the third on the target. The last step
    // passes although that earlier message had the same target and name.
    ASSERT_TRUE(emulator::parseScenario(
        R"(<scenario>
             <expectMessage target="LocManager_CoreExt" name="LocalizeData"><xpath>count(//data) = 2</xpath></expectMessage>
             <expectMessage target="LocManager_CoreExt" name="LocalizeData" timeoutMs="1"><xpath>count(//data) = 3</xpath></expectMessage>
             <expectMessage target="K5Container_BL" name="LocalizeData" timeoutMs="1"/>
             <expectNoMessage target="LocManager_CoreExt" name="LocalizeData" forMs="1"/>
           </scenario>)",
        scenario, error))
        << error;
    const auto failures = emulator::runScenario(scenario, host);
    // This has to be an ASSERT, as the next lines index both failures.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0], L"the library sent no \"LocalizeData\" to LocManager_CoreExt with count(//data) = 3");
    EXPECT_EQ(failures[1], L"the library sent no \"LocalizeData\" to K5Container_BL");
    // A malformed XPath is refused when the scenario is parsed, before any step runs.
    EXPECT_FALSE(emulator::parseScenario(
        "<scenario><expectMessage name=\"x\"><xpath>count(</xpath></expectMessage></scenario>", scenario, error));
}

TEST(EmulatorExtensionsTest, TranscriptShortensLongRunsOfMessagesAndElements) {
    emulator::TranscriptEntry entry;
    entry.kind = emulator::TranscriptEntry::Kind::Sent;
    entry.sent.targetID = L"LocManager_CoreExt";
    entry.sent.name = L"LocalizeData";
    entry.sent.payload = L"<list><data>1</data><data>2</data><data>3</data><data>4</data><data>5</data></list>";
    // Six equal entries give three full blocks and one line for #4 to #6. Within a payload, three
    // of the five data elements are kept and the other two become a "2 more" note, so the fourth
    // must not appear.
    const std::string text = emulator::formatTranscript(L"t", std::vector<emulator::TranscriptEntry>(6, entry), {});
    EXPECT_NE(text.find("#4-#6  library -> host  3 more \"LocalizeData\" to LocManager_CoreExt"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<!--... 2 more <data> ...-->"), std::string::npos) << text;
    EXPECT_EQ(text.find("<data>4</data>"), std::string::npos);
}

}  // namespace
