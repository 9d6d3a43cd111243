#include "notifications/apps/AppsNotificationBase.h"

#include "engine/NotificationEnvelope.h"

namespace {

using orra::LogLevel;

constexpr PayloadField<ProductFields> kProductFields[] = {
    {{"//product/productName", WhenAbsent::Refuses, LogLevel::Error,
      L"failed to get product name from notification.. %s"},
     &ProductFields::productName},
    {{"//product/version", WhenAbsent::Keeps, LogLevel::Debug}, &ProductFields::version},
    {{"//product/productLanguage", WhenAbsent::Keeps, LogLevel::Debug}, &ProductFields::productLanguage},
    {{"//product/iconInfo/@iconId", WhenAbsent::Clears, LogLevel::Debug}, &ProductFields::iconId},
    {{"//product/iconInfo/@iconPath", WhenAbsent::Clears, LogLevel::Debug}, &ProductFields::iconPath},
    {{"//product/updateContext", WhenAbsent::Keeps, LogLevel::Warn,
      L"No App context exist in notification. Ignoring... %s"},
     &ProductFields::appContext},
    {{"//product/ProdInfoURL", WhenAbsent::Keeps, LogLevel::Warn,
      L"No App Info URL exist in notification. Ignoring... %s"},
     &ProductFields::prodInfoURL},
};

}  // namespace

AppsNotificationBase::AppsNotificationBase() = default;
AppsNotificationBase::~AppsNotificationBase() = default;

bool AppsNotificationBase::parseNotification(const NotificationEnvelope& envelope) {
    struct NoOwnFields {};
    NoOwnFields none;
    return parseWithOwnFields<NoOwnFields>(envelope, {}, none);
}

std::span<const PayloadField<ProductFields>> AppsNotificationBase::productFields() {
    return kProductFields;
}
