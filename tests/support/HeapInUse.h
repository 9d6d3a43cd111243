#pragma once

// The bytes the process's heap holds right now, from the sanitizer's allocator when one is built in.

#include <cstddef>

namespace testing_support {

[[nodiscard]] size_t heapInUse();

}  // namespace testing_support
