#include "notifications/apps/CustomNotificationBase.h"

#include <memory>

#include "engine/NotificationEnvelope.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
constexpr int kJsonDepthLimit = 64;

// JsonCpp's defaults (comments allowed, any value as root) with a bound on the nesting depth. Built once:
// its settings are a JSON object of their own, too dear to build per notification.
const Json::CharReaderBuilder& readerFeatures() {
    static const Json::CharReaderBuilder features = [] {
        Json::CharReaderBuilder built;
        built["stackLimit"] = kJsonDepthLimit;
        return built;
    }();
    return features;
}

}  // namespace

bool CustomNotificationBase::parseJson(const std::string& utf8, Json::Value& parsed) const {
    const std::unique_ptr<Json::CharReader> reader(readerFeatures().newCharReader());
    try {
        return reader->parse(utf8.data(), utf8.data() + utf8.size(), &parsed, nullptr);
    } catch (const std::exception&) {  // JsonCpp reports a payload nested too deep by throwing
        return false;
    }
}

CustomNotificationBase::CustomNotificationBase() = default;

CustomNotificationBase::~CustomNotificationBase() = default;

bool CustomNotificationBase::parseNotification(const NotificationEnvelope& envelope) {
    // The payload is checked before the common fields are taken, so a refused delivery changes nothing.
    const std::optional<std::wstring>& payloadText = envelope.payload();
    if (!payloadText) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"failed to get payload from notification.. %s",
                       envelope.text());
        return false;
    }
    std::string utf8;
    Json::Value parsed;
    if (!StringUtils::convertNativeToUTF8(*payloadText, utf8) || !parseJson(utf8, parsed)) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"failed to parse Json payload Custom Notification.. %s", *payloadText);
        return false;
    }
    if (!NotificationBase::parseNotification(envelope)) return false;
    payloadRoot = std::move(parsed);
    return true;
}
