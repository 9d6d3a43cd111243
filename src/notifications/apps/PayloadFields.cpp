#include "notifications/apps/PayloadFields.h"

#include "engine/NotificationEnvelope.h"
#include "utils/LogSink.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

}  // namespace

bool loadXmlPayload(const NotificationEnvelope& envelope, XMLParser& payload) {
    const std::optional<std::wstring>& text = envelope.payload();
    if (!text) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"failed to get payload from notification.. %s",
                       envelope.text());
        return false;
    }
    if (!payload.initWithXMLString(*text)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"failed to parse payload from notification.. %s",
                       envelope.text());
        return false;
    }
    return true;
}

bool readPayloadField(XMLParser& payload, const PayloadFieldRule& rule, std::wstring& value,
                      const std::wstring& envelopeText) {
    std::wstring text;
    if (!payload.stringValueForXQuery(rule.query, text)) {
        if (rule.absentLog != nullptr)
            orra::logPanel(rule.absentLevel, kComponent, rule.absentLog, envelopeText);
        if (rule.whenAbsent == WhenAbsent::Clears) value.clear();
        return rule.whenAbsent != WhenAbsent::Refuses;
    }
    if (text.empty() && rule.emptyLog != nullptr) {
        orra::logPanel(orra::LogLevel::Error, kComponent, rule.emptyLog, envelopeText);
        return false;
    }
    value = std::move(text);
    return true;
}
