#pragma once

// The base of the notifications of type "APPS_NOTIFICATIONS": the product every app notification
// describes in its XML payload ("product"). The family's members read their own fields from the same
// payload document, parsed once per delivery. A delivery is taken all or nothing: a refused one leaves
// the object as it was. Used under the notifications manager's lock, like every notification.

#include <span>
#include <string>

#include "engine/NotificationBase.h"
#include "notifications/apps/PayloadFields.h"

// The product's fields, as the service sent them.
struct ProductFields {
    std::wstring productName;
    std::wstring version;
    std::wstring iconPath;
    std::wstring iconId;
    std::wstring appContext;   // the update context; read, used by no operation of the base
    std::wstring prodInfoURL;  // the product-information or what's-new page
    std::wstring productLanguage;
};

class AppsNotificationBase : public NotificationBase {
  public:
    AppsNotificationBase();
    ~AppsNotificationBase() override;

    // The common fields and the product, without a fragment; a member class reads its own fields with
    // parseWithOwnFields and renders.
    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;

  protected:
    // Takes a delivery: the product and `fields` into `own`, from one parse of the payload, all or nothing.
    template <typename Own>
    [[nodiscard]] bool parseWithOwnFields(const NotificationEnvelope& envelope,
                                          std::span<const PayloadField<Own>> fields, Own& own) {
        return takeDelivery(
            *this, envelope,
            [&](const PayloadIndex& payload, ProductFields& readProduct, Own& readOwn) {
                return readPayloadFields(payload, productFields(), readProduct, envelope.text()) &&
                       readPayloadFields(payload, fields, readOwn, envelope.text());
            },
            product, own);
    }

    // The product's rows, for a member class that reads its own fields with more than a table.
    [[nodiscard]] static std::span<const PayloadField<ProductFields>> productFields();

    ProductFields product;
};
