#include "engine/SerialisedXml.h"

#include <array>
#include <cstdint>

namespace {

// What the DOM writes for an ASCII character in element text: the character, an escape, or nothing it
// would keep (the control characters other than tab and the line ends).
enum class AsciiText : uint8_t { Kept, Escaped, Rewritten };

constexpr std::array<AsciiText, 0x80> kAsciiText = [] {
    std::array<AsciiText, 0x80> table{};
    for (uint32_t c = 0; c < 0x20; ++c) table[c] = AsciiText::Rewritten;
    table[L'\t'] = table[L'\n'] = table[L'\r'] = AsciiText::Kept;
    table[L'&'] = table[L'<'] = table[L'>'] = AsciiText::Escaped;
    return table;
}();

std::wstring_view escapeOf(wchar_t c) {
    switch (c) {
        case L'&':
            return L"&amp;";
        case L'<':
            return L"&lt;";
        default:
            return L"&gt;";
    }
}

// Whether `c` needs a look: an escape, or a character the DOM rewrites, or one that may be either.
bool needsLook(uint32_t value) {
    return value < 0x20 || value == L'&' || value == L'<' || value == L'>' || value >= 0xD800;
}

// How many characters of `text` need a look, counted without branches so that the loop runs wide.
size_t charactersNeedingLook(std::wstring_view text) {
    size_t count = 0;
    for (const wchar_t c : text) count += needsLook(static_cast<uint32_t>(c)) ? 1 : 0;
    return count;
}

// appendSerialisedText, telling also whether the text reads back as written.
bool appendText(std::wstring& out, std::wstring_view text, bool& readsBack) {
    if (charactersNeedingLook(text) == 0) {
        // No line ends or tabs in it: it is blank when it is all spaces.
        readsBack = text.empty() || text.find_first_not_of(L' ') != std::wstring_view::npos;
        out.append(text);
        return true;
    }
    // Runs of characters that stand for themselves are copied whole.
    bool shown = false;
    bool carriageReturn = false;
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto value = static_cast<uint32_t>(text[i]);
        if (!needsLook(value)) {
            shown = shown || value != L' ';
            continue;
        }
        if (value >= 0x80) {
            if (!isXmlScalarValue(text[i])) return false;
            shown = true;
            continue;
        }
        const AsciiText kind = kAsciiText[value];
        if (kind == AsciiText::Rewritten) return false;
        if (kind == AsciiText::Kept) {
            carriageReturn = carriageReturn || value == L'\r';
            continue;
        }
        shown = true;
        out.append(text.substr(runStart, i - runStart)).append(escapeOf(text[i]));
        runStart = i + 1;
    }
    out.append(text.substr(runStart));
    readsBack = shown && !carriageReturn;
    return true;
}

}  // namespace

bool appendSerialisedText(std::wstring& out, std::wstring_view text) {
    bool readsBack = false;
    return appendText(out, text, readsBack);
}

bool appendSerialisedText(std::wstring& out, std::wstring_view text, bool& readsBack) {
    return appendText(out, text, readsBack);
}

bool appendSerialisedElement(std::wstring& out, std::wstring_view name, std::wstring_view text) {
    bool readsBack = false;
    return appendSerialisedElement(out, name, text, readsBack);
}

bool appendSerialisedElement(std::wstring& out, std::wstring_view name, std::wstring_view text, bool& readsBack) {
    readsBack = true;
    out += L'<';
    out.append(name);
    if (text.empty()) {
        out += L"/>";
        return true;
    }
    out += L'>';
    if (!appendText(out, text, readsBack)) return false;
    out.append(L"</").append(name) += L'>';
    return true;
}
