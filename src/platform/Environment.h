#pragma once

// The process environment, read as text. Any thread, as long as nothing changes the environment meanwhile.

#include <string>

namespace platform {

// The variable's value; empty when it is unset.
[[nodiscard]] std::string environmentText(const char* name);

}  // namespace platform
