#include "notifications/collab/PortfolyNotifications.h"

#include <array>
#include <cstdio>

#include "engine/GlobalContext.h"
#include "engine/LocalizedStrings.h"
#include "notifications/collab/CollabServices.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

using Id = LocalizedStringId;
using Kind = PayloadPathKind;
using Fields = CollabPayloadFields;
using Text = std::wstring Fields::*;

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

// --- Payload paths ---

constexpr std::array<PayloadPath, 4> kProject{{
    {".project", Kind::Object},
    {".project.name", Kind::Field, &Fields::notificationProjectName},
    {".project.url", Kind::Field, &Fields::notificationProjectURL},
    {".project.icon", Kind::Field, &Fields::notificationProjectIcon},
}};
// A work in progress fills the project's fields.
constexpr std::array<PayloadPath, 4> kWork{{
    {".wip", Kind::Object},
    {".wip.name", Kind::Field, &Fields::notificationProjectName},
    {".wip.url", Kind::Field, &Fields::notificationProjectURL},
    {".wip.icon", Kind::Field, &Fields::notificationProjectIcon},
}};
constexpr std::array<PayloadPath, 3> kCollection{{
    {".collection", Kind::Object},
    {".collection.name", Kind::Field, &Fields::notificationCollectionName},
    {".collection.url", Kind::Field, &Fields::notificationCollectionURL},
}};
constexpr std::array<PayloadPath, 1> kCollectionIcon{{
    {".collection.icon", Kind::Field, &Fields::notificationCollectionIcon},
}};
constexpr std::array<PayloadPath, 1> kCollectionIcons{{
    {".collection.icons", Kind::List, nullptr, nullptr, &Fields::notificationCollectionIcons},
}};
constexpr std::array<PayloadPath, 1> kComment{{{".comment", Kind::Field, &Fields::notificationComment}}};
constexpr std::array<PayloadPath, 1> kNetwork{{{".network", Kind::Field, &Fields::notificationNetwork}}};

constexpr auto kCoOwnCollectionPaths = joinedPaths(kActingUserPaths, kInvitationRequestPaths, kCollection);
constexpr auto kCoOwnProjectPaths = joinedPaths(kActingUserPaths, kInvitationRequestPaths, kProject);
constexpr auto kFeedbackCirclePaths = joinedPaths(kActingUserPaths, kInvitationRequestPaths);
constexpr auto kCollectionFollowerPaths = joinedPaths(kActingUserPaths, kCollection, kCollectionIcon);
constexpr auto kProjectPaths = joinedPaths(kActingUserPaths, kProject);
constexpr auto kCollectionAddPaths = joinedPaths(kActingUserPaths, kProject, kCollection, kCollectionIcons);
constexpr auto kProjectCommentPaths = joinedPaths(kActingUserPaths, kComment, kProject);
constexpr auto kWorkCommentPaths = joinedPaths(kActingUserPaths, kComment, kWork);
constexpr auto kNetworkPaths = joinedPaths(kActingUserPaths, kNetwork);

// --- Message pieces: every link is written, whether or not the address behind it is known ---

std::wstring localized(Id id) {
    return GlobalContext::getInstance().localizedStrings.get(id);
}

std::wstring panelFullName(const Fields& fields) {
    return formatPlaceholders(localized(Id::FullName),
                              {fields.notificationUserFirstName, fields.notificationUserLastName});
}

std::wstring link(int number, const std::wstring& text) {
    return L"<a id=\"" + std::to_wstring(number) + L"\">" + text + L"</a>";
}

std::wstring quoted(const std::wstring& text) {
    return formatPlaceholders(localized(Id::Quotes), {text});
}

template <int Number>
std::wstring userLink(const Fields& fields) {
    return link(Number, panelFullName(fields));
}

template <int Number, Text Name>
std::wstring nameLink(const Fields& fields) {
    return link(Number, fields.*Name);
}

template <int Number, Text Name>
std::wstring quotedNameLink(const Fields& fields) {
    return link(Number, quoted(fields.*Name));
}

template <Text Name>
std::wstring plain(const Fields& fields) {
    return fields.*Name;
}

template <Text Name>
std::wstring quotedText(const Fields& fields) {
    return quoted(fields.*Name);
}

// A commenter is named in a span, not a link.
std::wstring commenter(const Fields& fields) {
    return L"<span class=\"friend_name\">" +
           formatPlaceholders(localized(Id::Portfoly_Comment_UserName), {panelFullName(fields)}) + L"</span>";
}

// --- The invitations' request: the user's token in its address ---

std::wstring percentEncoded(const std::wstring& text) {
    std::wstring encoded;
    for (const unsigned char byte : StringUtils::toUTF8(text)) {
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded += static_cast<wchar_t>(byte);
            continue;
        }
        wchar_t hex[4];
        std::swprintf(hex, std::size(hex), L"%%%02X", byte);
        encoded += hex;
    }
    return encoded;
}

// Runs once the address is known to be an allowed https one; the DEBUG lines never hold the token.
bool putAccessTokenIntoRequest(ActionRequest& request, bool accept) {
    const wchar_t* action = accept ? L"accept" : L"reject";
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   L"user selected to %s a request...Sending message to %s request", action, action);
    std::wstring token;
    if (!collabServices().fetchAccessToken(token)) return false;
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"user selected to %s a request...Sending url : %s",
                   action, request.url);
    request.url = withAccessToken(request.url, token);
    return true;
}

const CollabFamily kPortfolyFamily{
    .types = {L"com.quillon.portfoly.v1"},
    .payloadParseFailure = L"failed to parse Json payload Portfoly Notification.. %s",
    .readsCloudId = false,
    .feedType = L"",
    .collabType = L"Portfoly_ReqOrInvite",
    .invitationGroupKey = L"PortfolyInvites",
    .reportsProfileClicks = false,
    .prepareRequest = putAccessTokenIntoRequest,
};

// --- Rows ---

const std::vector<FragmentItem> kAcceptRejectItems{{L"positiveItem", Id::Action_Accept},
                                                   {L"negativeItem", Id::Action_Reject}};

FragmentItem fieldItem(const wchar_t* element, Text field) {
    return {.element = element, .field = field};
}

// The three invitations differ in their object, their texts and their feed name.
CollabClassRow invitationRow(const wchar_t* className, const wchar_t* subType,
                             std::span<const PayloadPath> paths, MessageTemplate panel, MessageTemplate tray,
                             Id title, Text objectPage, const wchar_t* feedType) {
    std::vector<ClickItem> items{{L"0", ClickAction::Reject},
                                 {L"1", ClickAction::Accept},
                                 {L"3", ClickAction::OpenProfile},
                                 {L"10", ClickAction::OpenProfile}};
    if (objectPage) items.push_back({L"2", ClickAction::LaunchPage, objectPage});
    return {
        .className = className,
        .family = &kPortfolyFamily,
        .subType = subType,
        .store = CollabStore::UpdatesRequests,
        .paths = paths,
        .panelMessage = std::move(panel),
        .trayText = std::move(tray),
        .trayTitle = title,
        .payloadItems = kAcceptRejectItems,
        .clicks = {.reading = ClickIndex::Number, .missingIndex = L"2", .items = std::move(items)},
        .trayClick = TrayClick::OpenUpdatesSection,
        .invitation = true,
        .invitationFeedType = feedType,
    };
}

// The timeline classes: the feed-read event first, the timeline on a toast's click.
CollabClassRow timelineRow(const wchar_t* className, const wchar_t* subType,
                           std::span<const PayloadPath> paths, MessageTemplate panel, MessageTemplate tray,
                           std::optional<Id> title, std::vector<FragmentItem> payloadItems,
                           std::vector<ClickItem> clicks, const wchar_t* feedType, bool grouped) {
    return {
        .className = className,
        .family = &kPortfolyFamily,
        .subType = subType,
        .store = CollabStore::Timeline,
        .paths = paths,
        .panelMessage = std::move(panel),
        .trayText = std::move(tray),
        .trayTitle = title,
        .payloadItems = std::move(payloadItems),
        .clicks = {.reading = ClickIndex::Text, .items = std::move(clicks)},
        .trayClick = TrayClick::SwitchToTimeline,
        .groupedInTray = grouped,
        .feedReadType = feedType,
    };
}

std::vector<ClickItem> profileOn(std::initializer_list<const wchar_t*> indexes, ClickItem otherwise) {
    std::vector<ClickItem> items;
    for (const wchar_t* index : indexes) items.push_back({index, ClickAction::OpenProfile});
    items.push_back(otherwise);
    return items;
}

constexpr ClickItem pageOtherwise(Text address) {
    return {nullptr, ClickAction::LaunchPage, address};
}

std::vector<CollabClassRow> makeRows() {
    using F = Fields;
    const MessageArgument trayUser = MessageArgument::TrayUser;
    std::vector<CollabClassRow> rows{
        invitationRow(
            L"PortfolyInvitationCoOwnCollection", L"invitation.coown.collection", kCoOwnCollectionPaths,
            {Id::Portfoly_Invite_CoownCollection,
             {&userLink<3>, &quotedNameLink<2, &F::notificationCollectionName>}},
            {Id::Tray_Portfoly_Invite_CoownCollection, {trayUser, &plain<&F::notificationCollectionNameRaw>}},
            Id::COLLECTION_OWNERSHIP_INVITATION, &F::notificationCollectionURL,
            L"PortfolyCoOwnCollectionInvite"),
        invitationRow(
            L"PortfolyInvitationCoOwnProject", L"invitation.coown.project", kCoOwnProjectPaths,
            {Id::Portfoly_Invite_CoownProject,
             {&userLink<3>, &quotedNameLink<2, &F::notificationProjectName>}},
            {Id::Tray_Portfoly_Invite_CoownProject, {trayUser, &plain<&F::notificationProjectNameRaw>}},
            Id::PROJECT_OWNERSHIP_INVITATION, &F::notificationProjectURL, L"PortfolyCoOwnProjectInvite"),
        invitationRow(L"PortfolyInvitationFeedbackCircle", L"invitation.feedback.circle",
                      kFeedbackCirclePaths, {Id::Portfoly_Invite_Join_FeedbackCircle, {&userLink<3>}},
                      {Id::Tray_Portfoly_Invite_Join_FeedbackCircle, {trayUser}},
                      Id::FEEDBACK_CIRCLE_INVITATION, nullptr, L"PortfolyFeedbackCircleInvite"),
        timelineRow(
            L"PortfolyNotificationCollectionFollower", L"notification.collection.follower",
            kCollectionFollowerPaths,
            {Id::Portfoly_Collection_Follower, {&userLink<2>, &nameLink<0, &F::notificationCollectionName>}},
            {Id::Tray_Portfoly_Collection_Follower, {trayUser, &plain<&F::notificationCollectionNameRaw>}},
            Id::TITLE_PORTFOLY_COLLECTION_FOLLOWER,
            {fieldItem(L"collectionName", &F::notificationCollectionName)},
            profileOn({L"10", L"2"}, pageOtherwise(&F::notificationCollectionURL)),
            L"PortfolyCollectionFollower", true),
        timelineRow(
            L"PortfolyNotificationProjectAppreciated", L"notification.project.appreciated", kProjectPaths,
            {Id::Portfoly_Project_Appreciated, {&userLink<0>}},
            {Id::Tray_Portfoly_Project_Appreciated, {trayUser, &plain<&F::notificationProjectNameRaw>}},
            Id::TITLE_PORTFOLY_APPRECIATION, {fieldItem(L"projectIcon", &F::notificationProjectIcon)},
            profileOn({L"10", L"0"}, pageOtherwise(&F::notificationProjectURL)),
            L"PortfolyProjectAppreciated", true),
        timelineRow(
            L"PortfolyNotificationProjectCollectionAdd", L"notification.project.collection.add",
            kCollectionAddPaths, {Id::Portfoly_Project_CollectionAdd, {&userLink<3>}},
            {Id::Tray_Portfoly_Project_CollectionAdd,
             {trayUser, &plain<&F::notificationProjectNameRaw>, &plain<&F::notificationCollectionNameRaw>}},
            Id::TITLE_PORTFOLY_PROJECT_ADDED_COLLECTION,
            {fieldItem(L"collectionName", &F::notificationCollectionName),
             {.element = L"collectionIcons", .list = &F::notificationCollectionIcons, .listItem = L"icon"}},
            profileOn({L"10", L"3"}, pageOtherwise(&F::notificationCollectionURL)),
            L"PortfolyProjectAddedToCollection", false),
        timelineRow(
            L"PortfolyNotificationProjectComment", L"notification.project.comment", kProjectCommentPaths,
            {Id::Portfoly_Project_Comment, {&commenter, &quotedText<&F::notificationComment>}},
            {Id::Tray_Portfoly_Project_Comment,
             {trayUser, &plain<&F::notificationProjectNameRaw>, &plain<&F::notificationCommentRaw>}},
            Id::TITLE_PORTFOLY_PROJECT_COMMENT, {fieldItem(L"projectIcon", &F::notificationProjectIcon)},
            profileOn({L"10"}, pageOtherwise(&F::notificationProjectURL)), L"PortfolyProjectComment", true),
        timelineRow(L"PortfolyNotificationProjectWIPComment", L"notification.wip.comment", kWorkCommentPaths,
                    {Id::Portfoly_WIP_Comment, {&commenter, &quotedText<&F::notificationComment>}},
                    {Id::Tray_Portfoly_WIP_Comment,
                     {trayUser, &plain<&F::notificationProjectNameRaw>, &plain<&F::notificationCommentRaw>}},
                    Id::TITLE_PORTFOLY_WIP_COMMENT, {fieldItem(L"projectIcon", &F::notificationProjectIcon)},
                    profileOn({L"10"}, pageOtherwise(&F::notificationProjectURL)),
                    L"PortfolyProjectWIPComment", true),
        timelineRow(L"PortfolyNotificationUserFollower", L"notification.user.follower", kActingUserPaths,
                    {Id::Portfoly_User_Follower, {&userLink<0>}},
                    {Id::Tray_Portfoly_User_Follower, {trayUser}}, Id::TITLE_PORTFOLY_FOLLOWER, {},
                    profileOn({L"10", L"0"}, {nullptr, ClickAction::Nothing}), L"PortfolyUserFollower", true),
        timelineRow(
            L"PortfolyNotificationUserSocialFriendJoin", L"notification.user.social.friend.join",
            kNetworkPaths, {Id::Portfoly_Social_Join, {&plain<&F::notificationNetwork>, &userLink<0>}},
            {Id::Tray_Portfoly_Social_Join, {&plain<&F::notificationNetworkRaw>, trayUser}}, std::nullopt, {},
            {{nullptr, ClickAction::OpenProfile}}, L"PortfolyUserSocialFriendJoin", false),
    };
    rows[0].avatarAfterTime = true;  // the collection invitation shows the inviter's picture after the time
    // The appreciation names the profile it opens; its toast needs the project's page.
    CollabClassRow& appreciated = rows[4];
    appreciated.profileTrace =
        L"PortfolyNotificationProjectAppreciated::takeActionOnItem : xml : %s, "
        L"_notificationPortfolyUserDetails._portfolyUserProfileUrl : %s";
    appreciated.trayClickNeeds = &F::notificationProjectURL;
    return rows;
}

}  // namespace

std::wstring withAccessToken(const std::wstring& url, const std::wstring& token) {
    std::wstring filled = url;
    const size_t at = filled.find(kAccessTokenPlaceholder);
    if (at != std::wstring::npos)
        filled.replace(at, std::char_traits<wchar_t>::length(kAccessTokenPlaceholder), percentEncoded(token));
    return filled;
}

const CollabFamily& portfolyFamily() {
    return kPortfolyFamily;
}

std::span<const CollabClassRow> portfolyClassRows() {
    static const std::vector<CollabClassRow> kRows = makeRows();
    return kRows;
}
