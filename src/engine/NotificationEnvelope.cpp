#include "engine/NotificationEnvelope.h"

#include "utils/LogSink.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

std::optional<std::wstring> optionalText(XMLParser& parser, const wchar_t* query) {
    std::wstring value;
    if (!parser.stringValueForXQuery(query, value)) return std::nullopt;
    return value;
}

}  // namespace

std::shared_ptr<const NotificationEnvelope> NotificationEnvelope::fromText(const std::wstring& text) {
    std::shared_ptr<NotificationEnvelope> envelope(new NotificationEnvelope());
    envelope->text_ = text;
    envelope->document_ = std::make_unique<XMLParser>();
    if (!envelope->document_->initWithXMLString(text)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"Failed to parse Notification : %s", text);
        return nullptr;
    }
    if (!envelope->readFields()) return nullptr;
    return envelope;
}

std::shared_ptr<const NotificationEnvelope> NotificationEnvelope::fromNode(XMLParser& parser,
                                                                           const XMLNode& node) {
    std::wstring text;
    if (!parser.getXMLStringOfNode(node, text)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"Failed to parse Notification : %s", text);
        return nullptr;
    }
    return fromText(text);
}

bool NotificationEnvelope::readFields() {
    XMLParser& parser = *document_;
    struct Required {
        const wchar_t* query;
        std::wstring* member;
        const wchar_t* missingLine;
    };
    const Required required[] = {
        {L"/notification/notification-id", &id_, L"failed to get notification id from notification.. %s"},
        {L"/notification/type", &type_, L"failed to get notification type from notification.. %s"},
        {L"/notification/sub-type", &subType_, L"failed to get notification subtype from notification.. %s"},
    };
    for (const Required& field : required) {
        if (!parser.stringValueForXQuery(field.query, *field.member)) {
            orra::logPanel(orra::LogLevel::Error, kComponent, field.missingLine, text_);
            return false;
        }
    }
    state_ = optionalText(parser, L"/notification/state");
    sourceContext_ = optionalText(parser, L"/notification/source-context");
    origin_ = optionalText(parser, L"/notification/origin");
    payload_ = optionalText(parser, L"/notification/payload");
    timestamp_ = optionalText(parser, L"/notification/timestamp");
    if (const std::optional<std::wstring> pinned = optionalText(parser, L"/notification/isPinned"))
        isPinned_ = *pinned == L"true";
    metaData_ = optionalText(parser, L"/notification/metaData");
    readMetaData();
    return true;
}

// Metadata is XML carried as text; only the tracking payload is kept, and metadata that does not parse is
// no fault of the envelope.
void NotificationEnvelope::readMetaData() {
    if (!metaData_ || metaData_->empty()) return;
    XMLParser metaParser;
    if (!metaParser.initWithXMLString(*metaData_)) return;
    int32_t count = 0;
    const XMLNodeList entries = metaParser.getNodeListForXQuery(L"//metadata/entry", &count);
    for (int32_t index = 0; index < count; ++index) {
        const XMLElement entry = metaParser.getNodeAtIndexFromNodeList(entries, index);
        XMLStringMap attributes = metaParser.getAttrsMapOfNode(entry);
        const auto name = attributes.find(L"key-name");
        if (name != attributes.end() && name->second == L"tracking-system-payload")
            trackingSystemPayload_ = attributes[L"key-value"];
    }
}
