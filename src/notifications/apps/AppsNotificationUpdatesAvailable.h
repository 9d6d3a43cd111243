#pragma once

// The updates-and-requests entry that an update of an installed app is available ("APPS_NOTIFICATIONS",
// "UPDATES_AVAILABLE_NOTIFICATIONS"): Update, Ignore, its release notes, What's New? for an app update,
// then the update as the Apps panel reports it; once completed, More Information opens the product's page.

#include "notifications/apps/AppUpdateNotification.h"

class AppsNotificationUpdatesAvailable : public AppUpdateNotification {
  public:
    AppsNotificationUpdatesAvailable();
    ~AppsNotificationUpdatesAvailable() override;

  protected:
    [[nodiscard]] bool readKindFields(XMLParser& payload, const std::wstring& payloadText,
                                      AppUpdateFields& own) const override;
    [[nodiscard]] FragmentChildren payloadChildren() const override;
    void addToPayload(XMLParser& fragment, const XMLElement& payload) const override;
    [[nodiscard]] std::wstring whatsNewPage() const override;
    // 16 Close, 17 More Information.
    void decideOwnItem(int32_t item, AfterUnlockSteps& steps) override;
    void takeCompletion(const XMLStringMap& object, XMLParser& fragment, const XMLElement& payload) override;

  private:
    std::wstring productLinkURL;  // the product's page, from the report of the completed update
};
