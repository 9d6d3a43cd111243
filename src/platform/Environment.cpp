/*
 * Copies getenv's result at once, so callers never hold its pointer.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace platform
