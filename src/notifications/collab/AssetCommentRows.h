#pragma once

// The asset-comment classes of the team-project and shared-folder families, as rows of the collaboration
// mechanism with the class of their own (AssetCommentNotification).

#include <span>

#include "notifications/collab/CollabClassRow.h"

// YonderNotificationAssetComment, FolderCollabNotificationAssetComment.
[[nodiscard]] std::span<const CollabClassRow> assetCommentRows();

// Installs the thumbnails' part in the panel's stop. Once, before the first load.
void installAssetThumbnailStop();
