#include "notifications/collab/CollabPayload.h"

#include <array>
#include <charconv>
#include <memory>

#include "utils/StringUtils.h"

namespace {

constexpr int kJsonDepthLimit = 64;

std::wstring realText(double value) {
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 3);
    return error == std::errc() ? StringUtils::fromUTF8(std::string_view(buffer.data(), end)) : std::wstring();
}

const PayloadPath* findPath(std::span<const PayloadPath> paths, std::string_view path) {
    for (const PayloadPath& known : paths) {
        if (known.path == path) return &known;
    }
    return nullptr;
}

// An invitation's request: four members, whatever else the object holds. A missing body stays empty; a
// present one, null included, is kept as its JSON text.
void readRequest(const Json::Value& object, ActionRequest& request) {
    if (!object.isObject()) return;
    request.url = payloadScalarText(object["url"]);
    request.method = payloadScalarText(object["method"]);
    if (object.isMember("body")) request.body = styledJsonText(object["body"]);
    const Json::Value& headers = object["headers"];
    if (!headers.isObject()) return;
    for (const std::string& name : headers.getMemberNames())
        request.headers[StringUtils::fromUTF8(name)] = payloadScalarText(headers[name]);
}

// `path` holds the node's own path on entry and again on return; each member extends it in place.
void walkObject(const Json::Value& object, std::string& path, std::span<const PayloadPath> paths,
                CollabPayloadFields& fields) {
    const size_t length = path.size();
    for (auto member = object.begin(); member != object.end(); ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        path.append(".").append(name, end);
        if (const PayloadPath* known = findPath(paths, path)) {
            const Json::Value& child = *member;
            switch (known->kind) {
                case PayloadPathKind::Object:
                    if (child.isObject()) walkObject(child, path, paths, fields);
                    break;
                case PayloadPathKind::Field:
                    fields.*(known->field) = payloadScalarText(child);
                    break;
                case PayloadPathKind::Request:
                    readRequest(child, fields.*(known->request));
                    break;
            }
        }
        path.resize(length);
    }
}

}  // namespace

void walkPayload(const Json::Value& root, std::span<const PayloadPath> paths, CollabPayloadFields& fields) {
    if (!root.isObject()) return;
    std::string path;
    walkObject(root, path, paths, fields);
}

std::wstring payloadScalarText(const Json::Value& value) {
    switch (value.type()) {
        case Json::intValue:
            return std::to_wstring(value.asLargestInt());
        case Json::uintValue:
            return std::to_wstring(value.asLargestUInt());
        case Json::realValue:
            return realText(value.asDouble());
        case Json::stringValue:
            return StringUtils::fromUTF8(value.asString());
        case Json::booleanValue:
            return value.asBool() ? L"true" : L"false";
        case Json::nullValue:
        case Json::arrayValue:
        case Json::objectValue:
            break;
    }
    return {};
}

std::wstring styledJsonText(const Json::Value& value) {
    // The UI replays the body byte for byte, so it keeps the styled writer's exact layout, which the
    // stream writers do not reproduce (they break before a nested object and emit raw UTF-8).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
    return StringUtils::fromUTF8(writer.write(value));
#pragma GCC diagnostic pop
}

bool parsePayloadJson(const std::wstring& payload, Json::Value& root) {
    // JsonCpp's defaults (comments allowed, any value as root), built once and only read afterwards. (No
    // thread-local reader: the host may unload the library while its threads live on.)
    static const Json::CharReaderBuilder features = [] {
        Json::CharReaderBuilder built;
        built["stackLimit"] = kJsonDepthLimit;
        return built;
    }();
    const std::unique_ptr<Json::CharReader> reader(features.newCharReader());
    std::string utf8;
    if (!StringUtils::convertNativeToUTF8(payload, utf8)) return false;
    // The reader throws, rather than answers false, when the nesting passes its bound.
    try {
        return reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, nullptr);
    } catch (const Json::Exception&) {
        return false;
    }
}
