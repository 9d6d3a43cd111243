#pragma once

// Reads the container's user context ("//feature-response/feature-entry") into the settings it changes, and
// its cloud list into cloud records. Stateless and free of side effects: the handlers store what is read.

#include <list>
#include <map>
#include <optional>
#include <string>

#include "engine/GlobalContext.h"

// A value that is absent was not named by the user context and keeps what it was.
struct UserContextSettings {
    std::list<std::wstring> allowedUrlPatterns;  // the whole allow-list: each user context replaces it
    std::optional<std::wstring> assetServiceUrl;   // only an https address
    std::optional<std::wstring> webServiceUrl;     // only an https address
    std::optional<bool> bazaroDesignLibrary;
    std::optional<bool> filesPanelEnabled;
    std::optional<bool> slePrivate;
    std::optional<bool> lobbyPanelBadging;
    std::optional<bool> notificationContrast;
    std::optional<bool> keepNotificationStateForSLBadging;
    std::optional<bool> pinnedNotificationsFeature;
    std::optional<std::wstring> pinnedCollapsedValue;
    std::optional<std::wstring> activityDuration;
};

// False when the text is not XML; the settings are then untouched.
[[nodiscard]] bool readUserContext(const std::wstring& xml, UserContextSettings& settings);

using CloudList = std::map<std::wstring, CloudRecord>;

// False when the text is not XML. A cloud that lacks one of its six elements is left out; a later cloud with
// the same id replaces an earlier one.
[[nodiscard]] bool readCloudList(const std::wstring& xml, CloudList& clouds);

// An absolute https address with a host, the scheme compared without regard to case.
[[nodiscard]] bool isHttpsAddress(const std::wstring& address);
