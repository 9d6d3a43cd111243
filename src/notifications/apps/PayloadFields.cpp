/*
 * Loads an envelope's XML payload and reads single fields from it by rule. The two loaders share
 * the check for a payload and the ERROR lines, and differ in the document type they fill. The two
 * field readers differ only in how they look a text up: both hand the result to takeFoundField,
 * which decides whether the value is replaced, kept or cleared, or the notification refused.
 */
#include "notifications/apps/PayloadFields.h"

#include "engine/NotificationEnvelope.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

// A field's rule applied to what the payload holds at its path: none when nothing is there.
bool takeFoundField(std::optional<std::wstring> found, const PayloadFieldRule& rule, std::wstring& value,
                    const std::wstring& envelopeText) {
    // Absent and empty are separate cases. An absent field under Keeps leaves `value` alone and
    // passes; under Refuses it also leaves `value` alone, but fails.
    if (!found) {
        if (rule.absentLog != nullptr)
            orra::logPanel(rule.absentLevel, kComponent, rule.absentLog, envelopeText);
        if (rule.whenAbsent == WhenAbsent::Clears) value.clear();
        return rule.whenAbsent != WhenAbsent::Refuses;
    }
    // Checked before the assignment, so a refusal leaves `value` as it was. Without an emptyLog an
    // empty text is stored like any other.
    if (found->empty() && rule.emptyLog != nullptr) {
        orra::logPanel(orra::LogLevel::Error, kComponent, rule.emptyLog, envelopeText);
        return false;
    }
    value = std::move(*found);
    return true;
}

bool hasPayload(const NotificationEnvelope& envelope) {
    if (envelope.hasPayload()) return true;
    orra::logPanel(orra::LogLevel::Error, kComponent, L"failed to get payload from notification.. %s",
                   envelope.text());
    return false;
}

// Returns false in every case, so a loader can write "loaded or refused" as one expression that
// logs only on failure.
bool refuseUnparsedPayload(const NotificationEnvelope& envelope) {
    orra::logPanel(orra::LogLevel::Error, kComponent, L"failed to parse payload from notification.. %s",
                   envelope.text());
    return false;
}

}  // namespace

bool loadXmlPayload(const NotificationEnvelope& envelope, XMLParser& payload) {
    if (!hasPayload(envelope)) return false;
    return payload.initWithXMLString(*envelope.payload()) || refuseUnparsedPayload(envelope);
}

bool loadXmlPayload(const NotificationEnvelope& envelope, platform::DomDocument& payload) {
    if (!hasPayload(envelope)) return false;
    bool loaded = false;
    try {
        loaded = payload.loadXML(std::string(envelope.payloadUTF8()));
    } catch (...) {  // out of memory: refused like a payload that does not parse
    }
    return loaded || refuseUnparsedPayload(envelope);
}

bool readPayloadField(XMLParser& payload, const PayloadFieldRule& rule, std::wstring& value,
                      const std::wstring& envelopeText) {
    std::wstring text;
    std::optional<std::wstring> found;
    // `found` is set only when the query succeeds, so an empty text that was found isn't mistaken
    // for an absent field.
    if (payload.stringValueForXQuery(StringUtils::fromUTF8(rule.query), text)) found = std::move(text);
    return takeFoundField(std::move(found), rule, value, envelopeText);
}

bool readPayloadField(const PayloadIndex& payload, const PayloadFieldRule& rule, std::wstring& value,
                      const std::wstring& envelopeText) {
    return takeFoundField(payload.find(rule.query), rule, value, envelopeText);
}
