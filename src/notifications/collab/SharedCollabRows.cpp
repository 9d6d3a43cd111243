#include "notifications/collab/SharedCollabRows.h"

#include <array>
#include <memory>

#include "engine/NotificationFactory.h"

namespace {

using Id = LocalizedStringId;
using Kind = PayloadPathKind;
using Fields = CollabPayloadFields;
using Arg = MessageArgument;

// The item and the acting user, which every class reads, then what only the invitations read.
constexpr std::array<PayloadPath, 3> kLibraryPaths{{
    {".library", Kind::Object},
    {".library.name", Kind::Field, &Fields::notificationFolderName},
    {".library.url", Kind::Field, &Fields::notificationTargetURL},
}};
constexpr std::array<PayloadPath, 3> kFolderPaths{{
    {".folder", Kind::Object},
    {".folder.name", Kind::Field, &Fields::notificationFolderName},
    {".folder.url", Kind::Field, &Fields::notificationTargetURL},
}};
constexpr std::array<PayloadPath, 2> kRecipientPaths{{
    {".recipient", Kind::Object},
    {".recipient.role", Kind::Field, &Fields::recipientRole},
}};
constexpr auto kLibraryInvitationPaths =
    joinedPaths(kLibraryPaths, kActingUserPaths, kRecipientPaths, kInvitationRequestPaths);
constexpr auto kFolderInvitationPaths =
    joinedPaths(kFolderPaths, kActingUserPaths, kRecipientPaths, kInvitationRequestPaths);
constexpr size_t kItemAndUserPaths = kLibraryPaths.size() + kActingUserPaths.size();

const CollabFamily kLibraryCollab{
    .types = {kSharedLibraryType, kPrivateSharedLibraryType},
    .payloadParseFailure = L"failed to parse Json payload Design Library Notification.. %s",
    .readsCloudId = true,
    .feedType = L"DesignLibraryInvite",
    .collabType = L"DesignLibrary_ReqOrInvite",
    .invitationGroupKey = L"DesignLibraryInvites",
};
const CollabFamily kFolderCollab{
    .types = {kSharedFolderType, kPrivateSharedFolderType},
    .payloadParseFailure = L"failed to parse Json payload Folder Collab Notification.. %s",
    .readsCloudId = true,
    .feedType = L"FolderCollaborationInvite",
    .collabType = L"SL_Invites",
    .invitationGroupKey = L"sharing.invite",  // the folder invitations group by their sub-type
};
const SharedFamily kLibraryFamily{&kLibraryCollab, SharedGate::SharedLibraries, kSharedLibraryType,
                                  kPrivateSharedLibraryType};
const SharedFamily kFolderFamily{&kFolderCollab, SharedGate::FilesPanel, kSharedFolderType,
                                 kPrivateSharedFolderType};

// What differs between the two families' rows.
struct FamilyTexts {
    const SharedFamily* family;
    std::span<const PayloadPath> invitationPaths;
    const wchar_t* invitationClass;
    const wchar_t* clickTrace;
    const wchar_t* clickParseFailure;
    Id trayTitle;
    std::vector<SharedWording> invitationWordings;
};

CollabClassRow invitationRow(const FamilyTexts& texts) {
    return {
        .className = texts.invitationClass,
        .family = texts.family->collab,
        .subType = L"sharing.invite",
        .store = CollabStore::UpdatesRequests,
        .paths = texts.invitationPaths,
        .panelMessage = {std::nullopt, {Arg::PanelUser, Arg::PanelObject}},
        .trayText = {std::nullopt, {Arg::TrayUser, Arg::RawObject}},
        .trayTitle = texts.trayTitle,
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
        .clickTrace = texts.clickTrace,
        .clickParseFailure = texts.clickParseFailure,
    };
}

// Accept-other and update-access: the other user's link, the item's link, the "more" texts.
CollabClassRow memberRow(const SharedFamily& family, std::span<const PayloadPath> paths, const wchar_t* className,
                         const wchar_t* subType, Id trayTitle, const wchar_t* feedReadType,
                         const wchar_t* popupRestriction, bool itemPage) {
    ClickMap clicks{.reading = ClickIndex::Text,
                    .items = {{L"10", ClickAction::OpenProfile}, {L"1", ClickAction::OpenProfile}}};
    if (itemPage) clicks.items.push_back({L"0", ClickAction::OpenObjectPage});
    return {
        .className = className,
        .family = family.collab,
        .subType = subType,
        .store = CollabStore::Timeline,
        .paths = paths.first(kItemAndUserPaths),
        .panelMessage = {std::nullopt, {Arg::PanelUser, Arg::PanelObject}},
        .trayText = {std::nullopt, {Arg::TrayUser, Arg::RawObject}},
        .trayTitle = trayTitle,
        .userLink = L"1",
        .objectLink = L"0",
        .payloadItems = {{L"moreStringOne", Id::MoreInvitesOne, L"<span class='update_count'>1</span>"},
                         {L"moreStringMany", Id::MoreInvitesMany, L"<span class='update_count'></span>"}},
        .clicks = std::move(clicks),
        .activitySuffix = true,
        .feedReadType = feedReadType,
        .popupRestriction = popupRestriction,
    };
}

CollabClassRow acceptSelfRow(const SharedFamily& family, std::span<const PayloadPath> paths,
                             const wchar_t* className, const wchar_t* feedReadType, bool shownInTimeline) {
    return {
        .className = className,
        .family = family.collab,
        .subType = L"sharing.invite.accept.self",
        .store = CollabStore::Timeline,
        .paths = paths.first(kItemAndUserPaths),
        .panelMessage = {std::nullopt, {Arg::PanelObject}},
        .objectLink = L"0",
        .clicks = {.reading = ClickIndex::Ignored, .items = {{L"", ClickAction::OpenObjectPage}}},
        .activitySuffix = true,
        .feedReadType = feedReadType,
        .shownInTimeline = shownInTimeline,
    };
}

std::vector<SharedWording> publicAndPrivate(Id panel, std::optional<Id> tray, Id privatePanel,
                                            std::optional<Id> privateTray) {
    return {{false, nullptr, panel, tray}, {true, nullptr, privatePanel, privateTray}};
}

const std::array<SharedClassRow, 8>& rows() {
    static const FamilyTexts library{
        &kLibraryFamily,
        kLibraryInvitationPaths,
        L"DesignLibraryInvitationReceived",
        L"user took some action in library collab update and request. XML from UI.. %s",
        L"Invalid xml received from UI for user action in library collab update and request... : %s",
        Id::DESIGNLIBRARY_INVITATION,
        {{false, nullptr, Id::DesignLibrary_InviteSharedLibrary, Id::Tray_DesignLibrary_InviteSharedLibrary},
         {false, L"viewer", Id::DesignLibrary_InviteSharedLibrary_ViewerRole,
          Id::Tray_DesignLibrary_InviteSharedLibrary_ViewerRole},
         {false, L"editor", Id::DesignLibrary_InviteSharedLibrary_EditorRole,
          Id::Tray_DesignLibrary_InviteSharedLibrary_EditorRole},
         {true, nullptr, Id::DesignLibrary_InviteSharedLibrary_For_SLEP,
          Id::Tray_DesignLibrary_InviteSharedLibrary_For_SLEP},
         {true, L"viewer", Id::DesignLibrary_InviteSharedLibrary_For_SLEP_ViewerRole,
          Id::Tray_DesignLibrary_InviteSharedLibrary_For_SLEP_ViewerRole},
         {true, L"editor", Id::DesignLibrary_InviteSharedLibrary_For_SLEP_EditorRole,
          Id::Tray_DesignLibrary_InviteSharedLibrary_For_SLEP_EditorRole}},
    };
    static const FamilyTexts folder{
        &kFolderFamily,
        kFolderInvitationPaths,
        L"FolderCollabInvitationReceived",
        L"user took some action in folder collab update and request. XML from UI.. %s",
        L"Invalid xml received from UI for user action in folder collab update and request... : %s",
        Id::COLLABORATION_INVITATION,
        {{false, nullptr, Id::FolderCollab_InviteSharedFolder, Id::Tray_FolderCollab_InviteSharedFolder},
         {false, L"viewer", Id::FolderCollab_InviteSharedFolder_ViewerRole,
          Id::Tray_FolderCollab_InviteSharedFolder_ViewerRole},
         {false, L"editor", Id::FolderCollab_InviteSharedFolder_EditorRole,
          Id::Tray_FolderCollab_InviteSharedFolder_EditorRole},
         {true, nullptr, Id::FolderCollab_InviteSharedFolder_For_SLEP, Id::Tray_FolderCollab_InviteSharedFolder_For_SLEP},
         {true, L"viewer", Id::FolderCollab_InviteSharedFolder_For_SLEP_ViewerRole,
          Id::Tray_FolderCollab_InviteSharedFolder_For_SLEP_ViewerRole},
         {true, L"editor", Id::FolderCollab_InviteSharedFolder_For_SLEP_EditorRole,
          Id::Tray_FolderCollab_InviteSharedFolder_For_SLEP_EditorRole}},
    };
    static const std::array<SharedClassRow, 8> kRows{{
        {.collab = invitationRow(library),
         .family = &kLibraryFamily,
         .wordings = library.invitationWordings,
         .answersOverHttp = true},
        {.collab = memberRow(kLibraryFamily, kLibraryInvitationPaths, L"DesignLibraryNotificationAcceptOther",
                             L"sharing.invite.accept.other", Id::DESIGNLIBRARY_INVITATION, L"DesignLibraryAcceptOther",
                             L"", true),
         .family = &kLibraryFamily,
         .wordings = publicAndPrivate(Id::DesignLibrary_AcceptOther, Id::Tray_DesignLibrary_AcceptOther,
                                      Id::DesignLibrary_AcceptOther_For_SLEP,
                                      Id::Tray_DesignLibrary_AcceptOther_For_SLEP),
         .trayOpensObject = true},
        {.collab = memberRow(kLibraryFamily, kLibraryInvitationPaths, L"DesignLibraryNotificationUpdateAccess",
                             L"sharing.collaboration.updaterole", Id::DESIGNLIBRARY_INVITATION,
                             L"DesignLibraryAcceptOther", L"", true),
         .family = &kLibraryFamily,
         .wordings = publicAndPrivate(Id::DesignLibrary_UpdateAccess, Id::Tray_DesignLibrary_UpdateAccess,
                                      Id::DesignLibrary_UpdateAccess_For_SLEP,
                                      Id::Tray_DesignLibrary_UpdateAccess_For_SLEP),
         .trayOpensObject = true},
        {.collab = acceptSelfRow(kLibraryFamily, kLibraryInvitationPaths, L"DesignLibraryNotificationAcceptSelf",
                                 L"DesignLibraryAcceptSelf", true),
         .family = &kLibraryFamily,
         .wordings = publicAndPrivate(Id::DesignLibrary_AcceptSelf, std::nullopt,
                                      Id::DesignLibrary_AcceptSelf_For_SLEP, std::nullopt)},
        {.collab = invitationRow(folder),
         .family = &kFolderFamily,
         .wordings = folder.invitationWordings,
         .answersOverHttp = true},
        {.collab = memberRow(kFolderFamily, kFolderInvitationPaths, L"FolderCollabNotificationAcceptOther",
                             L"sharing.invite.accept.other", Id::COLLABORATION_INVITATION, L"FolderCollabAcceptOther",
                             L"RestrictPopup", false),
         .family = &kFolderFamily,
         .wordings = publicAndPrivate(Id::FolderCollab_AcceptOther, Id::Tray_FolderCollab_AcceptOther,
                                      Id::FolderCollab_AcceptOther_For_SLEP, Id::Tray_FolderCollab_AcceptOther_For_SLEP),
         .opensFolder = true,
         .trayOpensObject = true,
         .folderClickTrace = L"FolderCollabNotificationAcceptOther::takeActionOnItem : %s",
         .folderTrayTrace = L"FolderCollabNotificationAcceptOther::takeActionOnOSTrayItem : %s",
         .folderURLComponent = L"FolderCollabAcceptOther"},
        {.collab = memberRow(kFolderFamily, kFolderInvitationPaths, L"FolderCollabNotificationUpdateAccess",
                             L"sharing.collaboration.updaterole", Id::COLLABORATION_INVITATION,
                             L"FolderCollabAcceptOther", L"RestrictPopup", false),
         .family = &kFolderFamily,
         .wordings = publicAndPrivate(Id::FolderCollab_UpdateAccess, Id::Tray_FolderCollab_UpdateAccess,
                                      Id::FolderCollab_UpdateAccess_For_SLEP,
                                      Id::Tray_FolderCollab_UpdateAccess_For_SLEP),
         .opensFolder = true,
         .trayOpensObject = true,
         .folderClickTrace = L"FolderCollabNotificationUpdateAccess::takeActionOnItem : %s",
         .folderTrayTrace = L"FolderCollabNotificationUpdateAccess::takeActionOnOSTrayItem : %s",
         .folderURLComponent = L"FolderCollabAcceptOther"},
        // One wording for both clouds; the private namespace is shown as it came.
        {.collab = acceptSelfRow(kFolderFamily, kFolderInvitationPaths, L"FolderCollabNotificationAcceptSelf",
                                 L"FolderCollabAcceptSelf", false),
         .family = &kFolderFamily,
         .wordings = publicAndPrivate(Id::FolderCollab_AcceptSelf, std::nullopt, Id::FolderCollab_AcceptSelf,
                                      std::nullopt),
         .presentsPublicType = false,
         .opensFolder = true,
         .folderClickTrace = L"FolderCollabNotificationAcceptSelf::takeActionOnItem : %s",
         .folderURLComponent = L"FolderCollabAcceptSelf"},
    }};
    return kRows;
}

}  // namespace

std::span<const SharedClassRow> sharedClassRows() {
    return rows();
}

void registerSharedCollabNotifications() {
    for (const SharedClassRow& row : rows()) {
        NotificationFactory& factory = row.collab.store == CollabStore::Timeline ? timelineNotificationFactory()
                                                                                 : updatesNotificationFactory();
        for (const std::wstring& type : row.collab.family->types) {
            factory.registerClass(type, row.collab.subType,
                                  [&row] { return std::make_shared<SharedCollabNotification>(row); });
        }
    }
}
