#pragma once

// Automatic-reset events through the system's C-style functions. The creator owns an event and destroys
// it with DestroyEvent; any thread may set it, one thread waits on it. A wait always leaves the event reset.

#include <cstdint>

#include "platform/Event.h"

struct Orra_Event_t {
    platform::Event event{platform::ResetMode::Automatic, platform::InitialState::NotSignalled};
};

enum OrraWaitResult : int32_t {
    kOrraWaitSignalled = 0,
    kOrraWaitTimedOut = 1,
    kOrraWaitFailed = 2,
};

[[nodiscard]] Orra_Event_t* CreateEvnt();
void SetEvnt(Orra_Event_t* event);
// Only the low 32 bits of the time-out count, in milliseconds; all ones there waits without limit.
int32_t WaitforEvent(Orra_Event_t* event, int64_t timeoutMilliseconds);
int32_t DestroyEvent(Orra_Event_t* event);
