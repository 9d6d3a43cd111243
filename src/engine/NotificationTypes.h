#pragma once

// Which (type, sub-type) pairs the panel knows and what it does with each: the four pair tests over fixed
// tables. Comparisons are exact and case-sensitive. Pure functions, safe from any thread; only the tray
// test asks a preference, through the caller's query.

#include <functional>
#include <string>
#include <string_view>

inline constexpr std::wstring_view kPortfolyNotificationType = L"com.quillon.portfoly.v1";
inline constexpr std::wstring_view kNimbuloNotificationType = L"com.quillon.nimbulo.v1";
inline constexpr std::wstring_view kSlepNotificationType = L"com.quillon.slep.v1";
inline constexpr std::wstring_view kDesignLibraryNotificationType = L"com.quillon.designlibrary.v1";
inline constexpr std::wstring_view kSlepDesignLibraryNotificationType = L"com.quillon.slep.designlibrary.v1";
inline constexpr std::wstring_view kYonderNotificationType = L"com.quillon.yonder.production.v1";
inline constexpr std::wstring_view kAppsNotificationType = L"APPS_NOTIFICATIONS";
inline constexpr std::wstring_view kFilesNotificationType = L"FILES_NOTIFICATIONS";
inline constexpr std::wstring_view kFontsNotificationType = L"FONTS_NOTIFICATIONS";
inline constexpr std::wstring_view kAddOnsNotificationType = L"ADDON_NOTIFICATIONS";
inline constexpr std::wstring_view kGenericNotificationType = L"com.quillon.qslc.generic.v1";

// The pair belongs in the timeline store.
[[nodiscard]] bool isTimelineNotificationType(std::wstring_view type, std::wstring_view subType);
// The pair belongs in the updates-and-requests store. (Also known as isUpdatesRequestsNotificationType.)
[[nodiscard]] bool isUpdatesNotificationType(std::wstring_view type, std::wstring_view subType);
// The pair is one the panel lists.
[[nodiscard]] bool isSupportedNotificationType(std::wstring_view type, std::wstring_view subType);

// Whether the tray notifications of a type are switched on; the context answers it with its feature
// preferences client.
using TrayPreferenceQuery = std::function<bool(const std::wstring& type)>;

// The pair may raise a tray toast: a pair of the tray table while its type's tray preference is on, and
// every generic pair without asking.
[[nodiscard]] bool isSupportedTrayNotificationType(std::wstring_view type, std::wstring_view subType,
                                                   const TrayPreferenceQuery& isTrayPreferenceOn);
