#include "engine/SerialisedXml.h"

namespace {

// The escape the DOM writes for `c`, or none when it writes the character itself.
std::wstring_view escapeOf(wchar_t c) {
    switch (c) {
        case L'&':
            return L"&amp;";
        case L'<':
            return L"&lt;";
        case L'>':
            return L"&gt;";
        default:
            return {};
    }
}

}  // namespace

bool appendSerialisedText(std::wstring& out, std::wstring_view text) {
    // Runs of characters that stand for themselves are copied whole.
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (isPlainXmlCharacter(c)) continue;
        if ((c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') || !isXmlScalarValue(c)) return false;
        const std::wstring_view escape = escapeOf(c);
        if (escape.empty()) continue;
        out.append(text.substr(runStart, i - runStart)).append(escape);
        runStart = i + 1;
    }
    out.append(text.substr(runStart));
    return true;
}

bool appendSerialisedElement(std::wstring& out, std::wstring_view name, std::wstring_view text) {
    out += L'<';
    out.append(name);
    if (text.empty()) {
        out += L"/>";
        return true;
    }
    out += L'>';
    if (!appendSerialisedText(out, text)) return false;
    out.append(L"</").append(name) += L'>';
    return true;
}
