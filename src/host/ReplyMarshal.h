#pragma once

// Hands a handler's answer to the host: a library-owned text as it is, an empty answer as a static empty
// text, anything else as a heap copy that the host frees by calling the function stored in its release
// slot (releaseReply) exactly once. A null release slot is tolerated: nothing is written through it, and the
// text stays readable until the same thread's next reply without a slot.

#include <cstdint>

#include "host/HandlerResult.h"
#include "host/HostBoundary.h"

[[nodiscard]] const wchar_t* marshalReply(const HandlerResult& result, ReplyReleaseFn* releaseSlot);

// Frees a text that marshalReply copied; a null text is accepted. Returns true (1).
int32_t releaseReply(const wchar_t* text);
