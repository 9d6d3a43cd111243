#pragma once

// Bytes from the kernel's random source, for identifiers that must not repeat. Safe from any thread.

#include <cstddef>

namespace platform {

// Fills `size` bytes; false when the kernel gives none.
[[nodiscard]] bool fillSystemRandom(void* buffer, size_t size);

}  // namespace platform
