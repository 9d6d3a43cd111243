#pragma once

// The messages the notification loaders exchange: the "GetDataByTime" request, the reply of the
// notification service (a page of "notification" items or a "notification-error"), and the "htmlContent"
// documents they send the UI. Items are read from their own child elements, never by document positions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/XMLParser.h"

namespace loader_messages {

inline constexpr wchar_t kTimelineLoadContext[] = L"qslc.lobby.BL.Notifications.Group.Load.Timeline";
inline constexpr wchar_t kPinnedLoadContext[] = L"qslc.lobby.BL.Notifications.Group.Load.Pinned";
inline constexpr wchar_t kHistoryLoadContext[] = L"qslc.lobby.BL.Notifications.Group.Load.History";
inline constexpr wchar_t kUpdatesRequestsLoadContext[] = L"qslc.lobby.BL.Notifications.Group.Load.UpdatesRequests";
inline constexpr wchar_t kLoaderComponent[] = L"LobbyPanel_BL";

// A decimal timestamp in milliseconds; none for an empty text, a sign alone, or anything but digits.
[[nodiscard]] std::optional<int64_t> parseTimestamp(std::wstring_view text);

// One "notification" of a page. A field the item lacks is empty; `timestamp` is none when its text is
// missing or not a number.
struct PageItem {
    std::wstring id;
    std::wstring type;
    std::wstring subType;
    std::wstring timestampText;
    std::optional<int64_t> timestamp;
    std::wstring state;  // "NEW" when the item has none
    std::wstring envelope;  // the item serialised, for the manager's parse
};

struct Reply {
    enum class Kind { Unparsable, Error, NoNotifications, Page };
    Kind kind = Kind::Unparsable;
    std::optional<std::wstring> errorCode;       // Error: the first error's "code", when readable
    std::optional<std::wstring> requestContext;  // its "request-context" outside the items, when present
    std::wstring pageXml;                        // Page: the serialised "notifications" element
    std::vector<PageItem> items;                 // Page: its "notification" children in document order
};

[[nodiscard]] Reply readReply(const std::wstring& text);

// The history and pinned loaders' log line for an item without an id, type, sub-type or usable timestamp
// (the first of them it lacks); null when it has all four.
[[nodiscard]] const wchar_t* missingTagLine(const PageItem& item);

// "<NEMessage action="GetDataByTime">" with one child per field, in the given order.
[[nodiscard]] std::wstring buildGetDataByTime(const std::vector<std::pair<std::wstring, std::wstring>>& fields);

// "<htmlContent><messageName>name</messageName><htmlData/></htmlContent>".
[[nodiscard]] std::wstring emptyHtmlContent(const std::wstring& messageName);

}  // namespace loader_messages
