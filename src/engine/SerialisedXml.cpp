/*
 * Writes in two steps: scanSerialisedText finds the exact written length and whether the text may
 * be written at all, then the append functions grow the string once and fill it through a plain
 * pointer. That pointer has no bounds check, so the lengths in `kAsciiClasses` must match the
 * escapes writeEscaped writes. An unwritable text is refused before the string grows, so `out` is
 * then unchanged.
 */
#include "engine/SerialisedXml.h"

#include <array>

namespace {

// What the DOM makes of a character below '?' in element text, as bits: the length its escape adds, and
// whether the DOM rewrites it, it is a carriage return, or it leaves a text blank.
constexpr uint8_t kExtraLength = 0x07;
constexpr uint8_t kRewritten = 0x08;
constexpr uint8_t kCarriageReturn = 0x10;
constexpr uint8_t kBlank = 0x20;

constexpr std::array<uint8_t, 0x3F> kAsciiClasses = [] {
    std::array<uint8_t, 0x3F> classes{};
    for (size_t c = 0; c < 0x20; ++c) classes[c] = kRewritten;
    // These lines must follow the loop, which marks all control characters as rewritten; tab, line
    // feed and carriage return are taken out of that again.
    classes[L'\t'] = classes[L'\n'] = classes[L' '] = kBlank;
    classes[L'\r'] = kBlank | kCarriageReturn;
    classes[L'&'] = 4;  // &amp;
    classes[L'<'] = classes[L'>'] = 3;  // &lt; &gt;
    return classes;
}();

// Escapes only the characters the DOM escapes in element text.
wchar_t* writeEscaped(wchar_t* out, std::wstring_view text) {
    for (const wchar_t c : text) {
        if (isPlainXmlCharacter(c)) {
            *out++ = c;
            continue;
        }
        switch (c) {
            case L'&':
                out = writeRaw(out, L"&amp;");
                break;
            case L'<':
                out = writeRaw(out, L"&lt;");
                break;
            case L'>':
                out = writeRaw(out, L"&gt;");
                break;
            default:
                *out++ = c;
        }
    }
    return out;
}

// `out` grown by `length` characters, and where they begin.
wchar_t* grow(std::wstring& out, size_t length) {
    // Growing may move the storage, so `text` must not lie inside `out`, and the pointer holds
    // only until the string next changes size.
    const size_t at = out.size();
    out.resize(at + length);
    return out.data() + at;
}

}  // namespace

SerialisedTextScan scanSerialisedText(std::wstring_view text) {
    // Most texts hold nothing to look at: one pass without branches, which runs wide, tells them apart.
    uint32_t look = 0;
    uint32_t shown = 0;
    for (const wchar_t c : text) {
        const auto value = static_cast<uint32_t>(c);
        look |= (value < 0x20u) | (value == L'&') | (value == L'<') | (value == L'>') | (value >= 0xD800u);
        shown |= value != L' ';
    }
    // Blanks do not set `look`, so a text of spaces alone ends here too, and `shown` tells that it
    // would not read back.
    if (look == 0) return {text.size(), true, text.empty() || shown != 0};
    size_t extra = 0;
    uint32_t seen = 0;
    // Starts set and is masked by each character, so it survives only if all of them are blank.
    uint32_t blank = kBlank;
    for (const wchar_t c : text) {
        const auto value = static_cast<uint32_t>(c);
        if (value < kAsciiClasses.size()) {
            const uint32_t kind = kAsciiClasses[value];
            extra += kind & kExtraLength;
            seen |= kind;
            blank &= kind;
            continue;
        }
        blank = 0;
        if (value >= 0xD800u && !isXmlScalarValue(c)) seen |= kRewritten;
    }
    // For "a<b" and a carriage return this gives length 7, writable, but not reading back.
    return {text.size() + extra, (seen & kRewritten) == 0, blank == 0 && (seen & kCarriageReturn) == 0};
}

wchar_t* writeSerialisedText(wchar_t* out, std::wstring_view text, bool escaped) {
    return escaped ? writeEscaped(out, text) : writeRaw(out, text);
}

bool appendSerialisedText(std::wstring& out, std::wstring_view text) {
    bool readsBack = false;
    return appendSerialisedText(out, text, readsBack);
}

bool appendSerialisedText(std::wstring& out, std::wstring_view text, bool& readsBack) {
    const SerialisedTextScan scan = scanSerialisedText(text);
    // `readsBack` keeps the caller's value here.
    if (!scan.writable) return false;
    readsBack = scan.readsBack;
    (void)writeSerialisedText(grow(out, scan.length), text, scan.escaped(text));
    return true;
}

bool appendSerialisedElement(std::wstring& out, std::wstring_view name, std::wstring_view text) {
    bool readsBack = false;
    return appendSerialisedElement(out, name, text, readsBack);
}

bool appendSerialisedElement(std::wstring& out, std::wstring_view name, std::wstring_view text, bool& readsBack) {
    const SerialisedTextScan scan = scanSerialisedText(text);
    if (!scan.writable) return false;
    readsBack = scan.readsBack;
    if (text.empty()) {
        wchar_t* at = grow(out, name.size() + 3);
        *at++ = L'<';
        at = writeRaw(at, name);
        (void)writeRaw(at, L"/>");
        return true;
    }
    // The 5 stands for "<", ">", "</" and ">". Name "id" with text "a&b" takes 4 + 5 + 7 = 16
    // characters.
    wchar_t* at = grow(out, 2 * name.size() + 5 + scan.length);
    *at++ = L'<';
    at = writeRaw(at, name);
    *at++ = L'>';
    at = writeSerialisedText(at, text, scan.escaped(text));
    at = writeRaw(at, L"</");
    at = writeRaw(at, name);
    *at = L'>';
    return true;
}
