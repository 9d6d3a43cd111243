/*
 * Reads the add-on's name, version, icon and page address from a notification's XML payload.
 * parseNotification hands takeDelivery a reader and the member to fill, and the reader applies the
 * field table through readAddOnFields. A derived class can call readAddOnFields inside its own
 * reader and add further fields to the same delivery.
 */
#include "notifications/apps/AddOnsNotificationBase.h"

#include "utils/LogSink.h"

namespace {

using orra::LogLevel;

// Each row joins a path and its rule for an absent value to the member it fills. Only the name
// refuses the notification; its second text is for a value that is present but empty.
constexpr PayloadField<AddOnFields> kAddOnFields[] = {
    {{"//add-on/name", WhenAbsent::Refuses, LogLevel::Error,
      L"failed to get add-on name from notification.. %s", L"Add-On name should not be empty...%s"},
     &AddOnFields::addOnName},
    {{"//add-on/version", WhenAbsent::Keeps, LogLevel::Warn,
      L"No add-on version exists in notification. Ignoring... %s"},
     &AddOnFields::addOnVersion},
    {{"//add-on/iconInfo/@iconId", WhenAbsent::Clears, LogLevel::Debug}, &AddOnFields::iconId},
    {{"//add-on/iconInfo/@iconPath", WhenAbsent::Clears, LogLevel::Debug}, &AddOnFields::iconPath},
    {{"//add-on/addOnURL", WhenAbsent::Keeps, LogLevel::Warn,
      L"No add-on Info URL exist in notification. Ignoring... %s"},
     &AddOnFields::addOnURL},
};

}  // namespace

AddOnsNotificationBase::AddOnsNotificationBase() = default;
AddOnsNotificationBase::~AddOnsNotificationBase() = default;

bool AddOnsNotificationBase::parseNotification(const NotificationEnvelope& envelope) {
    return takeDelivery(
        *this, envelope,
        [&](const PayloadIndex& payload, AddOnFields& fields) {
            return readAddOnFields(payload, fields, envelope.text());
        },
        addOn);
}

bool AddOnsNotificationBase::readAddOnFields(const PayloadIndex& payload, AddOnFields& fields,
                                             const std::wstring& envelopeText) {
    if (!readPayloadFields<AddOnFields>(payload, kAddOnFields, fields, envelopeText)) return false;
    // An empty icon path is worth a warning but no refusal, so the add-on is still accepted. The
    // envelope text serves only the log message.
    if (fields.iconPath.empty())
        orra::logPanel(LogLevel::Warn, L"LobbyPanel_BL",
                       L"No add-on icon path exist in notification. Ignoring... %s", envelopeText);
    return true;
}
