#pragma once

// The updates-and-requests entry that a new version of an installed app can be installed or tried
// ("APPS_NOTIFICATIONS", "NEWAPP_AVAILABLE_NOTIFICATIONS"): Install (or Try), Ignore and What's New?, then
// the installation as the Apps panel reports it.

#include "notifications/apps/AppUpdateNotification.h"

class AppsNotificationNewAppAvailable : public AppUpdateNotification {
  public:
    AppsNotificationNewAppAvailable();
    ~AppsNotificationNewAppAvailable() override;

  protected:
    [[nodiscard]] bool readKindFields(XMLParser& payload, const std::wstring& payloadText,
                                      AppUpdateFields& own) const override;
    [[nodiscard]] FragmentChildren payloadChildren() const override;
    [[nodiscard]] std::wstring whatsNewPage() const override { return product.prodInfoURL; }
    void takeCompletion(const XMLStringMap& object, XMLParser& fragment, const XMLElement& payload) override;
};
