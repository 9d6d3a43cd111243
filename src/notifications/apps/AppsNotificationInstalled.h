#pragma once

// The timeline notification that an app was installed ("APPS_NOTIFICATIONS", "APP_INSTALL_NOTIFICATIONS"):
// "You installed" and the product, with a link to its tutorials when the payload names one. A click on the
// link (item "1") opens the tutorial page; a tray click shows the Apps tab.

#include <string>

#include "notifications/apps/AppsNotificationBase.h"

struct InstalledFields {
    std::wstring launchPath;  // kept only
    std::wstring prodTutorialURL;
    std::wstring willLaunch;  // "true": the app starts now
};

class AppsNotificationInstalled : public AppsNotificationBase {
  public:
    AppsNotificationInstalled();
    ~AppsNotificationInstalled() override;

    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;
    // Item "1" opens the tutorial page and posts "QSLC_LEARN_TUT"; true for every readable item.
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message) override;
    // Shows the Apps tab; true.
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message) override;
    [[nodiscard]] bool generateNotificationXML() override;
    [[nodiscard]] bool generateMessageStrings() override;

  private:
    InstalledFields installed;
};
