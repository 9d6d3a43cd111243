// What a signed-in user leaves in the panel, and the server's clock and badge count: on the processor and
// context of the test program itself, whose host is the emulator.

#include <gtest/gtest.h>

#include <chrono>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "engine/PanelSettings.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"

namespace {

using testing_support::parseRoot;
using testing_support::XmlPairs;

// Takes the processor and the global context through sign-in, user settings, server time, badge
// counts and sign-out, with the container emulator as host. The emulator's prepared replies supply
// the user profile and the configuration, and its log of sent messages shows what was asked of the
// notification icon. Processor and context are shared by all the tests here, so each test signs in
// before it starts and signs out and shuts down after it. Checks read the context, the processor's
// own fields or that log.
constexpr wchar_t kUserContext[] =
    L"<feature-response>"
    L"<feature-entry id=\"com.quillon.orra.qsl.v1.collaboration.whitelisted.urls\" state=\"ENABLED\">"
    L"<data>https://one.example{|}https://two.example</data></feature-entry>"
    L"<feature-entry id=\"com.quillon.orra.qsl.v1.r7k.assets.server\" state=\"ENABLED\">"
    L"<data>https://assets.user.example</data></feature-entry>"
    L"<feature-entry id=\"com.quillon.orra.qsl.v1.lobbyPanelBadging\" state=\"ENABLED\"/>"
    L"<feature-entry id=\"com.quillon.orra.qsl.v1.notificationContrast\" state=\"ENABLED\"/>"
    L"<feature-entry id=\"com.quillon.orra.qsl.v1.slePrivate\" state=\"DISABLED\"/>"
    L"<feature-entry id=\"com.quillon.orra.qsl.v1.pinnedNotificationsFeature\" state=\"ENABLED\"><data>4</data>"
    L"</feature-entry></feature-response>";

// The cloud is complete, because the reader leaves out one without its jumpTargetScope.
constexpr wchar_t kClouds[] =
    L"<clouds><cloud><id>c1</id><assetStorageUri>https://s</assetStorageUri><fileViewUri>https://f</fileViewUri>"
    L"<name>Private</name><jumpTargetClientId>id</jumpTargetClientId><jumpTargetScope>sc</jumpTargetScope></cloud>"
    L"</clouds>";

// The context text held-1 is the key by which the sign-out test later asks for this report.
constexpr wchar_t kHeldReport[] =
    L"<propertyChange><propertyID>productsAppListChanged</propertyID><data><productsInfo><actionDetails>"
    L"<UpdateProducts/></actionDetails><objects><object><context>held-1</context><mode>progress</mode>"
    L"<progress>40</progress></object></objects></productsInfo></data></propertyChange>";

// Clock and badge count travel in one message, so a test that cares only about the count passes 0
// as the time, which leaves the clock as it was.
std::wstring serverTimestamp(int64_t timestampMs, int32_t badgeCount) {
    return L"<qns><server-timestamp>" + std::to_wstring(timestampMs) + L"</server-timestamp><badge-count>" +
           std::to_wstring(badgeCount) + L"</badge-count></qns>";
}

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The emulator is a member and therefore new for each test, while the processor behind processor()
// stays the same object throughout.
class UserSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Initialising again hands the processor the callbacks of this test's emulator; those of
        // the previous test went away with its fixture.
        ASSERT_EQ(processor().initialize(testing_support::kStartupXml, &host.callbacks()), 1);
        // Sends to the UI are refused while this is set, and the processor's fields carry over
        // from one test to the next.
        processor().uiQuit = false;
        signIn(L"user-1");
    }
    // Leaves in the order of a real session: signing out, signed out, then shutting down. The
    // sign-out also clears the user's settings and count from the shared context, so they don't
    // reach the next test.
    void TearDown() override {
        (void)processor().SigningOut(L"");
        (void)processor().SignedOut(L"");
        (void)processor().ShuttingDown(L"");
    }

    void signIn(const std::wstring& user) {
        // The reply has to be in place before SignInComplete, since the user ID that ends up in
        // the context comes from this profile.
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      L"<profileData><UserID>" + user + L"</UserID></profileData>");
        ASSERT_EQ(processor().SignInComplete(L"").rawText, std::wstring(L"Success"));
    }
    // The argument is the number of messages sent so far, which keeps those of the sign-in out of
    // the result; the name then picks the icon changes from whatever else was sent.
    [[nodiscard]] std::vector<emulator::SentMessage> iconChangesSince(size_t from) const {
        std::vector<emulator::SentMessage> icons;
        for (const emulator::SentMessage& sent : testing_support::sentAfter(host, from)) {
            if (sent.name == L"ChangeNotificationIcon")
                icons.push_back(sent);
        }
        return icons;
    }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() { return LobbyAppBLMessageProcessor::getInstance(); }
    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }

    emulator::ContainerEmulator host;
};

TEST_F(UserSessionTest, TheUserContextSetsTheFeaturesAndEachOneReplacesTheAllowList) {
    ASSERT_EQ(processor().UserContextData(kUserContext).rawText, std::wstring(L"Success"));
    EXPECT_EQ(context().allowedUrlPatterns.get(), (std::list<std::wstring>{L"https://one.example", L"https://two.example"}));
    EXPECT_EQ(context().assetServiceUrl.get(), L"https://assets.user.example");
    EXPECT_TRUE(context().lobbyPanelBadging);
    EXPECT_TRUE(context().notificationContrast);
    // This flag is on by default, as the state after a new sign-in shows, so only a disabled entry
    // that is really applied makes it false.
    EXPECT_FALSE(context().slePrivate);
    EXPECT_TRUE(context().pinnedNotificationsFeature);
    EXPECT_EQ(context().pinnedCollapsedValue.get(), L"4");
    ASSERT_EQ(processor().UserContextData(kUserContext).rawText, std::wstring(L"Success"));
    EXPECT_EQ(context().allowedUrlPatterns.get().size(), 2u) << "a repeated context does not append the list again";
    // The root element is never closed, so the text is not XML and the handler answers "Failure".
    EXPECT_EQ(processor().UserContextData(L"<feature-response>").rawText, std::wstring(L"Failure"));
}

TEST_F(UserSessionTest, AnUnreadableCloudListKeepsTheClouds) {
    ASSERT_EQ(processor().UpdateCloudList(kClouds).rawText, std::wstring(L"Success"));
    EXPECT_EQ(processor().UpdateCloudList(L"<clouds>").rawText, std::wstring(L"Failure"));
    // The cloud read first must still be there after the failed update, with its name unchanged.
    const auto clouds = context().cloudList.get();
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds.at(L"c1").name, L"Private");
}

TEST_F(UserSessionTest, NothingOfTheFirstUserRemainsAfterSignOutAndASecondSignIn) {
    // The first user moves the settings away from their defaults, with slePrivate going to false
    // and the others to true or to some text. Only then do the defaults found further down prove a
    // reset.
    ASSERT_EQ(processor().UserContextData(kUserContext).rawText, std::wstring(L"Success"));
    ASSERT_EQ(processor().UpdateCloudList(kClouds).rawText, std::wstring(L"Success"));
    // The current time is an acceptable timestamp, so the message is taken as a whole and its
    // count of 3 becomes the last badge count.
    ASSERT_EQ(processor().serverTimestampChanged(serverTimestamp(nowMs(), 3)).rawText, std::wstring(L"Success"));
    // An Apps panel report for an update not filed yet is held for the user's entry.
    ASSERT_EQ(processor().HandleMessagesFromAppsPanel(kHeldReport).rawText, std::wstring(L"Success"));
    EXPECT_EQ(context().userId.get(), L"user-1");
    EXPECT_EQ(context().lastBadgeCount, 3);

    // Sign-out has two stages: the context still counts as signed in after the first and changes
    // only with the second.
    EXPECT_EQ(processor().SigningOut(L"").rawText, std::wstring(L"Success"));
    EXPECT_TRUE(context().signedIn) << "signing out is not signed out yet";
    EXPECT_EQ(processor().SignedOut(L"").rawText, std::wstring(L"Success"));
    EXPECT_FALSE(context().signedIn);
    signIn(L"user-2");

    EXPECT_EQ(context().userId.get(), L"user-2");
    // No user context is sent for the second user, so everything from here on must be a default
    // and not a setting of either user.
    EXPECT_TRUE(context().allowedUrlPatterns.get().empty());
    EXPECT_TRUE(context().cloudList.get().empty());
    EXPECT_EQ(context().assetServiceUrl.get(), kDefaultAssetServiceUrl);
    EXPECT_EQ(context().webServiceUrl.get(), kDefaultWebServiceUrl);
    EXPECT_FALSE(context().lobbyPanelBadging);
    EXPECT_FALSE(context().notificationContrast);
    EXPECT_TRUE(context().slePrivate);
    EXPECT_FALSE(context().pinnedNotificationsFeature);
    EXPECT_TRUE(context().pinnedCollapsedValue.get().empty());
    EXPECT_EQ(context().lastBadgeCount, 0);
    EXPECT_FALSE(processor().badgeShown);
    EXPECT_FALSE(processor().trayIconBadged);
    // The report held for the first user must not be handed to an entry of the second.
    EXPECT_EQ(processor().appsPanelReports.takeHeld(L"held-1"), std::nullopt);
}

TEST_F(UserSessionTest, OnlyAnHttpsNotificationServerIsTakenFromTheConfiguration) {
    // Another parameter stands in front of the wanted one, so the address has to be found by its
    // key and not by its position.
    const auto configuration = [](const std::wstring& url) {
        return L"<notification-configuration><config-params><config-param key=\"Other\"><value>x</value>"
               L"</config-param><config-param key=\"NEServerBaseURL\"><value>" +
               url + L"</value></config-param></config-params></notification-configuration>";
    };
    host.setReply(L"K5Container_BL", L"GetConfigParams", configuration(L"https://qns.example"));
    signIn(L"user-1");
    EXPECT_EQ(processor().notificationServerURL.get(), L"https://qns.example");
    // Each refused address comes with a new sign-in, since that is when the configuration is read.
    // The address accepted first stays in use: a refusal neither clears nor replaces it.
    for (const wchar_t* refused : {L"http://qns.example", L"", L"file:///etc/passwd"}) {
        host.setReply(L"K5Container_BL", L"GetConfigParams", configuration(refused));
        signIn(L"user-1");
        EXPECT_EQ(processor().notificationServerURL.get(), L"https://qns.example") << refused;
    }
}

TEST_F(UserSessionTest, AServerAheadOfTheLocalClockShiftsTheTimeAndZeroKeepsTheShift) {
    constexpr int64_t twoHours = 2LL * 60 * 60 * 1000;
    ASSERT_EQ(processor().serverTimestampChanged(serverTimestamp(nowMs() + twoHours, 0)).rawText,
              std::wstring(L"Success"));
    // The two clock readings are taken one after the other, so the difference is compared with a
    // tolerance of 5000 ms and not exactly.
    const auto offset = [] { return processor().currentServerTimeMs() - nowMs(); };
    EXPECT_NEAR(static_cast<double>(offset()), static_cast<double>(twoHours), 5000.0);
    // Zero, a negative time and one too far ahead are ignored alike. The last is 3 * 24 * 2 hours
    // = 144 hours, or six days, ahead of the local clock. The two-hour shift must survive each of
    // them.
    for (int64_t ignored : {int64_t{0}, int64_t{-1}, nowMs() + 3 * 24 * twoHours}) {
        (void)processor().serverTimestampChanged(serverTimestamp(ignored, 0));
        EXPECT_NEAR(static_cast<double>(offset()), static_cast<double>(twoHours), 5000.0) << ignored;
    }
    EXPECT_EQ(processor().serverTimestampChanged(L"<qns>").rawText, std::wstring(L"Failure"));
}

TEST_F(UserSessionTest, BadgeCountsBadgeTheIconOnceAndReturnItToNormal) {
    // With this flag on, every count badges the icon again, and the repeated 3 would send a
    // further message.
    context().keepNotificationStateForSLBadging = false;
    // Until a server notification has been shown, the icon is not touched, and no change would be
    // sent at all.
    processor().serverNotificationShown = true;
    const size_t before = host.sentMessages().size();
    // The first 3 sends a badge, the second 3 and the 2 send nothing, and 0 sends the normal icon:
    // two messages for four counts.
    for (int32_t count : {3, 3, 2, 0})
        ASSERT_EQ(processor().serverTimestampChanged(serverTimestamp(0, count)).rawText, std::wstring(L"Success"));
    const auto icons = iconChangesSince(before);
    ASSERT_EQ(icons.size(), 2u);
    // The message carries only the kind of icon: showCount is false and count is 0 although the
    // badge count is 3.
    EXPECT_EQ(parseRoot(icons[0].payload).children,
              (XmlPairs{{"iconType", "badge"}, {"showCount", "false"}, {"count", "0"}}));
    EXPECT_EQ(parseRoot(icons[1].payload).children,
              (XmlPairs{{"iconType", "normal"}, {"showCount", "false"}, {"count", "0"}}));
    EXPECT_FALSE(processor().trayIconBadged);
    EXPECT_EQ(context().lastBadgeCount, 0);
}

TEST_F(UserSessionTest, BeforeAServerNotificationTheIconIsLeftAlone) {
    // Set explicitly because another test may have left it true on the shared processor.
    processor().serverNotificationShown = false;
    const size_t before = host.sentMessages().size();
    (void)processor().serverTimestampChanged(serverTimestamp(0, 5));
    EXPECT_TRUE(iconChangesSince(before).empty());
    EXPECT_TRUE(processor().trayIconBadged) << "the flag follows the count all the same";
}

}  // namespace
