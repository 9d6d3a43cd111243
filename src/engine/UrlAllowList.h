#pragma once

// The allow-list test a notification's address must pass before the panel opens it. Addresses and patterns
// are parsed, not compared as text: scheme and host without case, the scheme's default port, user
// information dropped, a trailing dot on the host ignored, percent-escapes decoded and dot segments
// resolved in the path. An address with a backslash is refused, since browsers read it as a slash. Pure
// functions; any thread.

#include <list>
#include <optional>
#include <string>
#include <string_view>

struct ParsedUrl {
    std::wstring scheme;  // lower case
    std::wstring host;    // lower case, no trailing dot
    int port = 0;         // the scheme's default when the address names none
    std::wstring path;    // decoded, dot segments resolved; "/" at least
};

// None when the text is not an absolute http-like address ("scheme://host...").
[[nodiscard]] std::optional<ParsedUrl> parseUrl(std::wstring_view url);

// Whether one of the patterns allows the address. A plain pattern needs the same scheme, host and port, and
// its path as a prefix of whole segments; a pattern "scheme://xx.domain[:port]" allows the domain and any
// host under it, on the same scheme and port, whatever the path. No pattern, no address.
[[nodiscard]] bool isURLWhitelisted(const std::wstring& url, const std::list<std::wstring>& patterns);
