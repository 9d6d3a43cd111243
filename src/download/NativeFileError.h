#pragma once

// Where a file operation of the engine fails: the system's error becomes the native number that the
// engine's tables are keyed on, and both go to the log, the system's own text beside the number.

#include <cstdint>

#include "platform/File.h"

namespace orra {
class AbstractLogger;
}

namespace download {

[[nodiscard]] uint32_t nativeFileErrorOf(const platform::FileResult& result, orra::AbstractLogger* logger);

}  // namespace download
