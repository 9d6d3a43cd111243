#pragma once

// The language of the user interface, as the session's locale settings name it (LC_ALL, then
// LC_MESSAGES, then LANG; the first that is set and not empty). Safe from any thread, provided nothing
// changes the environment meanwhile.

#include <string>
#include <string_view>

namespace platform {

struct LanguageTag {
    std::string language;  // lower case, "fr"; empty when no language is named ("C", "POSIX", unset)
    std::string region;    // upper case, "CA"; may be empty
};

[[nodiscard]] LanguageTag userInterfaceLanguage();

// "fr_CA.UTF-8@euro" -> {"fr", "CA"}; "C" and "POSIX" name no language.
[[nodiscard]] LanguageTag parseLocaleName(std::string_view name);

}  // namespace platform
