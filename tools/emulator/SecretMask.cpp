/*
 * Replaces secret values in a text by finding them first and cutting them out afterwards. Six
 * finders scan the same unchanged text, and each adds half-open index ranges to one shared vector;
 * maskSecrets then sorts the ranges, merges those that overlap or touch, and copies the text
 * between them around the masks. Because the finders change nothing, their order has no effect on
 * the result. The list of registered literals is the one piece of state kept between calls, and a
 * mutex guards it.
 */
#include "emulator/SecretMask.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <utility>
#include <vector>

namespace emulator {
namespace {

// The mask has the same width for a value of any length, so the output does not reveal how long
// the secret was.
constexpr wchar_t kMask[] = L"****";

using Range = std::pair<size_t, size_t>;  // [begin, end) of a value to mask

std::wstring lowered(std::wstring_view text) {
    std::wstring out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](wchar_t c) { return std::towlower(c); });
    return out;
}

// The search is case-sensitive, so callers pass lowered text and the words in the list must be
// lower case.
bool contains(const std::wstring& text, std::initializer_list<const wchar_t*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const wchar_t* word) { return text.find(word) != std::wstring::npos; });
}

// An element, attribute or JSON member name that holds a secret.
bool isSecretName(std::wstring_view name) {
    // Matching is by substring, so "refreshToken" is caught by "token" after lowering, and so is
    // "tokenCount".
    return contains(lowered(name), {L"password", L"token", L"cookie", L"secret", L"authorization", L"api-key",
                                    L"api_key", L"apikey"});
}

// A URL query parameter that holds a secret: the secret names, and keys, signatures and passwords.
bool isSecretQueryName(std::wstring_view name) {
    // Short words such as "key" and "sig" must match whole or after a separator: "sort_key" is
    // masked, but "monkey" and "design" are not.
    const std::wstring low = lowered(name);
    return isSecretName(low) || low == L"key" || low.ends_with(L"_key") || low.ends_with(L"-key") ||
           low == L"passwd" || low == L"pwd" || low == L"sig" || low == L"signature" || low == L"auth";
}

// Compared whole with a lowered name, so entries must be lower case. They may hold just letters
// and hyphens, since isHeaderNameChar ends a name at anything else.
constexpr const wchar_t* kSecretHeaders[] = {L"authorization", L"proxy-authorization", L"cookie",
                                             L"set-cookie", L"x-api-key"};

bool isNameStart(wchar_t c) {
    return std::iswalpha(c) || c == L'_';
}
// The colon counts as part of a name, so a prefixed element such as "ns:password" is read as one
// name and its end tag is compared with the prefix included.
bool isNameChar(wchar_t c) {
    return std::iswalnum(c) || c == L'_' || c == L'-' || c == L'.' || c == L':';
}
bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Empty values are dropped here, so password="" stays visibly empty instead of gaining a mask.
void addRange(std::vector<Range>& ranges, size_t begin, size_t end) {
    if (end > begin) ranges.emplace_back(begin, end);
}

// <name ...>text</name> and <name ...><![CDATA[text]]></name>. A start tag ends at '>' or gives up at the
// next '<', so every character is looked at a bounded number of times.
void findElementValues(const std::wstring& text, std::vector<Range>& ranges) {
    static constexpr std::wstring_view kCDataOpen = L"<![CDATA[";
    size_t i = text.find(L'<');
    while (i != std::wstring::npos) {
        size_t nameEnd = i + 1;
        // End tags, comments and CDATA openings have no name start after '<', so they are stepped
        // over here.
        if (nameEnd >= text.size() || !isNameStart(text[nameEnd])) {
            i = text.find(L'<', i + 1);
            continue;
        }
        while (nameEnd < text.size() && isNameChar(text[nameEnd])) ++nameEnd;
        const std::wstring_view name(text.data() + i + 1, nameEnd - i - 1);
        size_t tagEnd = nameEnd;
        while (tagEnd < text.size() && text[tagEnd] != L'>' && text[tagEnd] != L'<') ++tagEnd;
        // A self-closing tag has no content to mask. The character after the name must be '>' or a
        // blank, otherwise this is not a start tag with a plainly ended name.
        const bool isStartTag = tagEnd < text.size() && text[tagEnd] == L'>' && text[tagEnd - 1] != L'/' &&
                                (nameEnd == tagEnd || isBlank(text[nameEnd]));
        if (!isStartTag || !isSecretName(name)) {
            i = text.find(L'<', i + 1);
            continue;
        }
        const size_t content = tagEnd + 1;
        size_t valueBegin = content;
        size_t valueEnd = text.find(L'<', content);
        size_t after = valueEnd;
        // With CDATA the '<' found above is the section's own opening, so the end of the value is
        // searched again, and the closing tag is expected after the three characters of "]]>".
        if (text.compare(content, kCDataOpen.size(), kCDataOpen) == 0) {
            valueBegin = content + kCDataOpen.size();
            valueEnd = text.find(L"]]>", valueBegin);
            after = valueEnd == std::wstring::npos ? valueEnd : valueEnd + 3;
        }
        if (valueEnd == std::wstring::npos) return;
        // Only a leaf: the value must be followed by the element's own end tag.
        const bool closed = text.compare(after, 2, L"</") == 0 &&
                            text.compare(after + 2, name.size(), name) == 0 &&
                            after + 2 + name.size() < text.size() &&
                            (text[after + 2 + name.size()] == L'>' || isBlank(text[after + 2 + name.size()]));
        // For <password>abc</password> the content starts at 10 and the next '<' is at 13, so [10,
        // 13) is added. The check on the character after the name keeps </tokens> from closing
        // <token>. The comparisons must stay in this order: each one that matches proves that the
        // next start position lies within the text, and compare throws beyond it.
        if (closed) addRange(ranges, valueBegin, valueEnd);
        // Resuming at the '<' after the value means that a child element of a secret-named parent
        // is still examined as an element of its own.
        i = text.find(L'<', after);
    }
}

// The name that ends just before `end` (blanks between allowed), or empty.
std::wstring_view nameBefore(const std::wstring& text, size_t end, bool (*isChar)(wchar_t)) {
    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'\t')) --end;
    size_t begin = end;
    while (begin > 0 && isChar(text[begin - 1])) --begin;
    // The result is a view into `text`, so it is valid just as long as that string, and
    // findHeaderValues can subtract the data pointers to get the name's index.
    return std::wstring_view(text.data() + begin, end - begin);
}

// The end of a quoted value opened at `open` (the quote's position); backslash escapes when `escapes`.
size_t closingQuote(const std::wstring& text, size_t open, bool escapes) {
    const wchar_t quote = text[open];
    for (size_t j = open + 1; j < text.size(); ++j) {
        // The character after a backslash is skipped unseen, so in "a\"b" the quote at index 3 is
        // passed over and the one at 5 closes the value.
        if (escapes && text[j] == L'\\') {
            ++j;
        } else if (text[j] == quote) {
            return j;
        }
    }
    return std::wstring::npos;
}

size_t skipBlanks(const std::wstring& text, size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

// name="value", name='value', "name": "value".
void findNamedValues(const std::wstring& text, std::vector<Range>& ranges) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        std::wstring_view name;
        bool escapes = false;
        if (c == L'=') {
            name = nameBefore(text, i, isNameChar);
            if (name.empty() || !isNameStart(name.front())) continue;
        } else if (c == L':') {
            // For "token": "x" the colon is at 7, the name's quotes are at 6 and 0, and the name
            // is the five characters from 1. The value's quotes are then found at 9 and 11, which
            // gives the range [10, 11).
            size_t close = i;
            while (close > 0 && isBlank(text[close - 1])) --close;
            if (close == 0 || text[close - 1] != L'"') continue;
            // When the quote before the colon is the first character of the text, close - 2 would
            // wrap around, so that case is treated as having no opening quote.
            const size_t open = close == 1 ? std::wstring::npos : text.rfind(L'"', close - 2);
            if (open == std::wstring::npos || open + 1 == close - 1) continue;
            name = std::wstring_view(text.data() + open + 1, close - 1 - open - 1);
            escapes = true;
        } else {
            continue;
        }
        const size_t open = skipBlanks(text, i + 1);
        // Single quotes are accepted after '=' but not after a JSON name. Unquoted values, such as
        // numbers, are left to the other rules.
        if (open >= text.size() || (text[open] != L'"' && (escapes || text[open] != L'\''))) continue;
        const size_t close = closingQuote(text, open, escapes);
        if (close == std::wstring::npos) return;
        if (isSecretName(name)) addRange(ranges, open + 1, close);
        // Jumping to the closing quote keeps '=' and ':' inside a value from being read as
        // separators, whether or not the name was secret.
        i = close;
    }
}

bool isHeaderNameChar(wchar_t c) {
    return std::iswalpha(c) || c == L'-';
}

// Where a header-style value ends: the line's end, markup, or the end of a quoted text holding it.
size_t headerValueEnd(const std::wstring& text, size_t at) {
    while (at < text.size() && text[at] != L'\r' && text[at] != L'\n' && text[at] != L'<' &&
           text[at] != L'"' && text[at] != L'\'') {
        // Without this stop the range would take in the backslash and leave the quote after it
        // bare in the masked text.
        if (text[at] == L'\\' && at + 1 < text.size() && text[at + 1] == L'"')
            break;  // an escaped quote: the end of a JSON string holding the header
        ++at;
    }
    return at;
}

// Authorization: …, Cookie: …, x-api-key: …
void findHeaderValues(const std::wstring& text, std::vector<Range>& ranges) {
    for (size_t i = text.find(L':'); i != std::wstring::npos; i = text.find(L':', i + 1)) {
        const std::wstring_view name = nameBefore(text, i, isHeaderNameChar);
        if (name.empty()) continue;
        const size_t nameBegin = static_cast<size_t>(name.data() - text.data());
        // The name stops at digits and underscores, so one of these just before it means it is the
        // tail of a longer word: "my_cookie:" yields "cookie" but is not a header.
        if (nameBegin > 0 && (std::iswalnum(text[nameBegin - 1]) || text[nameBegin - 1] == L'_')) continue;
        const std::wstring low = lowered(name);
        if (std::none_of(std::begin(kSecretHeaders), std::end(kSecretHeaders),
                         [&](const wchar_t* header) { return low == header; })) {
            continue;
        }
        size_t begin = i + 1;
        while (begin < text.size() && (text[begin] == L' ' || text[begin] == L'\t')) ++begin;
        const size_t end = headerValueEnd(text, begin);
        addRange(ranges, begin, end);
        // The search goes on behind the value, so colons within it are not tried as headers of
        // their own.
        i = end == text.size() ? end - 1 : end;
    }
}

bool isTokenEnd(wchar_t c) {
    return isBlank(c) || c == L'<' || c == L'"' || c == L'\'' || c == L'&';
}

// Bearer <value>, in any case.
void findBearerValues(const std::wstring& text, std::vector<Range>& ranges) {
    static constexpr std::wstring_view kBearer = L"bearer";
    // The strict bound guarantees a character after the word, so text[begin] below can be read
    // without another check.
    for (size_t i = 0; i + kBearer.size() < text.size(); ++i) {
        if (std::towlower(text[i]) != L'b' || (i > 0 && std::iswalnum(text[i - 1]))) continue;
        size_t k = 1;
        while (k < kBearer.size() && static_cast<wchar_t>(std::towlower(text[i + k])) == kBearer[k]) ++k;
        if (k < kBearer.size()) continue;
        size_t begin = i + kBearer.size();
        if (text[begin] != L' ' && text[begin] != L'\t') continue;
        while (begin < text.size() && (text[begin] == L' ' || text[begin] == L'\t')) ++begin;
        size_t end = begin;
        while (end < text.size() && !isTokenEnd(text[end])) ++end;
        addRange(ranges, begin, end);
        // The loop's increment then lands on the character that ended the token.
        i = end == begin ? begin - 1 : end - 1;
    }
}

// ?name=value and &name=value (also "&amp;name=value" in XML text).
void findQueryValues(const std::wstring& text, std::vector<Range>& ranges) {
    static constexpr std::wstring_view kEscapedAmpersand = L"amp;";
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'?' && text[i] != L'&') continue;
        size_t nameBegin = i + 1;
        if (text[i] == L'&' && text.compare(nameBegin, kEscapedAmpersand.size(), kEscapedAmpersand) == 0)
            nameBegin += kEscapedAmpersand.size();
        size_t nameEnd = nameBegin;
        while (nameEnd < text.size() && (std::iswalnum(text[nameEnd]) || text[nameEnd] == L'_' ||
                                         text[nameEnd] == L'-' || text[nameEnd] == L'.')) {
            ++nameEnd;
        }
        if (nameEnd == nameBegin || nameEnd >= text.size() || text[nameEnd] != L'=') continue;
        size_t end = nameEnd + 1;
        while (end < text.size() && !isTokenEnd(text[end]) && text[end] != L'#' && text[end] != L'>') ++end;
        if (isSecretQueryName(std::wstring_view(text.data() + nameBegin, nameEnd - nameBegin)))
            addRange(ranges, nameEnd + 1, end);
        // Stepping back one lets the loop see the character that ended the value, which may open
        // the next parameter: in "?key=a&sig=b" the first value is [5, 6), i becomes 5, and the
        // '&' at 6 is looked at next.
        i = end - 1;
    }
}

// One list serves the whole process, so literals registered by one caller are masked for all
// callers until they are cleared.
std::mutex registeredMutex;
std::vector<std::wstring> registered;  // guarded by registeredMutex

void findRegisteredSecrets(const std::wstring& text, std::vector<Range>& ranges) {
    std::lock_guard lock(registeredMutex);
    // The search advances by the length of the literal, so an empty entry would loop forever;
    // registerSecret keeps such entries out.
    for (const std::wstring& secret : registered) {
        for (size_t at = text.find(secret); at != std::wstring::npos;
             at = text.find(secret, at + secret.size()))
            addRange(ranges, at, at + secret.size());
    }
}

}  // namespace

std::wstring maskSecrets(const std::wstring& text) {
    std::vector<Range> ranges;
    findElementValues(text, ranges);
    findNamedValues(text, ranges);
    findHeaderValues(text, ranges);
    findBearerValues(text, ranges);
    findQueryValues(text, ranges);
    findRegisteredSecrets(text, ranges);
    if (ranges.empty()) return text;
    // Values found by several rules, or one inside another, become one mask.
    std::sort(ranges.begin(), ranges.end());
    std::wstring out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t r = 0; r < ranges.size();) {
        const size_t begin = ranges[r].first;
        size_t end = ranges[r].second;
        // Touching ranges merge as well: [2, 6), [4, 9) and [9, 12) become one mask for [2, 12).
        // The next range therefore begins beyond `end`, so begin - copied cannot wrap around.
        for (++r; r < ranges.size() && ranges[r].first <= end; ++r) end = std::max(end, ranges[r].second);
        out.append(text, copied, begin - copied);
        out.append(kMask);
        copied = end;
    }
    out.append(text, copied, std::wstring::npos);
    return out;
}

void registerSecret(std::wstring_view secret) {
    if (secret.empty()) return;
    std::lock_guard lock(registeredMutex);
    // The list keeps its own copy, so the caller's buffer may go away. A literal registered twice
    // yields equal ranges, which merge into one mask.
    registered.emplace_back(secret);
}

void forgetRegisteredSecrets() {
    std::lock_guard lock(registeredMutex);
    registered.clear();
}

}  // namespace emulator
