#include "notifications/collab/AssetCommentRows.h"

#include <array>
#include <memory>

#include "engine/GlobalContext.h"
#include "notifications/collab/AssetCommentNotification.h"
#include "notifications/collab/AssetThumbnailJob.h"
#include "notifications/collab/YonderNotifications.h"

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

template <const AssetCommentClass& kind>
std::shared_ptr<CollabNotification> makeAssetComment(const CollabClassRow& row) {
    return std::make_shared<AssetCommentNotification>(row, kind);
}

}  // namespace

std::span<const CollabClassRow> yonderAssetCommentRows() {
    static const std::array<CollabClassRow, 1> kRows{{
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
    }};
    return kRows;
}

void installAssetThumbnailStop() {
    GlobalContext& context = GlobalContext::getInstance();
    context.cancelBackgroundWork = cancelAssetThumbnailJobs;
    context.releaseBackgroundWork = releaseAssetThumbnails;
}
