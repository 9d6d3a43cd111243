#pragma once

// The service's signals name the notifications it holds, by type, sub-type and id; these turn a signal
// into one "GetDataByID" request for the ids whose pair belongs to the timeline, respectively to the
// updates and requests. Ids are read as text and escaped once, when the request is built. Any thread; they
// touch only their own documents.

#include <functional>
#include <optional>
#include <string>

#include "engine/NotificationLoaderServices.h"

using NotificationPairTest = std::function<bool(const std::wstring& type, const std::wstring& subType)>;

// The request for the ids of the signal's elements whose pair passes the test, in signal order (an id named
// twice is asked for twice); none when the signal does not parse or names no such id.
[[nodiscard]] std::optional<std::wstring> buildRequestByID(const std::wstring& signal,
                                                           const NotificationPairTest& pairTest,
                                                           const std::wstring& requestor);

void requestTimelineNotificationsByID(const std::wstring& signal, NotificationLoaderServices& services);
void requestUpdatesNotificationsByID(const std::wstring& signal, NotificationLoaderServices& services);
