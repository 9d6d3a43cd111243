#include "engine/UrlAllowList.h"

#include <cwctype>
#include <vector>

namespace {

constexpr std::wstring_view kWildcardLabel = L"xx.";

std::wstring lowerCase(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& character : lower) {
        character = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(character)));
    }
    return lower;
}

int hexValue(wchar_t character) {
    if (character >= L'0' && character <= L'9') return character - L'0';
    if (character >= L'a' && character <= L'f') return character - L'a' + 10;
    if (character >= L'A' && character <= L'F') return character - L'A' + 10;
    return -1;
}

// Decodes "%XX" escapes; none for a broken escape.
std::optional<std::wstring> percentDecoded(std::wstring_view text) {
    std::wstring decoded;
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] != L'%') {
            decoded += text[index];
            continue;
        }
        if (index + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[index + 1]);
        const int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<wchar_t>(high * 16 + low);
        index += 2;
    }
    return decoded;
}

// "/a/./b/../c" -> "/a/c"; always starts with "/".
std::wstring withoutDotSegments(const std::wstring& path) {
    std::vector<std::wstring> segments;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find(L'/', start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring segment = path.substr(start, end - start);
        if (segment == L"..") {
            if (!segments.empty()) segments.pop_back();
        } else if (segment != L"." && !(segment.empty() && end == path.size())) {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::wstring result;
    for (const std::wstring& segment : segments) result += L"/" + segment;
    if (result.empty()) {
        result = L"/";
    } else if (path.ends_with(L"/") || path.ends_with(L"/.") || path.ends_with(L"/..")) {
        result += L"/";
    }
    return result;
}

int defaultPort(const std::wstring& scheme) {
    if (scheme == L"https") return 443;
    if (scheme == L"http") return 80;
    return 0;
}

bool isHostCharacter(wchar_t character) {
    return (character >= L'a' && character <= L'z') || (character >= L'0' && character <= L'9') ||
           character == L'.' || character == L'-' || character == L'_';
}

// The path of `url` starts with the segments of `prefix`.
bool pathHasPrefix(const std::wstring& path, const std::wstring& prefix) {
    if (prefix == L"/" || prefix.empty()) return true;
    const std::wstring base = prefix.ends_with(L"/") ? prefix.substr(0, prefix.size() - 1) : prefix;
    return path == base || path.starts_with(base + L"/");
}

bool patternAllows(const std::wstring& pattern, const ParsedUrl& url) {
    const size_t marker = pattern.find(L"://");
    const bool wildcard =
        marker != std::wstring::npos && lowerCase(pattern.substr(marker + 3, kWildcardLabel.size())) == kWildcardLabel;
    std::wstring plain = pattern;
    if (wildcard) plain.erase(marker + 3, kWildcardLabel.size());
    const std::optional<ParsedUrl> allowed = parseUrl(plain);
    if (!allowed || allowed->scheme != url.scheme || allowed->port != url.port) return false;
    if (wildcard) {
        return url.host == allowed->host || url.host.ends_with(L"." + allowed->host);
    }
    return url.host == allowed->host && pathHasPrefix(url.path, allowed->path);
}

}  // namespace

std::optional<ParsedUrl> parseUrl(std::wstring_view url) {
    if (url.find(L'\\') != std::wstring_view::npos) return std::nullopt;
    const size_t colon = url.find(L':');
    if (colon == std::wstring_view::npos || colon == 0 || url.substr(colon + 1, 2) != L"//") return std::nullopt;
    ParsedUrl parsed;
    parsed.scheme = lowerCase(url.substr(0, colon));
    for (const wchar_t character : parsed.scheme) {
        if (!std::iswalnum(static_cast<wint_t>(character)) && character != L'+' && character != L'-' &&
            character != L'.') {
            return std::nullopt;
        }
    }
    const std::wstring_view rest = url.substr(colon + 3);
    const size_t authorityEnd = rest.find_first_of(L"/?#");
    std::wstring_view authority = rest.substr(0, authorityEnd);
    if (const size_t at = authority.rfind(L'@'); at != std::wstring_view::npos) authority = authority.substr(at + 1);

    std::wstring_view hostText = authority;
    parsed.port = defaultPort(parsed.scheme);
    if (const size_t portColon = authority.rfind(L':'); portColon != std::wstring_view::npos) {
        hostText = authority.substr(0, portColon);
        const std::wstring_view digits = authority.substr(portColon + 1);
        if (!digits.empty()) {
            if (digits.size() > 5) return std::nullopt;
            int port = 0;
            for (const wchar_t digit : digits) {
                if (digit < L'0' || digit > L'9') return std::nullopt;
                port = port * 10 + (digit - L'0');
            }
            if (port == 0 || port > 65535) return std::nullopt;
            parsed.port = port;
        }
    }
    const std::optional<std::wstring> host = percentDecoded(hostText);
    if (!host) return std::nullopt;
    parsed.host = lowerCase(*host);
    if (parsed.host.ends_with(L".")) parsed.host.pop_back();
    if (parsed.host.empty()) return std::nullopt;
    for (const wchar_t character : parsed.host) {
        if (!isHostCharacter(character)) return std::nullopt;
    }

    std::wstring_view pathText;
    if (authorityEnd != std::wstring_view::npos && rest[authorityEnd] == L'/') {
        pathText = rest.substr(authorityEnd);
        pathText = pathText.substr(0, pathText.find_first_of(L"?#"));
    }
    const std::optional<std::wstring> path = percentDecoded(pathText);
    if (!path || path->find(L'\\') != std::wstring::npos) return std::nullopt;
    parsed.path = withoutDotSegments(path->empty() ? L"/" : *path);
    return parsed;
}

bool isURLWhitelisted(const std::wstring& url, const std::list<std::wstring>& patterns) {
    const std::optional<ParsedUrl> parsed = parseUrl(url);
    if (!parsed) return false;
    for (const std::wstring& pattern : patterns) {
        if (!pattern.empty() && patternAllows(pattern, *parsed)) return true;
    }
    return false;
}
