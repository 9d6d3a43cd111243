#include "engine/NotificationTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "utils/StringUtils.h"

namespace {

constexpr std::wstring_view kPortfoly = kPortfolyNotificationType;
constexpr std::wstring_view kNimbulo = kNimbuloNotificationType;
constexpr std::wstring_view kSlep = kSlepNotificationType;
constexpr std::wstring_view kLibrary = kDesignLibraryNotificationType;
constexpr std::wstring_view kSlepLibrary = kSlepDesignLibraryNotificationType;
constexpr std::wstring_view kYonder = kYonderNotificationType;
constexpr std::wstring_view kApps = kAppsNotificationType;
constexpr std::wstring_view kFiles = kFilesNotificationType;
constexpr std::wstring_view kFonts = kFontsNotificationType;
constexpr std::wstring_view kAddOns = kAddOnsNotificationType;
constexpr std::wstring_view kGeneric = kGenericNotificationType;

// What the four tests answer for one pair, with every tray preference on.
struct Answers {
    bool timeline;
    bool updates;
    bool supported;
    bool tray;
};

struct PairCase {
    std::wstring_view type;
    std::wstring_view subType;
    Answers expected;
};

constexpr Answers kTimelineOnly{true, false, false, false};
constexpr Answers kListedTimeline{true, false, true, true};
constexpr Answers kListedInvitation{false, true, true, true};
constexpr Answers kNone{false, false, false, false};

const PairCase kPairCases[] = {
    // portfoly: seven timeline pairs and three invitations, all listed and toasted.
    {kPortfoly, L"notification.project.appreciated", kListedTimeline},
    {kPortfoly, L"notification.project.comment", kListedTimeline},
    {kPortfoly, L"notification.project.collection.add", kListedTimeline},
    {kPortfoly, L"notification.wip.comment", kListedTimeline},
    {kPortfoly, L"notification.collection.follower", kListedTimeline},
    {kPortfoly, L"notification.user.follower", kListedTimeline},
    {kPortfoly, L"notification.user.social.friend.join", kListedTimeline},
    {kPortfoly, L"invitation.feedback.circle", kListedInvitation},
    {kPortfoly, L"invitation.coown.project", kListedInvitation},
    {kPortfoly, L"invitation.coown.collection", kListedInvitation},
    {kPortfoly, L"sharing.invite", kNone},
    // nimbulo and slep: accepting one's own invitation is stored but never listed nor toasted.
    {kNimbulo, L"sharing.invite.accept.self", kTimelineOnly},
    {kSlep, L"sharing.invite.accept.self", kTimelineOnly},
    {kNimbulo, L"sharing.invite.accept.other", kListedTimeline},
    {kSlep, L"notification.asset.comment", kListedTimeline},
    {kNimbulo, L"sharing.collaboration.updaterole", kListedTimeline},
    {kNimbulo, L"sharing.invite", kListedInvitation},
    {kSlep, L"sharing.invite", kListedInvitation},
    // The two libraries: accepting one's own invitation is listed but not toasted; no asset comments.
    {kLibrary, L"sharing.invite.accept.self", {true, false, true, false}},
    {kSlepLibrary, L"sharing.invite.accept.self", {true, false, true, false}},
    {kLibrary, L"sharing.invite.accept.other", kListedTimeline},
    {kSlepLibrary, L"sharing.collaboration.updaterole", kListedTimeline},
    {kLibrary, L"sharing.invite", kListedInvitation},
    {kSlepLibrary, L"sharing.invite", kListedInvitation},
    {kLibrary, L"notification.asset.comment", kNone},
    // yonder: asset comments are listed and toasted; revocations and removals are stored only.
    {kYonder, L"notification.asset.comment", kListedTimeline},
    {kYonder, L"sharing.invite.revoke", kTimelineOnly},
    {kYonder, L"sharing.collaboration.remove", kTimelineOnly},
    {kYonder, L"sharing.invite.accept.self", kListedTimeline},
    {kYonder, L"sharing.invite.accept.other", kListedTimeline},
    {kYonder, L"sharing.invite", kListedInvitation},
    {kYonder, L"sharing.collaboration.updaterole", kNone},
    // apps: available updates and apps are toasted and stored as updates, but not listed.
    {kApps, L"APP_INSTALL_NOTIFICATIONS", kListedTimeline},
    {kApps, L"UPDATE_INSTALL_NOTIFICATIONS", kListedTimeline},
    {kApps, L"UPDATES_AVAILABLE_NOTIFICATIONS", {false, true, false, true}},
    {kApps, L"NEWAPP_AVAILABLE_NOTIFICATIONS", {false, true, false, true}},
    {L"apps_notifications", L"APP_INSTALL_NOTIFICATIONS", kNone},
    {kApps, L"app_install_notifications", kNone},
    // fonts and add-ons: one sub-type each.
    {kFonts, L"GLYPH_LINK", kListedTimeline},
    {kFonts, L"glyph_link", kNone},
    {kAddOns, L"ADDON_STATUS", kListedTimeline},
    {kAddOns, L"GLYPH_LINK", kNone},
    // files: nothing, whatever the sub-type.
    {kFiles, L"", kNone},
    {kFiles, L"sharing.invite", kNone},
    {kFiles, L"FILES_NOTIFICATIONS", kNone},
    // generic: everything but the updates store, the empty sub-type included.
    {kGeneric, L"", kListedTimeline},
    {kGeneric, L"anything.at.all", kListedTimeline},
    // Unknown and empty types, and names that differ only in case or length.
    {L"", L"", kNone},
    {L"", L"sharing.invite", kNone},
    {L"com.quillon.unknown.v1", L"sharing.invite", kNone},
    {L"com.quillon.portfoly.v1 ", L"invitation.coown.project", kNone},
    {kYonder, L"sharing.invite ", kNone},
};

std::string describe(const PairCase& c) {
    return StringUtils::toUTF8(c.type) + " / " + StringUtils::toUTF8(c.subType);
}

bool allPreferencesOn(const std::wstring&) { return true; }

TEST(NotificationTypesTest, PairTables) {
    for (const PairCase& c : kPairCases) {
        EXPECT_EQ(isTimelineNotificationType(c.type, c.subType), c.expected.timeline) << describe(c);
        EXPECT_EQ(isUpdatesNotificationType(c.type, c.subType), c.expected.updates) << describe(c);
        EXPECT_EQ(isSupportedNotificationType(c.type, c.subType), c.expected.supported) << describe(c);
        EXPECT_EQ(isSupportedTrayNotificationType(c.type, c.subType, allPreferencesOn), c.expected.tray)
            << describe(c);
    }
}

TEST(NotificationTypesTest, TrayTestAsksTheTypesPreference) {
    std::set<std::wstring> switchedOn = {std::wstring(kNimbulo)};
    std::vector<std::wstring> asked;
    const TrayPreferenceQuery preference = [&](const std::wstring& type) {
        asked.push_back(type);
        return switchedOn.contains(type);
    };

    EXPECT_TRUE(isSupportedTrayNotificationType(kNimbulo, L"sharing.invite", preference));
    // A portfoly invitation with its preference off is no tray pair, yet it is still listed.
    EXPECT_FALSE(isSupportedTrayNotificationType(kPortfoly, L"invitation.coown.project", preference));
    EXPECT_TRUE(isSupportedNotificationType(kPortfoly, L"invitation.coown.project"));
    EXPECT_FALSE(isSupportedTrayNotificationType(kYonder, L"sharing.invite", preference));
    EXPECT_EQ(asked, (std::vector<std::wstring>{std::wstring(kNimbulo), std::wstring(kPortfoly),
                                                std::wstring(kYonder)}));

    // Pairs outside the table ask nothing; generic pairs toast without asking.
    asked.clear();
    EXPECT_FALSE(isSupportedTrayNotificationType(kFiles, L"sharing.invite", preference));
    EXPECT_FALSE(isSupportedTrayNotificationType(kNimbulo, L"sharing.invite.accept.self", preference));
    EXPECT_TRUE(isSupportedTrayNotificationType(kGeneric, L"whatever", preference));
    EXPECT_TRUE(isSupportedTrayNotificationType(kGeneric, L"", nullptr));
    EXPECT_TRUE(asked.empty());

    // Without a preference to ask, only generic pairs toast.
    EXPECT_FALSE(isSupportedTrayNotificationType(kNimbulo, L"sharing.invite", nullptr));
}

}  // namespace
