#include "notifications/collab/AssetCommentRows.h"

#include <array>
#include <memory>

#include "engine/GlobalContext.h"
#include "notifications/collab/AssetCommentNotification.h"
#include "notifications/collab/AssetThumbnailJob.h"
#include "notifications/collab/SharedCollabRows.h"
#include "notifications/collab/YonderNotifications.h"
#include "utils/LogSink.h"

namespace {

using Id = LocalizedStringId;
using Kind = PayloadPathKind;
using Fields = CollabPayloadFields;

// The asset and the commenter; the comment and the asset's region are read by the class itself.
constexpr PayloadPath kAssetCommentPaths[] = {
    {".asset", Kind::Object},
    {".asset.name", Kind::Field, &Fields::notificationFolderName},
    {".asset.url", Kind::Field, &Fields::notificationTargetURL},
    {".user", Kind::Object},
    {".user.firstName", Kind::Field, &Fields::notificationUserFirstName},
    {".user.lastName", Kind::Field, &Fields::notificationUserLastName},
    {".user.avatar", Kind::Field, &Fields::notificationUserAvatar},
    {".user.url", Kind::Field, &Fields::notificationUserURL},
};

const AssetCommentClass kYonderAssetComment{
    .map = yonderThumbnailMap,
    .assetLinkAlways = true,
    .panelText = Id::YonderTeamProject_Asset_Comment,
    .trayText = Id::Tray_YonderTeamProject_Asset_Comment_Tray,
};

const AssetCommentClass kFolderCollabAssetComment{
    .map = folderCollabThumbnailMap,
    .assetLinkAlways = false,
    .panelText = Id::FolderCollab_Asset_Comment,
    .trayText = Id::Tray_FolderCollab_Asset_Comment_Tray,
    .privatePanelText = Id::FolderCollab_Asset_Comment_For_SLEP,
    .privateTrayText = Id::Tray_FolderCollab_Asset_Comment_Tray_For_SLEP,
    .presentedFrom = kPrivateSharedFolderType,
    .presentedAs = kSharedFolderType,
};

// Shared folders come in on the Files panel's feature, and on a private cloud on that cloud's feature.
bool sharedFolderEnabled(const std::wstring& type) {
    const GlobalContext& context = GlobalContext::getInstance();
    if (type == kSharedFolderType && !context.filesPanelEnabled.load()) {
        orra::logPanel(orra::LogLevel::Info, L"LobbyPanel_BL",
                       L"Files Panel not enabled for this user on public cloud. Rejecting the notification.");
        return false;
    }
    if (type == kPrivateSharedFolderType && !context.slePrivate.load()) {
        orra::logPanel(orra::LogLevel::Info, L"LobbyPanel_BL",
                       L"Files Panel not enabled for this user on private cloud. Rejecting the notification for "
                       L"private cloud.");
        return false;
    }
    return true;
}

const CollabFamily kFolderCollabFamily{
    .types = {kSharedFolderType, kPrivateSharedFolderType},
    .payloadParseFailure = L"failed to parse Json payload Folder Collab Notification.. %s",
    .readsCloudId = true,
    .feedType = L"FolderCollaborationInvite",
    .collabType = L"SL_Invites",
    .invitationGroupKey = L"sharing.invite",
    .enabled = sharedFolderEnabled,
};

template <const AssetCommentClass& kind>
std::shared_ptr<CollabNotification> makeAssetComment(const CollabClassRow& row) {
    return std::make_shared<AssetCommentNotification>(row, kind);
}

}  // namespace

std::span<const CollabClassRow> assetCommentRows() {
    static const std::array<CollabClassRow, 2> kRows{{
        {
            .className = L"YonderNotificationAssetComment",
            .family = &yonderFamily(),
            .subType = L"notification.asset.comment",
            .store = CollabStore::Timeline,
            .paths = kAssetCommentPaths,
            .trayTitle = Id::TITLE_YONDERTEAMPROJECT_ASSET_COMMENT,
            .popupRestriction = L"RestrictPopup",
            .create = makeAssetComment<kYonderAssetComment>,
        },
        {
            .className = L"FolderCollabNotificationAssetComment",
            .family = &kFolderCollabFamily,
            .subType = L"notification.asset.comment",
            .store = CollabStore::Timeline,
            .paths = kAssetCommentPaths,
            .trayTitle = Id::TITLE_FOLDERCOLLAB_ASSET_COMMENT,
            .feedReadType = L"FolderCollabAssetComment",
            .popupRestriction = L"RestrictPopup",
            .create = makeAssetComment<kFolderCollabAssetComment>,
        },
    }};
    return kRows;
}

void installAssetThumbnailStop() {
    GlobalContext& context = GlobalContext::getInstance();
    context.cancelBackgroundWork = cancelAssetThumbnailJobs;
    context.releaseBackgroundWork = releaseAssetThumbnails;
}
