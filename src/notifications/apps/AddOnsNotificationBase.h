#pragma once

// The base of the add-on notifications ("ADDON_NOTIFICATIONS"): the add-on that the XML payload ("add-on")
// describes. Its member class reads its own fields from the same payload document, parsed once per
// delivery, all or nothing. Used under the notifications manager's lock, like every notification.

#include <span>
#include <string>

#include "engine/NotificationBase.h"
#include "notifications/apps/PayloadFields.h"

// The add-on's fields, as the service sent them.
struct AddOnFields {
    std::wstring addOnName;  // required, not empty
    std::wstring addOnVersion;
    std::wstring iconPath;
    std::wstring iconId;
    std::wstring addOnURL;  // the add-on's page
};

class AddOnsNotificationBase : public NotificationBase {
  public:
    AddOnsNotificationBase();
    ~AddOnsNotificationBase() override;

    // The common fields and the add-on, without a fragment.
    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;

  protected:
    // The add-on's fields from the payload document into `fields`; false when a required one is missing.
    [[nodiscard]] static bool readAddOnFields(const PayloadIndex& payload, AddOnFields& fields,
                                              const std::wstring& envelopeText);

    AddOnFields addOn;
};
