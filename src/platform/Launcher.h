#pragma once

// Starts programs for the user (the web browser) without a shell: the program is found on PATH and gets
// exactly the given arguments. The library does not wait for them; children that have ended are reaped
// at the next launch. Any thread.

#include <string>
#include <vector>

namespace platform {

// True when the program was started.
[[nodiscard]] bool launchProgram(const std::string& program, const std::vector<std::string>& arguments);

// `$BROWSER` when set, else "xdg-open".
[[nodiscard]] std::string browserProgram();

}  // namespace platform
