#pragma once

// The walk of a reply page that the history and pinned loaders share: items without an id, type, sub-type
// or usable timestamp, expired items, items of other kinds and items the store already holds are skipped
// with their log lines; the rest are parsed with the loader's delivery kind and handed to the loader.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/LoaderMessages.h"
#include "engine/NotificationLoaderServices.h"

struct TimelinePageWalk {
    const wchar_t* logPrefix;  // "Inside <operation>. "
    enum class HeldIn { TimelineSection, PinnedSection } heldIn;
    int32_t deliveryKind;
};

// Calls `take` for each parsed item, in page order, until it answers false. Returns the page's smallest
// timestamp among the items that had all four fields.
std::optional<int64_t> walkTimelinePage(const loader_messages::Reply& reply, const TimelinePageWalk& walk,
                                        NotificationLoaderServices& services,
                                        const std::function<bool(const loader_messages::PageItem&)>& take);
