/*
 * Fills the timeline and updates factories with a creator for each pairing of a family's type with
 * a row's subtype, choosing the factory by the row's store.
 */
#include "notifications/collab/CollabRegistration.h"

#include <memory>
#include <mutex>

#include "engine/NotificationFactory.h"
#include "notifications/collab/AssetCommentRows.h"
#include "notifications/collab/CollabNotification.h"
#include "notifications/collab/PortfolyNotifications.h"
#include "notifications/collab/SharedCollabRows.h"
#include "notifications/collab/YonderNotifications.h"

namespace {

void registerRows(std::span<const CollabClassRow> rows) {
    for (const CollabClassRow& row : rows) {
        NotificationFactory& factory =
            row.store == CollabStore::Timeline ? timelineNotificationFactory() : updatesNotificationFactory();
        for (const std::wstring& type : row.family->types)
            factory.registerClass(type, row.subType, [&row]() -> std::shared_ptr<NotificationBase> {
                return row.create ? row.create(row) : std::make_shared<CollabNotification>(row);
            });
    }
}

}  // namespace

void registerCollaborationNotifications() {
    static std::once_flag registered;
    // Concurrent callers wait here until the first one has finished, so on return the rows are
    // registered.
    std::call_once(registered, [] {
        registerRows(yonderClassRows());
        registerRows(portfolyClassRows());
        registerRows(assetCommentRows());
        registerSharedCollabNotifications();
        installAssetThumbnailStop();
    });
}
