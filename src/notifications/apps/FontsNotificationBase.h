#pragma once

// The base of the font-sync notifications ("FONTS_NOTIFICATIONS"): the fonts that the XML payload
// ("fontsInfo") reports, grouped by status, each named in the product's language where the payload has
// that name. The payload is parsed once per delivery and walked font by font. Used under the notifications
// manager's lock, like every notification.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/NotificationBase.h"

struct FontProperties {
    std::wstring familyName;
    std::wstring variationName;
    std::wstring sortOrder;
    std::wstring familyURL;
    std::wstring fullName;  // the name the texts show
};

struct FontRecord {
    std::wstring status;
    std::wstring id;
    FontProperties properties;
};

// The fonts of one delivery, by status, each list in payload order; found by any text form of a status.
using FontsByStatus = std::map<std::wstring, std::vector<FontRecord>, std::less<>>;

// The product locale's forms a locale tag is compared with: the tags naming its region, and its language.
struct ProductLocale {
    std::vector<std::wstring> regionTags;  // "fr_FR"; "zh_TW" also as "zh-Hant", "zh_CN" as "zh-Hans"
    std::wstring language;                 // "fr"; empty when the code names none
};
[[nodiscard]] ProductLocale productLocaleOf(const std::wstring& code);

class FontsNotificationBase : public NotificationBase {
  public:
    FontsNotificationBase();
    ~FontsNotificationBase() override;

    // The common fields and the fonts, which replace the earlier delivery's; all or nothing.
    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;

  protected:
    // Whether the delivery's fonts make a notification; checked before they replace the earlier ones.
    [[nodiscard]] virtual bool acceptsFonts(const FontsByStatus& fonts) const;

    FontsByStatus fontsByStatus;
};
