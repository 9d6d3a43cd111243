// Reading the user context's feature entries and the cloud list.

#include <gtest/gtest.h>

#include "processor/UserContextReader.h"

namespace {

// Builds small feature-entry and cloud documents and checks what readUserContext and readCloudList
// make of them. The helper read() wraps entries in a response and reads them into new settings, so
// an optional that is still nullopt means the context said nothing about it, which differs from
// false or empty text. Unreadable text must be refused and leave earlier results as they were.
std::wstring entry(const std::wstring& id, const std::wstring& state, const std::wstring& data = L"<none/>") {
    std::wstring xml = L"<feature-entry id=\"com.quillon.orra.qsl.v1." + id + L"\" state=\"" + state + L"\">";
    // The default argument is a marker for leaving the data element out; an empty string still
    // writes an empty element.
    if (data != L"<none/>")
        xml += L"<data>" + data + L"</data>";
    return xml + L"</feature-entry>";
}

UserContextSettings read(const std::wstring& entries) {
    UserContextSettings settings;
    // A refused response is reported as a failure here, and the caller then goes on with the
    // settings as they stand.
    EXPECT_TRUE(readUserContext(L"<feature-response>" + entries + L"</feature-response>", settings));
    return settings;
}

TEST(UserContextReaderTest, TheAllowListIsSplitAtItsSeparatorsAndReplacedByEachContext) {
    const auto settings = read(entry(L"collaboration.whitelisted.urls", L"ENABLED",
                                     L"\n  https://a.example{|}{|}https://b.example/x {|}\t"));
    EXPECT_EQ(settings.allowedUrlPatterns,
              (std::list<std::wstring>{L"https://a.example", L"https://b.example/x "}));
    EXPECT_TRUE(read(entry(L"collaboration.whitelisted.urls", L"DISABLED", L"https://a.example"))
                    .allowedUrlPatterns.empty());
    EXPECT_TRUE(read(L"").allowedUrlPatterns.empty()) << "a context without the entry clears the list";
}

TEST(UserContextReaderTest, ServerAddressesAreTakenOnlyWhenTheyAreHttps) {
    const struct {
        const wchar_t* data;
        std::optional<std::wstring> taken;
    } cases[] = {
        {L"https://assets.example/  ", L"https://assets.example/"},
        {L"HTTPS://assets.example", L"HTTPS://assets.example"},
        {L"", std::nullopt},
        {L"http://assets.example", std::nullopt},
        {L"https://", std::nullopt},
        {L"https:///path", std::nullopt},
        {L"javascript:alert(1)", std::nullopt},
    };
    for (const auto& [data, taken] : cases) {
        EXPECT_EQ(read(entry(L"r7k.assets.server", L"ENABLED", data)).assetServiceUrl, taken) << data;
        EXPECT_EQ(read(entry(L"sl.server.url", L"ENABLED", data)).webServiceUrl, taken) << data;
    }
    // A disabled entry is ignored even when its address would be accepted.
    EXPECT_EQ(read(entry(L"sl.server.url", L"DISABLED", L"https://web.example")).webServiceUrl, std::nullopt);
}

TEST(UserContextReaderTest, FeatureStatesSetTheirFlags) {
    const struct {
        const wchar_t* id;
        const wchar_t* state;
        // A pointer to member lets one loop check a different flag in each row.
        std::optional<bool> UserContextSettings::*flag;
        bool expected;
    } cases[] = {
        {L"bazaro.designLibrary", L"false", &UserContextSettings::bazaroDesignLibrary, false},
        {L"bazaro.designLibrary", L"FALSE", &UserContextSettings::bazaroDesignLibrary, true},
        {L"filesPanelEnabled", L"false", &UserContextSettings::filesPanelEnabled, false},
        {L"filesPanelEnabled", L"", &UserContextSettings::filesPanelEnabled, true},
        {L"slePrivate", L"ENABLED", &UserContextSettings::slePrivate, true},
        {L"slePrivate", L"enabled", &UserContextSettings::slePrivate, false},
        {L"lobbyPanelBadging", L"ENABLED", &UserContextSettings::lobbyPanelBadging, true},
        {L"notificationContrast", L"ENABLED", &UserContextSettings::notificationContrast, true},
        {L"keepNotificationStateForSLBadging", L"DISABLED", &UserContextSettings::keepNotificationStateForSLBadging,
         false},
        {L"pinnedNotificationsFeature", L"ENABLED", &UserContextSettings::pinnedNotificationsFeature, true},
        {L"pinnedNotificationsFeature", L"DISABLED", &UserContextSettings::pinnedNotificationsFeature, false},
    };
    // Two conventions meet in this table. The design library and files panel entries turn their
    // flag off only for the exact text "false", so "FALSE" and an empty state turn it on. The
    // others turn it on only for the exact text "ENABLED", so "enabled" gives false.
    for (const auto& [id, state, flag, expected] : cases) {
        const auto settings = read(entry(id, state));
        EXPECT_EQ(settings.*flag, expected) << id << " " << state;
    }
    EXPECT_EQ(read(L"").lobbyPanelBadging, std::nullopt) << "an entry that is not named changes nothing";
}

TEST(UserContextReaderTest, PinnedValueAndActivityDurationComeFromTheirData) {
    EXPECT_EQ(read(entry(L"pinnedNotificationsFeature", L"ENABLED", L"3")).pinnedCollapsedValue, L"3");
    // The value is dropped along with the feature: a disabled entry's 3 is not taken.
    EXPECT_EQ(read(entry(L"pinnedNotificationsFeature", L"DISABLED", L"3")).pinnedCollapsedValue, std::nullopt);
    // The data is itself an escaped XML document, which has to be read a second time to reach the
    // duration. There are three outcomes: the element's text, here 45; empty text when the element
    // is missing; and "NA" when the entry is disabled.
    EXPECT_EQ(read(entry(L"activeNotifications", L"ENABLED",
                         L"&lt;config&gt;&lt;activityDuration&gt;45&lt;/activityDuration&gt;&lt;/config&gt;"))
                  .activityDuration,
              L"45");
    EXPECT_EQ(read(entry(L"activeNotifications", L"ENABLED", L"&lt;config/&gt;")).activityDuration, L"");
    EXPECT_EQ(read(entry(L"activeNotifications", L"DISABLED")).activityDuration, L"NA");
}

TEST(UserContextReaderTest, TextThatIsNotXmlIsRefused) {
    UserContextSettings settings;
    // The list is filled beforehand so that clearing it before the parse had succeeded would be
    // noticed.
    settings.allowedUrlPatterns = {L"kept"};
    EXPECT_FALSE(readUserContext(L"<feature-response>", settings));
    EXPECT_EQ(settings.allowedUrlPatterns, std::list<std::wstring>{L"kept"});
}

TEST(UserContextReaderTest, CloudsNeedAllTheirElementsAndALaterIdWins) {
    const auto cloud = [](const std::wstring& id, const std::wstring& name, bool withScope = true) {
        return L"<cloud><id>" + id + L"</id><assetStorageUri>https://s/" + id + L"</assetStorageUri><fileViewUri>f" +
               L"</fileViewUri><name>" + name + L"</name><jumpTargetClientId>c</jumpTargetClientId>" +
               (withScope ? L"<jumpTargetScope>sc</jumpTargetScope>" : L"") + L"</cloud>";
    };
    CloudList clouds;
    // Four clouds go in and two stay: cloud 2 lacks its jumpTargetScope and is left out, and the
    // second cloud with id 1 replaces the first, so its name reads "again".
    ASSERT_TRUE(readCloudList(L"<clouds>" + cloud(L"1", L"first") + cloud(L"2", L"partial", false) +
                                  cloud(L"1", L"again") + cloud(L"3", L"third") + L"</clouds>",
                              clouds));
    ASSERT_EQ(clouds.size(), 2u);
    EXPECT_EQ(clouds.at(L"1").name, L"again");
    EXPECT_EQ(clouds.at(L"3").assetStorageUri, L"https://s/3");
    EXPECT_EQ(clouds.at(L"3").jumpTargetScope, L"sc");
    EXPECT_FALSE(readCloudList(L"not xml", clouds));
    EXPECT_EQ(clouds.size(), 2u) << "an unreadable list keeps the old one";
}

}  // namespace
