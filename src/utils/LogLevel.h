#pragma once

#include <cstdint>

namespace orra {

// Numeric levels shared by the host's log function, the utility library and the engine's logger.
enum class LogLevel : uint32_t {
    Trace = 10,
    Debug = 20,
    Info = 30,
    Warn = 40,
    Error = 50,
    Fatal = 60,
    None = 70,
};

}  // namespace orra
