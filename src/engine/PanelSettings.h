#pragma once

// The installation's settings: base addresses the panel starts with until the user's context names others,
// and the address patterns the installation always lets notifications open.

#include <array>

inline constexpr wchar_t kDefaultWebServiceUrl[] = L"https://skyloft.quillon.com";
inline constexpr wchar_t kDefaultAssetServiceUrl[] = L"https://assets.skyloft.quillon.com";
inline constexpr wchar_t kDefaultNotificationServerUrl[] = L"https://notifications.skyloft.quillon.com";

// Patterns of the same form as the user's allow-list ("xx." stands for any labels in front of a domain).
inline constexpr std::array<const wchar_t*, 2> kInstallationUrlPatterns = {
    L"https://xx.skyloft.quillon.com",
    L"https://skyloft.quillon.com",
};
