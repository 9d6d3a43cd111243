#pragma once

// The bodies of the three exports, on the host's thread. They reach the panel through `processor` (created
// on first use) unless the registry holds a processor for a message's target instance. No exception leaves
// them: one that a handler throws is logged at ERROR and the host gets "Failure".

#include <cstdint>

#include "host/HostBoundary.h"
#include "host/ProcessMessageManager.h"

using ProcessorAccess = ProcessMessageManager& (*)();

[[nodiscard]] int32_t initializeApplet(ProcessorAccess processor, const wchar_t* startupXml,
                                       const HostCallbacks* callbacks);
[[nodiscard]] const wchar_t* processAppletMessage(ProcessorAccess processor, const RawMessage* message,
                                                  ReplyReleaseFn* releaseSlot);
[[nodiscard]] int32_t finalizeApplet(ProcessorAccess processor, const wchar_t* text);
