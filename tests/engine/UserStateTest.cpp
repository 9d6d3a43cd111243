// The user state record and the quick-start guide state, against the emulator's preferences extension.

#include <gtest/gtest.h>

#include "engine/UserStateRecord.h"
#include "engine/EngineFixture.h"
#include "host/PrefsClient.h"
#include "support/XmlFields.h"

namespace {

using testing_support::EngineFixture;
using testing_support::parseRoot;
using testing_support::XmlPairs;

constexpr wchar_t kLobby[] = L"com.quillon.qslc.lobby";

// The member record is a separate object from context().userState. The record tests drive it
// directly through load and save, while the guide tests go through the context and its own state;
// both use the same emulated preferences.
class UserStateRecordTest : public EngineFixture {
  protected:
    PrefsClient& prefs() { return *context().lobbyPrefs; }

    // The (key, value) of every SetValue request sent.
    [[nodiscard]] XmlPairs writes() const {
        XmlPairs pairs;
        for (const emulator::SentMessage& sent : sentNamed(L"SetValue")) {
            const auto payload = parseRoot(sent.payload);
            std::string key;
            std::string value;
            // Fields are found by name, so their order in the payload is free; a missing one
            // leaves an empty string in the pair.
            for (const auto& [name, text] : payload.children) {
                if (name == "key") key = text;
                if (name == "value") value = text;
            }
            pairs.emplace_back(key, value);
        }
        return pairs;
    }

    UserStateRecord record;
};

TEST_F(UserStateRecordTest, AfterAResetEveryValueIsZeroAndNothingIsIgnored) {
    // Other values go in first, since resetting an untouched record would prove nothing.
    record.setValue(UserStateValue::AddFontStep, L"2");
    record.setIgnoredUpdatesFromList(L"a,b");
    ASSERT_TRUE(record.resetGettingStartedState());
    for (const UserStateValue value : {UserStateValue::DownloadUpdateStep, UserStateValue::AddFileStep,
                                       UserStateValue::AddFontStep, UserStateValue::LinkPortfolyStep,
                                       UserStateValue::NotificationsExist}) {
        EXPECT_EQ(record.value(value), L"0");
    }
    EXPECT_FALSE(record.isUpdateIgnored(L"a"));
    EXPECT_EQ(record.getString(), L"");
}

TEST_F(UserStateRecordTest, LoadingTakesStoredValuesAndCollapsesRepeatedIgnoredUpdates) {
    host.setPreference(kLobby, L"GettingStartedAddFile", L"1");
    host.setPreference(kLobby, L"IgnoredUpdates", L"up-1,up-2,up-1");
    record.loadGettingStartedState(prefs());
    EXPECT_EQ(record.value(UserStateValue::AddFileStep), L"1");
    EXPECT_EQ(record.value(UserStateValue::AddFontStep), L"0") << "an unset key answers the default";
    // The text is kept as it was read, repeat included, while isUpdateIgnored merely answers
    // whether an id is in the list.
    EXPECT_EQ(record.getString(), L"up-1,up-2,up-1");
    EXPECT_TRUE(record.isUpdateIgnored(L"up-1"));
    EXPECT_TRUE(record.isUpdateIgnored(L"up-2"));
    EXPECT_FALSE(record.isUpdateIgnored(L"up-3"));
}

TEST_F(UserStateRecordTest, AFailedOrEmptyReadKeepsWhatTheRecordHeld) {
    for (const std::wstring reply : {L"Failure", L""}) {
        // Set anew on each pass, so the second reply is tested against known values and not
        // against what the first one left.
        record.setValue(UserStateValue::LinkPortfolyStep, L"2");
        record.setIgnoredUpdatesFromList(L"kept");
        host.setReply(L"K5Prefs_CoreExt", L"GetValue", reply);
        record.loadGettingStartedState(prefs());
        EXPECT_EQ(record.value(UserStateValue::LinkPortfolyStep), L"2");
        EXPECT_TRUE(record.isUpdateIgnored(L"kept")) << "reply " << testing::PrintToString(reply);
    }
}

TEST_F(UserStateRecordTest, SavingWritesOnlyTheValuesThatDifferFromAReset) {
    ASSERT_TRUE(record.saveGettingStartedState(prefs()));
    EXPECT_EQ(writes(), XmlPairs{}) << "all \"0\" and no ignored list: no request";
    record.setValue(UserStateValue::AddFontStep, L"2");
    ASSERT_TRUE(record.saveGettingStartedState(prefs()));
    // An unset key loads as the default, so the values still at "0" need no request.
    EXPECT_EQ(writes(), (XmlPairs{{"GettingStartedAddFont", "2"}}));
}

using QuickStartGuideTest = UserStateRecordTest;

TEST_F(QuickStartGuideTest, AStepReportIsStoredAndWrittenOnce) {
    // The panel name is translated to a preference key, here FilesPanel_BL to
    // GettingStartedAddFile. The report has to show up in three places: the context's state, a
    // single SetValue request and the emulated store.
    EXPECT_TRUE(context().setGettingStartedState(L"FilesPanel_BL", L"1"));
    EXPECT_EQ(context().userState.value(UserStateValue::AddFileStep), L"1");
    EXPECT_EQ(writes(), (XmlPairs{{"GettingStartedAddFile", "1"}}));
    EXPECT_EQ(host.preference(kLobby, L"GettingStartedAddFile"), L"1");
}

TEST_F(QuickStartGuideTest, ADismissedStepIgnoresEveryLaterReport) {
    EXPECT_TRUE(context().setGettingStartedState(L"FontsPanel_BL", L"2"));
    // Counted after the first write, so a further request would show. The later report is still
    // answered true: ignoring it is not a failure.
    const size_t written = writes().size();
    EXPECT_TRUE(context().setGettingStartedState(L"FontsPanel_BL", L"1"));
    EXPECT_EQ(writes().size(), written) << "no request for a step at \"2\"";
    EXPECT_EQ(context().userState.value(UserStateValue::AddFontStep), L"2");
}

TEST_F(QuickStartGuideTest, NotificationsExistAndTheIgnoredListAreStoredWhateverTheSteps) {
    // A step at "2" ignores later reports, but the two names reported below are not steps, so a
    // dismissed step must not hold them back.
    host.setPreference(kLobby, L"GettingStartedDownloadUpdate", L"2");
    EXPECT_TRUE(context().setGettingStartedState(L"NotificationsExist", L"0"));
    EXPECT_TRUE(context().setGettingStartedState(L"IgnoredUpdates", L"u1,u2"));
    EXPECT_EQ(writes(), (XmlPairs{{"NotificationsExist", "0"}, {"IgnoredUpdates", "u1,u2"}}));
    EXPECT_TRUE(context().userState.isUpdateIgnored(L"u2"));
}

TEST_F(QuickStartGuideTest, ANameOutsideTheSixIsRefusedBeforeAnyRequest) {
    // Names are matched with their case: filespanel_bl fails although FilesPanel_BL is known. The
    // check after the loop covers reads as well as writes, so a refusal comes before the stored
    // preferences are consulted.
    for (const wchar_t* name : {L"LobbyPanel_BL", L"filespanel_bl", L"", L"BazaroPanel_BL"}) {
        EXPECT_FALSE(context().setGettingStartedState(name, L"1"));
    }
    EXPECT_TRUE(sentSinceSetUp().empty());
}

TEST_F(QuickStartGuideTest, AFailedWriteIsLoggedAndAnsweredFalse) {
    // The forced reply makes the write fail. The log line names the preference key and not the
    // panel: AppsPanel_BL is stored as GettingStartedDownloadUpdate.
    host.setReply(L"K5Prefs_CoreExt", L"SetValue", L"Failure");
    EXPECT_FALSE(context().setGettingStartedState(L"AppsPanel_BL", L"1"));
    const auto lines = host.logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, 40u);
    EXPECT_EQ(lines.back().text, L"Failed to store the preference GettingStartedDownloadUpdate");
}

TEST_F(QuickStartGuideTest, TheGuideUpdateShowsTheStepsStoredStatus) {
    host.setPreference(kLobby, L"GettingStartedLinkPortfoly", L"1");
    const std::wstring update = context().buildQuickGuideStatusUpdate(L"PortfolyPanel_BL");
    // Only direct children with their own text are compared here, so htmlData reads as empty
    // although it holds elements; the search below checks those.
    EXPECT_EQ(parseRoot(update).children,
              (XmlPairs{{"messageName", "UpdateQuickGuideStatus"}, {"htmlData", ""}}));
    // The message carries the panel's _UI name, not the _BL name passed in, and the status is the
    // stored "1".
    EXPECT_NE(update.find(L"<content><id>PortfolyPanel_UI</id><status>1</status></content>"), std::wstring::npos)
        << testing::PrintToString(update);

    // FilesPanel_BL is hidden because its step is at "2"; the other two names have no step. The
    // answer is then the bare word invisible and not an XML message.
    host.setPreference(kLobby, L"GettingStartedAddFile", L"2");
    for (const wchar_t* panel : {L"LobbyPanel_BL", L"FilesPanel_BL", L"BazaroPanel_BL"}) {
        EXPECT_EQ(context().buildQuickGuideStatusUpdate(panel), L"invisible") << testing::PrintToString(panel);
    }
}

}  // namespace
