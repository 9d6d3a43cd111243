#include "engine/SerialisedXml.h"

#include <cstdint>

bool isXmlScalarValue(wchar_t c) {
    const auto value = static_cast<uint32_t>(c);
    return value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

bool appendSerialisedText(std::wstring& out, std::wstring_view text) {
    for (const wchar_t c : text) {
        if ((c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') || !isXmlScalarValue(c)) return false;
        switch (c) {
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            default:
                out += c;
        }
    }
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
