#include "platform/ThreadId.h"

#include <pthread.h>
#include <unistd.h>

#include <mutex>

namespace platform {

namespace {

// Each thread asks the system once. A forked child's thread has a number of its own, so the copy of the
// forking thread's is dropped there.
thread_local uint64_t knownThreadId = 0;

void forgetThreadIdInChild() { knownThreadId = 0; }

}  // namespace

uint64_t currentThreadId() {
    if (knownThreadId == 0) {
        static std::once_flag registered;
        std::call_once(registered, [] { (void)pthread_atfork(nullptr, nullptr, forgetThreadIdInChild); });
        knownThreadId = static_cast<uint64_t>(gettid());
    }
    return knownThreadId;
}

}  // namespace platform
