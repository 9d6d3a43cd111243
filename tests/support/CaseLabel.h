#pragma once

// A table case's label in test output, in place of the raw bytes googletest prints for a struct it
// cannot print: a case struct's PrintTo calls printCaseLabel with the fields that tell its row apart.

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "utils/StringUtils.h"

inline std::wstring_view labelPart(const wchar_t* text) {
    return text ? std::wstring_view(text) : std::wstring_view(L"(none)");
}

inline std::wstring_view labelPart(const std::optional<std::wstring>& text) {
    return text ? std::wstring_view(*text) : std::wstring_view(L"(none)");
}

inline void printCaseLabel(std::ostream* out, std::initializer_list<std::wstring_view> parts) {
    const char* separator = "";
    for (const std::wstring_view part : parts) {
        *out << separator << StringUtils::toUTF8(std::wstring(part));
        separator = " ";
    }
}
