/*
 * Answers XML requests addressed to two built-in extensions. Wide text is converted to UTF-8 for
 * pugixml and the results are converted back. Localization requests are answered from the request
 * alone, while preference requests go through the preferences_ map, which direct calls to
 * preference and setPreference share.
 */
#include "emulator/BuiltInExtensions.h"

#include <pugixml.hpp>

#include <sstream>

#include "utils/StringUtils.h"

namespace emulator {
namespace {

// Empty text is refused before pugixml sees it, and malformed XML gives false as well. The
// document copies the buffer, so utf8 may end with this call.
bool parse(pugi::xml_document& document, const std::wstring& text) {
    const std::string utf8 = StringUtils::toUTF8(text);
    return !text.empty() && document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
}

std::wstring serialised(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return StringUtils::fromUTF8(out.str());
}

std::wstring childText(const pugi::xml_node& node, const char* name) {
    return StringUtils::fromUTF8(node.child(name).text().get());
}

}  // namespace

std::wstring echoLocalizeData(const std::wstring& request) {
    pugi::xml_document parsed;
    if (!parse(parsed, request)) {
        return {};
    }
    pugi::xml_document reply;
    pugi::xml_node root = reply.append_child("localizedData");
    for (const pugi::xpath_node& data : parsed.select_nodes("//localizeData/data")) {
        const std::string entry = data.node().text().get();
        const size_t equals = entry.find('=');
        pugi::xml_node answer = root.append_child("data");
        answer.append_attribute("toLocalize") = entry.c_str();
        // Only the first "=" separates, so "title=a=b" answers "a=b". The temporary from substr
        // lives until the end of this statement, long enough for pugixml to copy its text.
        answer.text() = equals == std::string::npos ? entry.c_str() : entry.substr(equals + 1).c_str();
    }
    return serialised(reply);
}

std::optional<std::wstring> BuiltInExtensions::answer(const std::wstring& targetID, const std::wstring& name,
                                                      const std::wstring& payload) {
    if (targetID == L"LocManager_CoreExt" && name == L"LocalizeData") {
        return echoLocalizeData(payload);
    }
    // None means that no extension took the message, which differs from an empty answer; onSend
    // turns none into an empty reply.
    if (targetID != L"K5Prefs_CoreExt" || (name != L"GetValue" && name != L"SetValue")) {
        return std::nullopt;
    }
    pugi::xml_document request;
    if (!parse(request, payload)) {
        return L"Failure";
    }
    const pugi::xml_node prefs = request.child("k5prefs");
    const std::wstring appID = childText(prefs, "appID");
    const std::wstring key = childText(prefs, "key");
    if (name == L"SetValue") {
        setPreference(appID, key, childText(prefs, "value"));
        return L"Success";
    }
    // A key stored with an empty value answers that empty value. The request's default is used
    // only when the key is absent.
    return preference(appID, key).value_or(childText(prefs, "default"));
}

std::optional<std::wstring> BuiltInExtensions::preference(const std::wstring& appID, const std::wstring& key) const {
    const auto found = preferences_.find({appID, key});
    if (found == preferences_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void BuiltInExtensions::setPreference(const std::wstring& appID, const std::wstring& key, const std::wstring& value) {
    preferences_[{appID, key}] = value;
}

}  // namespace emulator
