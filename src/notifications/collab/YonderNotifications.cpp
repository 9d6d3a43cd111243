#include "notifications/collab/YonderNotifications.h"

#include <array>

namespace {

using Id = LocalizedStringId;
using Kind = PayloadPathKind;
using Fields = CollabPayloadFields;

// The invitation: the project, the inviting user and the two requests.
constexpr std::array<PayloadPath, 2> kProjectPaths{{
    {".folder", Kind::Object},
    {".folder.name", Kind::Field, &Fields::notificationFolderName},
}};
constexpr auto kInvitationPaths = joinedPaths(kProjectPaths, kActingUserPaths, kInvitationRequestPaths);
// The membership notifications read the same project and user, without the two requests.
constexpr std::span<const PayloadPath> kMembershipPaths =
    std::span(kInvitationPaths).first(kProjectPaths.size() + kActingUserPaths.size());

const CollabFamily kYonderFamily{
    .types = {L"com.quillon.yonder.production.v1"},
    .payloadParseFailure = L"failed to parse Json payload Yonder Notification.. %s",
    .readsCloudId = true,
    .feedType = L"TeamProjectInvite",
    .collabType = L"YonderInvite",
    .invitationGroupKey = L"YonderInvites",
};

// The membership notifications that name the other user and the project, and differ only in their texts.
CollabClassRow membershipRow(const wchar_t* className, const wchar_t* subType, Id panelText, Id trayText,
                             Id trayTitle) {
    return {
        .className = className,
        .family = &kYonderFamily,
        .subType = subType,
        .store = CollabStore::Timeline,
        .paths = kMembershipPaths,
        .panelMessage = {panelText, {MessageArgument::PanelUser, MessageArgument::PanelObject}},
        .trayText = {trayText, {MessageArgument::TrayUser, MessageArgument::RawObject}},
        .trayTitle = trayTitle,
        .userLink = L"1",
        .objectLink = L"0",
        .payloadItems = {{L"moreStringOne", Id::MoreInvitesOne, L"<span class='update_count'>1</span>"},
                         {L"moreStringMany", Id::MoreInvitesMany, L"<span class='update_count'></span>"}},
        .clicks = {.reading = ClickIndex::Text,
                   .items = {{L"10", ClickAction::OpenProfile},
                             {L"1", ClickAction::OpenProfile},
                             {L"0", ClickAction::OpenObjectPage}}},
        .trayClick = TrayClick::SwitchToTimeline,
        .activitySuffix = true,
    };
}

const std::array<CollabClassRow, 5>& rows() {
    static const std::array<CollabClassRow, 5> kRows{{
        {
            .className = L"YonderInvitationReceived",
            .family = &kYonderFamily,
            .subType = L"sharing.invite",
            .store = CollabStore::UpdatesRequests,
            .paths = kInvitationPaths,
            .panelMessage = {Id::YonderTeamProject_InviteShared,
                             {MessageArgument::PanelUser, MessageArgument::PanelObject}},
            .trayText = {Id::Tray_YonderTeamProject_InviteShared,
                         {MessageArgument::TrayUser, MessageArgument::RawObject}},
            .trayTitle = Id::YONDER_INVITATION,
            .userLink = L"3",
            .payloadItems = {{L"positiveItem", Id::Action_Accept}, {L"negativeItem", Id::Action_Reject}},
            .clicks = {.reading = ClickIndex::Number,
                       .missingIndex = L"2",
                       .items = {{L"0", ClickAction::Reject},
                                 {L"1", ClickAction::Accept},
                                 {L"2", ClickAction::OpenObjectPageWhenKnown},
                                 {L"3", ClickAction::OpenProfile},
                                 {L"10", ClickAction::OpenProfile}}},
            .trayClick = TrayClick::OpenUpdatesSection,
            .invitation = true,
            .clickTrace = L"user took some action in team project collab update and request. XML from UI.. %s",
            .clickParseFailure =
                L"Invalid xml received from UI for user action in team project collab update and request... : %s",
        },
        membershipRow(L"YonderNotificationAcceptOther", L"sharing.invite.accept.other",
                      Id::YonderTeamProject_AcceptOther, Id::Tray_YonderTeamProject_AcceptOther,
                      Id::YONDER_INVITATION),
        membershipRow(L"YonderNotificationCollaborationRemove", L"sharing.collaboration.remove",
                      Id::YonderTeamProject_CollaborationRemove, Id::Tray_YonderTeamProject_CollaborationRemove,
                      Id::YONDER_COLLABORATION_REMOVE),
        membershipRow(L"YonderNotificationInviteRevoke", L"sharing.invite.revoke", Id::YonderTeamProject_InviteRevoke,
                      Id::Tray_YonderTeamProject_InviteRevoke, Id::YONDER_INVITATION_REVOKE),
        {
            .className = L"YonderNotificationAcceptSelf",
            .family = &kYonderFamily,
            .subType = L"sharing.invite.accept.self",
            .store = CollabStore::Timeline,
            .paths = kMembershipPaths,
            .panelMessage = {Id::YonderTeamProject_AcceptSelf, {MessageArgument::PanelObject}},
            .clicks = {.reading = ClickIndex::Ignored, .items = {{L"", ClickAction::OpenObjectPage}}},
            .activitySuffix = true,
        },
    }};
    return kRows;
}

}  // namespace

const CollabFamily& yonderFamily() {
    return kYonderFamily;
}

std::span<const CollabClassRow> yonderClassRows() {
    return rows();
}
