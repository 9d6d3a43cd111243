#pragma once

// The timeline notification that an app was updated ("APPS_NOTIFICATIONS", "UPDATE_INSTALL_NOTIFICATIONS"):
// by the user (a manual update), by the app itself or automatically. Any click opens the product's page; a
// tray click shows the Apps tab, or the Lobby tab for self and automatic updates.

#include <string>

#include "notifications/apps/AppsNotificationBase.h"

struct UpdatedFields {
    std::wstring updateVersion;
    std::wstring isSelfUpdate;  // only "true" sets it
    std::wstring isAutoUpdate;  // only "true" sets it
};

class AppsNotificationUpdated : public AppsNotificationBase {
  public:
    AppsNotificationUpdated();
    ~AppsNotificationUpdated() override;

    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;
    // Opens the product's page when there is one and posts "QSLC_LOBBY_FEED_READ"; true.
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message) override;
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message) override;
    [[nodiscard]] bool generateNotificationXML() override;
    [[nodiscard]] bool generateMessageStrings() override;

  private:
    [[nodiscard]] bool isSelfUpdate() const { return updated.isSelfUpdate == L"true"; }
    [[nodiscard]] bool isAutoUpdate() const { return updated.isAutoUpdate == L"true"; }
    [[nodiscard]] bool isManualUpdate() const { return !isSelfUpdate() && !isAutoUpdate(); }

    UpdatedFields updated;
};
