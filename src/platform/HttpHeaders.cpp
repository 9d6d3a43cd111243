/*
 * Header text is split into name and value pairs, which are then searched from the front without
 * regard to ASCII case. A received head keeps repeated names and the blanks around values, and the
 * readers trim when they look a value up. Lines given to setLines are trimmed at once and go
 * through set, so there a later line replaces an earlier one of the same name.
 */
#include "platform/HttpHeaders.h"

#include <algorithm>

namespace platform {
namespace {

char asciiLower(char character) {
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
}

// The result points into the caller's text and must not outlive it.
std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char character) { return character == ' ' || character == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

struct AuthSchemeName {
    std::string_view name;
    uint32_t scheme;
};

constexpr AuthSchemeName kAuthSchemeNames[] = {
    {"basic", kHttpAuthBasic},   {"ntlm", kHttpAuthNtlm},           {"passport1.4", kHttpAuthPassport},
    {"digest", kHttpAuthDigest}, {"negotiate", kHttpAuthNegotiate},
};

}  // namespace

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
    // The size test comes first because std::equal reads as many characters from right as left
    // has.
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

// An entry that is found keeps its place and the spelling of its name. Further entries of that
// name, which append can create, stay as they are.
void HttpHeaderList::set(std::string name, std::string value) {
    for (Entry& entry : entries_) {
        if (equalsIgnoringCase(entry.first, name)) {
            entry.second = std::move(value);
            return;
        }
    }
    append(std::move(name), std::move(value));
}

void HttpHeaderList::append(std::string name, std::string value) {
    entries_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaderList::setLines(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a closing line feed the rest counts as the last line, and the emptied text ends
        // the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t colon = line.find(':');
        // A line needs a name before its colon. Only the first colon splits, so "Host: a:80" gives
        // the value "a:80".
        if (colon == std::string_view::npos || colon == 0) continue;
        set(std::string(trimBlanks(line.substr(0, colon))), std::string(trimBlanks(line.substr(colon + 1))));
    }
}

std::optional<std::string> HttpHeaderList::find(std::string_view name) const {
    for (const Entry& entry : entries_) {
        if (equalsIgnoringCase(entry.first, name)) return std::string(trimBlanks(entry.second));
    }
    return std::nullopt;
}

HttpResponseHead parseResponseHead(std::string_view rawHead) {
    HttpResponseHead head;
    bool firstLine = true;
    while (!rawHead.empty()) {
        const size_t end = rawHead.find('\n');
        std::string_view line = rawHead.substr(0, end);
        rawHead = end == std::string_view::npos ? std::string_view() : rawHead.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (firstLine) {
            firstLine = false;
            // "HTTP/1.1 200 OK": the code is the second word.
            const size_t blank = line.find(' ');
            if (line.substr(0, 5) == "HTTP/" && blank != std::string_view::npos) {
                int32_t code = 0;
                size_t position = blank + 1;
                size_t digits = 0;
                while (position < line.size() && line[position] >= '0' && line[position] <= '9' &&
                       digits < 3) {
                    // For "404" the code grows from 4 to 40 to 404.
                    code = code * 10 + (line[position] - '0');
                    ++position;
                    ++digits;
                }
                // Fewer than three digits leave the code at -1, as "HTTP/1.1 99" does.
                if (digits == 3) head.statusCode = code;
            }
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        // The blank after the colon stays in the value: "Age: 5" is stored as " 5", and find
        // returns "5".
        head.headers.append(std::string(line.substr(0, colon)), std::string(line.substr(colon + 1)));
    }
    return head;
}

uint32_t offeredAuthSchemes(const HttpHeaderList& headers, std::string_view headerName) {
    uint32_t schemes = 0;
    for (const auto& [name, value] : headers.entries()) {
        if (!equalsIgnoringCase(name, headerName)) continue;
        const std::string_view challenge = trimBlanks(value);
        // The scheme is the first word of the challenge, or all of it when no blank follows. The
        // headers "Basic" and "Digest realm=x" together give 1 | 8 = 9; an unknown scheme adds
        // nothing.
        const std::string_view scheme = challenge.substr(0, challenge.find(' '));
        for (const AuthSchemeName& known : kAuthSchemeNames) {
            if (equalsIgnoringCase(scheme, known.name)) schemes |= known.scheme;
        }
    }
    return schemes;
}

}  // namespace platform
