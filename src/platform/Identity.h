#pragma once

// Who the process runs as, in the terms the system's code asks about. The system account is the
// account of user id 0; an administrator is a process running with effective user id 0 (there is no
// elevated token here). Sessions and a desktop-shell process to impersonate do not exist on this
// platform: callers take the "not available" paths. Stateless; any thread.

#include <cstdint>
#include <string>

namespace platform {

// The account name of user id 0. False with `error` (an errno value) when it cannot be found.
[[nodiscard]] bool systemAccountName(std::string& name, uint32_t& error);
// The account name of the effective user. False with `error` when it cannot be found.
[[nodiscard]] bool currentUserName(std::string& name, uint32_t& error);
[[nodiscard]] bool isAdministrator();

}  // namespace platform
