#pragma once

// The groups the loaders send the UI: the rendered fragments of collected ids that the timeline list shows.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/NotificationListMessage.h"
#include "engine/NotificationLoaderServices.h"

// Appends the fragments of `ids`, in that order. False, appending nothing, when there is no id.
bool getAllLoadTimeNotifications(const std::vector<std::wstring>& ids, NotificationLoaderServices& services,
                                 NotificationListMessage& group);
// Appends the fragments of a collected page, newest first.
void appendNewestFirst(const std::multimap<int64_t, std::wstring>& idsByTime, NotificationLoaderServices& services,
                       NotificationListMessage& group);
