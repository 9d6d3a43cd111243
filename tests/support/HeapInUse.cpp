#include "support/HeapInUse.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtime provides it; its header is not always installed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define LOBBY_SANITIZER_HEAP 1
#endif

namespace testing_support {

size_t heapInUse() {
#ifdef LOBBY_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace testing_support
