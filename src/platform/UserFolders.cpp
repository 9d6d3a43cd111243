#include "platform/UserFolders.h"

#include "platform/Environment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

std::string withTrailingSeparator(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string homeFolder() {
    std::string home = environmentText("HOME");
    if (!home.empty()) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

bool ensurePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return false;
    // Never widened or narrowed here: a folder that others may write was not made by us for us.
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 07777) == 0700;
}

bool userTempFolder(std::string& path) {
    const std::string fromEnvironment = environmentText("TMPDIR");
    if (!fromEnvironment.empty()) {
        path = withTrailingSeparator(fromEnvironment);
        return true;
    }
    const std::string own = "/tmp/lobbypanel-" + std::to_string(geteuid());
    path = own + '/';
    return ensurePrivateFolder(own);
}

bool userConfigFolder(std::string& path) {
    std::string configured = environmentText("XDG_CONFIG_HOME");
    if (!configured.empty() && configured.front() == '/') {
        path = withTrailingSeparator(std::move(configured));
        return true;
    }
    std::string home = homeFolder();
    if (home.empty()) return false;
    path = withTrailingSeparator(std::move(home));
    path += ".config/";
    return true;
}

}  // namespace platform
