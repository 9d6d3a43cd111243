#pragma once

// The library's copy of the host's functions, taken from the HostCallbacks table at initialize and never
// changed afterwards, so any thread may read it. The processor owns it; the clients keep a pointer to it
// for as long as the processor lives.

#include <type_traits>

#include "host/HostBoundary.h"
#include "utils/LogSink.h"

static_assert(std::is_same_v<HostLogFunction, orra::HostLogFunction>,
              "the host's log function and the log plumbing must agree");

struct CallbackBlock {
    HostSendFunction send = nullptr;
    HostLogFunction log = nullptr;
    HostOpaqueFunction third = nullptr;
    HostOpaqueFunction fourth = nullptr;
};
