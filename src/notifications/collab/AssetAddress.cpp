#include "notifications/collab/AssetAddress.h"

#include <curl/curl.h>

#include <map>
#include <memory>
#include <string_view>

#include "engine/UrlAllowList.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> percentDecoded(const std::string& text) {
    int length = 0;
    std::unique_ptr<char, CurlFree> decoded(
        curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length));
    if (!decoded) return std::nullopt;
    return std::string(decoded.get(), static_cast<size_t>(length));
}

std::wstring percentEncoded(const std::wstring& text) {
    const std::string bytes = StringUtils::toUTF8(text);
    std::unique_ptr<char, CurlFree> encoded(curl_easy_escape(nullptr, bytes.data(), static_cast<int>(bytes.size())));
    return encoded ? StringUtils::fromUTF8(encoded.get()) : std::wstring();
}

// The first value of each parameter of a query, names and values as sent.
std::map<std::string, std::string> queryParameters(const std::string& query) {
    std::map<std::string, std::string> parameters;
    size_t start = 0;
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string_view piece(query.data() + start, end - start);
        const size_t equals = piece.find('=');
        if (equals != std::string_view::npos)
            parameters.emplace(std::string(piece.substr(0, equals)), std::string(piece.substr(equals + 1)));
        start = end + 1;
    }
    return parameters;
}

// RFC 3986 path characters (percent-escapes included), so that nothing in the value can end the path.
bool isPathCharacter(wchar_t character) {
    if ((character >= L'a' && character <= L'z') || (character >= L'A' && character <= L'Z') ||
        (character >= L'0' && character <= L'9'))
        return true;
    return std::wstring_view(L"-._~!$&'()*+,;=:@/%").find(character) != std::wstring_view::npos;
}

}  // namespace

AssetReference parseAssetURL(const std::wstring& address) {
    AssetReference reference;
    if (address.empty()) return reference;
    std::wstring working = address.substr(0, address.find(L'#'));
    const size_t question = working.find(L'?');
    const std::wstring query = question == std::wstring::npos ? std::wstring() : working.substr(question + 1);
    if (query.empty()) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"Failed to get query parameters from the URL : %s", address);
        return reference;
    }
    std::string utf8;
    if (!StringUtils::convertNativeToUTF8(query, utf8)) return reference;
    const std::map<std::string, std::string> parameters = queryParameters(utf8);
    const auto location = parameters.find("location");
    if (location == parameters.end()) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"Failed to get location query parameter from the URL : %s",
                       address);
        return reference;
    }
    const std::optional<std::string> decoded = percentDecoded(location->second);
    std::wstring value;
    if (!decoded || decoded->find('\0') != std::string::npos || !StringUtils::convertUTF8ToNative(*decoded, value))
        return reference;
    while (!value.empty() && (value.back() == L'/' || value.back() == L' ')) value.pop_back();
    reference.location = value;
    const size_t slash = value.rfind(L'/');
    if (slash != std::wstring::npos) reference.assetId = value.substr(slash + 1);
    return reference;
}

std::optional<std::wstring> assetRegion(const std::wstring& payloadRegion, const std::wstring& location) {
    if (!payloadRegion.empty()) return payloadRegion;
    constexpr std::pair<const wchar_t*, const wchar_t*> kRegions[] = {{L"us1", L"US"}, {L"eu1", L"EU"}, {L"ap1", L"AP"}};
    for (const auto& [marker, region] : kRegions) {
        if (location.find(marker) != std::wstring::npos) return region;
    }
    return std::nullopt;
}

std::wstring AssetService::origin() const {
    return L"https://" + host + L":" + std::to_wstring(port);
}

std::optional<AssetService> parseAssetService(const std::wstring& address) {
    const std::optional<ParsedUrl> parsed = parseUrl(address);
    if (!parsed || parsed->scheme != L"https" || parsed->host.empty()) return std::nullopt;
    return AssetService{parsed->host, parsed->port};
}

std::wstring resolvePath(const std::wstring& region, const std::wstring& assetId) {
    return L"/resolve?id=" + percentEncoded(region) + L"/" + percentEncoded(assetId);
}

std::optional<std::wstring> renditionURL(const AssetService& service, const std::wstring& contentLocation) {
    const std::wstring path = contentLocation.substr(std::min(contentLocation.find_first_not_of(L' '), contentLocation.size()));
    if (path.empty() || path[0] != L'/' || path.starts_with(L"//")) return std::nullopt;
    for (wchar_t character : path) {
        if (!isPathCharacter(character)) return std::nullopt;
    }
    return service.origin() + path + L"/:rendition;size=104";
}
