/*
 * Cuts at the limit, then drops the broken last word: "Alpha Beta" at 8 gives "Alpha...".
 */
#include "engine/TextTruncation.h"

std::wstring truncateTextWithEllipsis(const std::wstring& text, size_t maximumLength) {
    if (text.size() <= maximumLength) return text;
    std::wstring kept = text.substr(0, maximumLength);
    if (const size_t blank = kept.rfind(L' '); blank != std::wstring::npos) kept.resize(blank);
    return kept + L"...";
}
