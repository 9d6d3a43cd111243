#include "engine/TimelinePageWalk.h"

#include <string>

#include "utils/LogSink.h"

std::optional<int64_t> walkTimelinePage(const loader_messages::Reply& reply, const TimelinePageWalk& walk,
                                        NotificationLoaderServices& services,
                                        const std::function<bool(const loader_messages::PageItem&)>& take) {
    auto log = [&walk](const wchar_t* text, const auto&... args) {
        orra::logPanel(orra::LogLevel::Debug, loader_messages::kLoaderComponent, std::wstring(walk.logPrefix) + text,
                       args...);
    };
    std::optional<int64_t> pageMinimum;
    for (const loader_messages::PageItem& item : reply.items) {
        if (const wchar_t* missing = loader_messages::missingTagLine(item)) {
            log(missing);
            continue;
        }
        if (!pageMinimum || *item.timestamp < *pageMinimum)
            pageMinimum = item.timestamp;
        if (item.state == L"EXPIRED") {
            log(L"State of notification arrived is expired. So not sending it to the UI. ID : %s", item.id);
            continue;
        }
        if (!services.isTimelinePair(item.type, item.subType)) {
            log(L"Not a timeline notification. Ignoring");
            continue;
        }
        const bool held = walk.heldIn == TimelinePageWalk::HeldIn::TimelineSection
                              ? services.timelineSectionHolds(item.id)
                              : services.pinnedSectionHolds(item.id);
        if (held) {
            log(L"Notification with same id (%s) exist. Ignoring", item.id);
            continue;
        }
        if (item.envelope.empty() || !services.parseNotification(item.envelope, walk.deliveryKind))
            continue;
        if (!take(item))
            break;
    }
    return pageMinimum;
}
