#pragma once

// The "Notifications" element of a loaded group: the rendered fragments of the given ids, in that order,
// that the timeline list shows. False, with `out` empty, when there is no id.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/NotificationLoaderServices.h"

[[nodiscard]] bool getAllLoadTimeNotifications(const std::vector<std::wstring>& ids,
                                               NotificationLoaderServices& services, std::wstring& out);

// The "Notifications" element of a collected page: the rendered fragments of its ids, newest first, that
// the timeline list shows; an empty element when none is left.
[[nodiscard]] std::wstring renderNewestFirst(const std::multimap<int64_t, std::wstring>& idsByTime,
                                             NotificationLoaderServices& services);
