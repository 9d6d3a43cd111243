#pragma once

// A comment on an asset of a team project or a shared folder: the commenter, the asset's name, the comment
// and the asset's thumbnail, which the family's map either knows on disk or has fetched by a job of its
// own (AssetThumbnailJob). Clicks open the asset's page or the commenter's profile. Threads as
// CollabNotification; the thumbnail's path arrives on a jobs-manager thread under the notifications
// manager's lock.

#include <string>

#include "notifications/collab/AssetThumbnailMap.h"
#include "notifications/collab/CollabNotification.h"

// What a family's asset-comment class adds to its row.
struct AssetCommentClass {
    AssetThumbnailMap& (*map)();
    bool assetLinkAlways;  // the asset's name is a link even without an address, else bold then
    // The panel and tray templates for the public and for a private cloud, whose name fills the place
    // after the asset's (and before the comment's, in the tray).
    LocalizedStringId panelText;
    LocalizedStringId trayText;
    std::optional<LocalizedStringId> privatePanelText = {};
    std::optional<LocalizedStringId> privateTrayText = {};
    // The type shown to the panel for a received one; none: as received.
    const wchar_t* presentedFrom = nullptr;
    const wchar_t* presentedAs = nullptr;
};

class AssetCommentNotification final : public CollabNotification, public ThumbnailViewer {
  public:
    AssetCommentNotification(const CollabClassRow& row, const AssetCommentClass& kind);
    ~AssetCommentNotification() override;

    // The collaboration parse, the comment and the asset, then the thumbnail: shown at once when on disk,
    // else queued for download (without a jobs manager the notification is shown without it).
    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;
    [[nodiscard]] bool generateNotificationXML() override;
    [[nodiscard]] bool generateMessageStrings() override;
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message) override;
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message) override;

    void showThumbnail(const std::wstring& path) override;

    [[nodiscard]] const std::wstring& assetId() const { return assetId_; }
    [[nodiscard]] const std::wstring& thumbnailPath() const { return thumbnailPath_; }

  private:
    struct CommentFields {
        std::wstring comment;  // escaped
        std::wstring commentRaw;
        std::wstring region;
        std::wstring assetId;
        std::wstring location;
    };
    [[nodiscard]] static std::optional<CommentFields> readComment(const NotificationEnvelope& envelope,
                                                                  const std::wstring& className);
    void queueThumbnail(uint64_t download);
    [[nodiscard]] bool openAssetPage() const;

    const AssetCommentClass& kind_;
    // Guarded by the notifications manager's lock, like every notification member.
    std::wstring comment_;
    std::wstring commentRaw_;
    std::wstring region_;
    std::wstring assetId_;
    std::wstring location_;
    std::wstring thumbnailPath_;
    std::wstring registeredAsset_;  // the map entry that names this notification
};
