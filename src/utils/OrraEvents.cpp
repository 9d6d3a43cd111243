#include "utils/OrraEvents.h"

#include <new>

#include "utils/LogSink.h"

namespace {
constexpr wchar_t kComponent[] = L"OrraEvents";
}

Orra_Event_t* CreateEvnt() {
    auto* event = new (std::nothrow) Orra_Event_t;
    if (event == nullptr) {
        orra::logUtility(nullptr, orra::LogLevel::Error, L"OrraEventsIntl", L"Failed to create Event");
        orra::logUtility(nullptr, orra::LogLevel::Warn, kComponent, L"Failed in CreateEvnt");
    }
    return event;
}

void SetEvnt(Orra_Event_t* event) {
    if (event == nullptr) {
        orra::logUtility(nullptr, orra::LogLevel::Error, kComponent, L"NULL Orra_Event_t object passed in SetEvnt ");
        return;
    }
    event->event.set();
}

int32_t WaitforEvent(Orra_Event_t* event, int64_t timeoutMilliseconds) {
    if (event == nullptr) {
        orra::logUtility(nullptr, orra::LogLevel::Error, kComponent,
                         L"NULL Orra_Event_t object passed in WaitforEvent ");
        return kOrraWaitFailed;
    }
    const auto lowWord = static_cast<uint32_t>(static_cast<uint64_t>(timeoutMilliseconds) & 0xFFFFFFFFu);
    const auto timeout = lowWord == 0xFFFFFFFFu ? platform::kInfinite : std::chrono::milliseconds(lowWord);
    const auto result = event->event.wait(timeout);
    event->event.reset();
    return result == platform::WaitResult::Signalled ? kOrraWaitSignalled : kOrraWaitTimedOut;
}

int32_t DestroyEvent(Orra_Event_t* event) {
    if (event == nullptr) {
        orra::logUtility(nullptr, orra::LogLevel::Error, kComponent,
                         L"NULL Orra_Event_t object passed in DestroyEvent ");
        return -1;
    }
    delete event;
    return 0;
}
