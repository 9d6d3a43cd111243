/*
 * Account names come from the user database by user id, through one lookup shared by both name
 * functions, and an administrator is recognised by effective user id 0.
 */
#include "platform/Identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

bool accountName(uid_t user, std::string& name, uint32_t& error) {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    const int result = getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
    // getpwuid_r returns 0 with a null pointer when no entry exists, so ENOENT keeps the error
    // from being 0.
    if (result != 0 || !found) {
        error = static_cast<uint32_t>(result != 0 ? result : ENOENT);
        return false;
    }
    name = found->pw_name;
    return true;
}

}  // namespace

bool systemAccountName(std::string& name, uint32_t& error) {
    return accountName(0, name, error);
}

bool currentUserName(std::string& name, uint32_t& error) {
    return accountName(geteuid(), name, error);
}

bool isAdministrator() {
    return geteuid() == 0;
}

}  // namespace platform
