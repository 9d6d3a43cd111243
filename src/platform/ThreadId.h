#pragma once

// The system's number for the calling thread, as log lines show it.

#include <cstdint>

namespace platform {

[[nodiscard]] uint64_t currentThreadId();

}  // namespace platform
