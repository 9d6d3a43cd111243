#include "engine/NotificationEnvelope.h"

#include <string_view>
#include <utility>

#include "platform/DomElementView.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

}  // namespace

std::shared_ptr<const NotificationEnvelope> NotificationEnvelope::fromText(const std::wstring& text) {
    const auto envelope = std::make_shared<NotificationEnvelope>(Construction());
    envelope->text_ = text;
    if (!envelope->document_.initWithXMLString(text)) {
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
    // The first child of each name counts, as a path query would find it; one walk reads them all.
    std::optional<std::string_view> id;
    std::optional<std::string_view> type;
    std::optional<std::string_view> subType;
    std::optional<std::string_view> state;
    std::optional<std::string_view> sourceContext;
    std::optional<std::string_view> pinned;
    std::optional<std::string_view> metaData;
    const std::pair<std::string_view, std::optional<std::string_view>*> fields[] = {
        {"notification-id", &id},           {"type", &type},
        {"sub-type", &subType},             {"state", &state},
        {"source-context", &sourceContext}, {"origin", &originText_},
        {"payload", &payloadText_},         {"timestamp", &timestampText_},
        {"isPinned", &pinned},              {"metaData", &metaData},
    };
    if (!document_.getRootNode(root_)) root_ = XMLElement();
    const platform::DomElementView top(root_);
    if (top && top.name() == "notification") {
        std::string joined;  // the text of a child whose text is not in one piece
        for (platform::DomElementView child = top.firstChild(); child; child = child.nextSibling()) {
            const std::string_view name = child.name();
            for (const auto& [fieldName, member] : fields) {
                if (name != fieldName) continue;
                if (*member) break;
                const std::string_view text = child.text(joined);
                *member = text.data() == joined.data() ? keepJoined(joined) : text;
                break;
            }
        }
    }
    const std::pair<const std::optional<std::string_view>*, const wchar_t*> required[] = {
        {&id, L"failed to get notification id from notification.. %s"},
        {&type, L"failed to get notification type from notification.. %s"},
        {&subType, L"failed to get notification subtype from notification.. %s"},
    };
    for (const auto& [field, missingLine] : required) {
        if (!*field) {
            orra::logPanel(orra::LogLevel::Error, kComponent, missingLine, text_);
            return false;
        }
    }
    id_ = StringUtils::fromUTF8(*id);
    type_ = StringUtils::fromUTF8(*type);
    subType_ = StringUtils::fromUTF8(*subType);
    state_ = wideOf(state);
    sourceContext_ = wideOf(sourceContext);
    metaData_ = wideOf(metaData);
    if (pinned) isPinned_ = StringUtils::fromUTF8(*pinned) == L"true";
    if (payloadText_) keepPayloadUTF8(*payloadText_);
    readMetaData();
    return true;
}

std::optional<std::wstring> NotificationEnvelope::wideOf(const std::optional<std::string_view>& text) {
    if (!text) return std::nullopt;
    return StringUtils::fromUTF8(*text);
}

std::string_view NotificationEnvelope::keepJoined(std::string& joined) {
    joinedTexts_.push_front(std::move(joined));
    joined.clear();
    return joinedTexts_.front();
}

void NotificationEnvelope::keepPayloadUTF8(std::string_view text) {
    // ASCII without NUL converts to wide and back unchanged, so the parsed text serves; anything else is
    // converted back to be exact.
    unsigned char any = 0;
    for (const char c : text) any |= static_cast<unsigned char>(c);
    if (any < 0x80 && text.find('\0') == std::string_view::npos) {
        payloadUTF8_ = text;
        return;
    }
    convertedPayloadUTF8_ = StringUtils::toUTF8(StringUtils::fromUTF8(text));
    payloadUTF8_ = convertedPayloadUTF8_;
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
