#include "platform/ThreadId.h"

#include <unistd.h>

namespace platform {

uint64_t currentThreadId() {
    return static_cast<uint64_t>(gettid());
}

}  // namespace platform
