#include "platform/UserLanguage.h"

#include <cstdlib>

namespace platform {
namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

LanguageTag parseLocaleName(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return {};
    const size_t separator = name.find_first_of("_-");
    const std::string_view language = name.substr(0, separator);
    const std::string_view region =
        separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);
    LanguageTag tag;
    for (char c : language) {
        if (!isLetter(c)) return {};
        tag.language += lower(c);
    }
    for (char c : region) {
        if (!isLetter(c) && !(c >= '0' && c <= '9')) return {tag.language, {}};
        tag.region += upper(c);
    }
    return tag;
}

LanguageTag userInterfaceLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return parseLocaleName(value);
    }
    return {};
}

}  // namespace platform
