#include "notifications/apps/CustomNotificationBase.h"

#include <memory>
#include <mutex>

#include "engine/NotificationEnvelope.h"
#include "utils/LogSink.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
constexpr int kJsonDepthLimit = 64;

// JsonCpp's defaults (comments allowed, any value as root) with a bound on the nesting depth. One reader
// serves every parse, one at a time: building one reads its settings from a JSON object of their own, which
// costs more than most payloads' parse.
class SharedJsonReader {
  public:
    SharedJsonReader() {
        Json::CharReaderBuilder features;
        features["stackLimit"] = kJsonDepthLimit;
        reader_.reset(features.newCharReader());
    }

    bool parse(std::string_view utf8, Json::Value& parsed) {
        std::lock_guard guard(lock_);
        return reader_->parse(utf8.data(), utf8.data() + utf8.size(), &parsed, nullptr);
    }

  private:
    std::mutex lock_;
    std::unique_ptr<Json::CharReader> reader_;  // guarded by lock_
};

}  // namespace

bool CustomNotificationBase::parseJson(std::string_view utf8, Json::Value& parsed) const {
    static SharedJsonReader reader;
    try {
        return reader.parse(utf8, parsed);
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
    Json::Value parsed;
    if (!parseJson(envelope.payloadUTF8(), parsed)) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"failed to parse Json payload Custom Notification.. %s", *payloadText);
        return false;
    }
    if (!NotificationBase::parseNotification(envelope)) return false;
    payloadRoot = std::move(parsed);
    return true;
}
