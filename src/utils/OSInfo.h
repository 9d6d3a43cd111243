#pragma once

// Which language the product runs in and which operating system it runs on. Stateless free functions;
// any thread may call them at the same time. None of them logs.

#include <cstdint>
#include <string>
#include <string_view>

// The kernel's version: major, minor and (in the place of a service pack) its patch level.
struct OSVersionRecord {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t servicePack = 0;
};

// Where the user's language preference is kept in the per-user settings store.
inline constexpr char kLanguagePreferenceKey[] = "Software\\Quillon\\QLCID";
inline constexpr char kLanguagePreferenceValue[] = "SLLangPref";

// The stored language preference ("ja_JP"); empty when the key or value is missing, empty or unreadable.
[[nodiscard]] std::wstring utilReadLanguagePreference();
// The preference when there is one, else the user interface language through the product's table.
bool utilGetProductLocale(std::wstring& code);
bool utilGetOSVersion(OSVersionRecord& record);
// The distribution's name ("Debian GNU/Linux 12 (bookworm)"), else the kernel's ("Linux"), else "UNKNOWN".
bool utilGetOSName(const OSVersionRecord& record, std::wstring& name);
// The kernel's full release text ("6.1.0-18-amd64"); false when the kernel does not answer.
[[nodiscard]] bool utilGetOSBuildNumber(std::wstring& text);
// 64 on a 64-bit system, else 32; false, leaving `bits` unchanged, when that cannot be told.
[[nodiscard]] bool utilGetOSBitness(int32_t& bits);

// The product's language table: a language ("fr") and region ("CA") as the locale names them, to the
// product language code ("fr_CA"); a language outside the table gives "en_US".
[[nodiscard]] std::wstring productLocaleForLanguage(std::string_view language, std::string_view region);
