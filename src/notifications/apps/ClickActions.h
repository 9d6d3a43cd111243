#pragma once

// What a click on an app, add-on or font notification does, decided under the notifications manager's lock
// and carried out after it is released: pages to open, analytics events to post and tab switches, in the
// order the click collected them. Every page is http or https and on the URL allow-list, or it is not
// opened. Called on the host's thread.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "host/ContainerRecords.h"
#include "host/TrayRecords.h"

// How a page is opened: through the container's sign-in jump with its response type, or in the browser.
enum class PageRoute { JumpWithCode, JumpWithToken, Browser };

struct PageToOpen {
    std::wstring url;
    PageRoute route = PageRoute::JumpWithCode;
};

// The container shows another panel's tab; `returnTabIndex` is kept for the Lobby UI's return when the
// container came up for a tray click while the UI had quit. `markedByNotification` spares the switch its
// quick-start event.
struct TabSwitch {
    const wchar_t* tabId;
    int32_t returnTabIndex;
    bool markedByNotification;
};

inline constexpr TabSwitch kAppsTab{L"AppsPanel_UI", 3, true};
inline constexpr TabSwitch kFontsTab{L"FontsPanel_UI", 4, true};
inline constexpr TabSwitch kLobbyTab{L"LobbyPanel_UI", 1, false};

class ClickActions {
  public:
    void openPage(std::wstring url, PageRoute route) {
        steps_.emplace_back(PageToOpen{std::move(url), route});
    }
    void postEvent(AnalyticsEventData event) { steps_.emplace_back(std::move(event)); }
    void switchTab(const TabSwitch& tab) { steps_.emplace_back(tab); }

    [[nodiscard]] bool empty() const { return steps_.empty(); }
    // Carries the steps out in order; no lock may be held.
    void perform();

  private:
    std::vector<std::variant<PageToOpen, AnalyticsEventData, TabSwitch>> steps_;
};

// Runs `decide` under the notifications manager's lock and carries out what it collected once the lock is
// released; the result is decide's.
[[nodiscard]] bool actOnClick(const std::function<bool(ClickActions&)>& decide);

// A click on the panel's link `linkIndex` ("//actionMessage/itemIndex", compared as text): when the page
// that `page` gives under the lock is set, it is opened through the sign-in jump and `event` is posted; any
// other item does nothing. False when the message names no item.
[[nodiscard]] bool actOnPanelLink(const std::wstring& message, const wchar_t* linkIndex,
                                  const std::function<std::wstring()>& page,
                                  const std::function<AnalyticsEventData()>& event);

// Opens the page if its address passes: a refused one is logged "URL not whitelisted" and opens nothing.
// A token is only handed to https. True when the page was opened.
[[nodiscard]] bool openCheckedPage(const PageToOpen& page);

// The sign-in jump of the maker's web pages to `url`, with the proxy's credentials when the container has
// them. Asks the container: never under a lock.
[[nodiscard]] JumpURLRequest skyloftJumpRequest(const std::wstring& url, const wchar_t* responseType);

// An event with its code and parameters in order.
[[nodiscard]] AnalyticsEventData analyticsEvent(
    const wchar_t* code, std::initializer_list<std::pair<const wchar_t*, std::wstring>> params);
