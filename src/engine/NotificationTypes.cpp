/*
 * Answers four yes-or-no questions about a (type, sub-type) pair by looking it up in constant
 * tables: timeline, updates, listed, tray. Each table row joins a type to a list of sub-types, and
 * several rows share one list, so editing a list can change more than one answer. The public tests
 * pass their own table to one lookup; the tray test then also asks the caller's preference query.
 * The tables are constant, so there is no state to guard and no order of calls.
 */
#include "engine/NotificationTypes.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

using SubTypes = std::span<const std::wstring_view>;

// A type and the sub-types a table accepts for it; `everySubType` accepts any, the empty one included.
struct PairRow {
    // The row holds views, not copies, so the type and the list must have static storage, as the
    // constants here do.
    std::wstring_view type;
    SubTypes subTypes;
    // Needed because an empty list alone matches nothing; generic rows leave the list empty and
    // set this instead.
    bool everySubType = false;
};

// A sub-type added here reaches the timeline, the panel's list and the tray together, because the
// combined list below is built from this one.
constexpr std::wstring_view kPortfolyTimeline[] = {
    L"notification.project.appreciated", L"notification.project.comment",
    L"notification.project.collection.add", L"notification.wip.comment",
    L"notification.collection.follower", L"notification.user.follower",
    L"notification.user.social.friend.join",
};
constexpr std::wstring_view kPortfolyInvitations[] = {
    L"invitation.feedback.circle",
    L"invitation.coown.project",
    L"invitation.coown.collection",
};
// The inner copy writes the timeline entries and returns the position after them, where the outer
// copy continues with the invitations: 7 entries fill slots 0 to 6, 3 more fill 7 to 9. The array
// size is the sum of both lists, so no slot stays empty and an empty sub-type cannot match.
constexpr auto kPortfolyListed = [] {
    std::array<std::wstring_view, std::size(kPortfolyTimeline) + std::size(kPortfolyInvitations)> all{};
    std::copy(std::begin(kPortfolyInvitations), std::end(kPortfolyInvitations),
              std::copy(std::begin(kPortfolyTimeline), std::end(kPortfolyTimeline), all.begin()));
    return all;
}();

// The self-accepted invitation is in this list but not in the listed one below, so for the types
// using both it passes the timeline test and fails the listed and tray tests.
constexpr std::wstring_view kCloudTimeline[] = {L"sharing.invite.accept.self", L"sharing.invite.accept.other",
                                                L"notification.asset.comment",
                                                L"sharing.collaboration.updaterole"};
constexpr std::wstring_view kCloudListed[] = {L"sharing.invite.accept.other", L"sharing.invite",
                                              L"notification.asset.comment", L"sharing.collaboration.updaterole"};
constexpr std::wstring_view kLibraryTimeline[] = {L"sharing.invite.accept.self", L"sharing.invite.accept.other",
                                                  L"sharing.collaboration.updaterole"};
constexpr std::wstring_view kLibraryListed[] = {L"sharing.invite.accept.other", L"sharing.invite.accept.self",
                                                L"sharing.invite", L"sharing.collaboration.updaterole"};
// Differs from the listed libraries by leaving out the self-accepted invitation, which is
// therefore listed without raising a toast.
constexpr std::wstring_view kLibraryTray[] = {L"sharing.invite.accept.other", L"sharing.invite",
                                              L"sharing.collaboration.updaterole"};
// Revocations and removals appear in this list alone, so they pass the timeline test but are
// neither listed nor toasted.
constexpr std::wstring_view kYonderTimeline[] = {L"sharing.invite.accept.self", L"sharing.invite.accept.other",
                                                 L"notification.asset.comment", L"sharing.invite.revoke",
                                                 L"sharing.collaboration.remove"};
// Asset comments are listed and toasted, as the shared folders' are: their thumbnails are fetched for the list.
constexpr std::wstring_view kYonderListed[] = {L"sharing.invite", L"sharing.invite.accept.self",
                                               L"sharing.invite.accept.other", L"notification.asset.comment"};
constexpr std::wstring_view kInvitation[] = {L"sharing.invite"};
constexpr std::wstring_view kAppsInstalled[] = {L"APP_INSTALL_NOTIFICATIONS", L"UPDATE_INSTALL_NOTIFICATIONS"};
// These two pass the updates and tray tests but not the listed one, whose apps row uses the
// installed kinds.
constexpr std::wstring_view kAppsAvailable[] = {L"UPDATES_AVAILABLE_NOTIFICATIONS", L"NEWAPP_AVAILABLE_NOTIFICATIONS"};
constexpr std::wstring_view kAppsTray[] = {L"APP_INSTALL_NOTIFICATIONS", L"UPDATE_INSTALL_NOTIFICATIONS",
                                           L"UPDATES_AVAILABLE_NOTIFICATIONS", L"NEWAPP_AVAILABLE_NOTIFICATIONS"};
constexpr std::wstring_view kFontsSync[] = {L"GLYPH_LINK"};
constexpr std::wstring_view kAddOnStatus[] = {L"ADDON_STATUS"};

// The files type stands in no table, so it passes no test.
constexpr PairRow kTimelinePairs[] = {
    {kPortfolyNotificationType, kPortfolyTimeline},
    {kNimbuloNotificationType, kCloudTimeline},
    {kSlepNotificationType, kCloudTimeline},
    {kDesignLibraryNotificationType, kLibraryTimeline},
    {kSlepDesignLibraryNotificationType, kLibraryTimeline},
    {kYonderNotificationType, kYonderTimeline},
    {kAppsNotificationType, kAppsInstalled},
    {kFontsNotificationType, kFontsSync},
    {kAddOnsNotificationType, kAddOnStatus},
    {kGenericNotificationType, {}, true},
};

// No pair here is also in the timeline table, so a pair belongs to one store at most; keep the
// sub-type lists of a type disjoint when extending either table.
constexpr PairRow kUpdatesPairs[] = {
    {kPortfolyNotificationType, kPortfolyInvitations},
    {kNimbuloNotificationType, kInvitation},
    {kSlepNotificationType, kInvitation},
    {kDesignLibraryNotificationType, kInvitation},
    {kSlepDesignLibraryNotificationType, kInvitation},
    {kYonderNotificationType, kInvitation},
    {kAppsNotificationType, kAppsAvailable},
};

// Each pair here also stands in the timeline or the updates table; the reverse does not hold.
constexpr PairRow kSupportedPairs[] = {
    {kPortfolyNotificationType, kPortfolyListed},
    {kNimbuloNotificationType, kCloudListed},
    {kSlepNotificationType, kCloudListed},
    {kDesignLibraryNotificationType, kLibraryListed},
    {kSlepDesignLibraryNotificationType, kLibraryListed},
    {kYonderNotificationType, kYonderListed},
    {kAppsNotificationType, kAppsInstalled},
    {kFontsNotificationType, kFontsSync},
    {kAddOnsNotificationType, kAddOnStatus},
    {kGenericNotificationType, {}, true},
};

// Generic pairs toast without a preference, so they stand outside this table.
constexpr PairRow kTrayPairs[] = {
    {kPortfolyNotificationType, kPortfolyListed},
    {kNimbuloNotificationType, kCloudListed},
    {kSlepNotificationType, kCloudListed},
    {kDesignLibraryNotificationType, kLibraryTray},
    {kSlepDesignLibraryNotificationType, kLibraryTray},
    {kYonderNotificationType, kYonderListed},
    {kAppsNotificationType, kAppsTray},
    {kFontsNotificationType, kFontsSync},
    {kAddOnsNotificationType, kAddOnStatus},
};

// The search stops at the first row of the type, so a table must keep all sub-types of a type in
// one row; a second row for it would not be read.
bool tableHolds(std::span<const PairRow> table, std::wstring_view type, std::wstring_view subType) {
    const auto row = std::find_if(table.begin(), table.end(), [&](const PairRow& r) { return r.type == type; });
    if (row == table.end()) return false;
    return row->everySubType ||
           std::find(row->subTypes.begin(), row->subTypes.end(), subType) != row->subTypes.end();
}

}  // namespace

bool isTimelineNotificationType(std::wstring_view type, std::wstring_view subType) {
    return tableHolds(kTimelinePairs, type, subType);
}

bool isUpdatesNotificationType(std::wstring_view type, std::wstring_view subType) {
    return tableHolds(kUpdatesPairs, type, subType);
}

bool isSupportedNotificationType(std::wstring_view type, std::wstring_view subType) {
    return tableHolds(kSupportedPairs, type, subType);
}

bool isSupportedTrayNotificationType(std::wstring_view type, std::wstring_view subType,
                                     const TrayPreferenceQuery& isTrayPreferenceOn) {
    // The table is checked first, so the preference is not asked for pairs outside it. An empty
    // query counts as switched off, and testing it before the call avoids the exception an empty
    // std::function throws.
    if (tableHolds(kTrayPairs, type, subType) && isTrayPreferenceOn && isTrayPreferenceOn(std::wstring(type))) {
        return true;
    }
    // Reached by pairs that failed above; a generic type passes here whatever its sub-type or
    // preference.
    return type == kGenericNotificationType;
}
