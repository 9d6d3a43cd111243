#include "platform/Launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace platform {
namespace {

std::mutex childrenMutex;
std::vector<pid_t> children;  // guarded by childrenMutex: started, not yet reaped

void reapEndedChildrenLocked() {
    std::erase_if(children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool launchProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The child starts with default signal handling and nothing blocked, whatever the host set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::lock_guard lock(childrenMutex);
    reapEndedChildrenLocked();
    pid_t child = 0;
    const int result = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) return false;
    children.push_back(child);
    return true;
}

std::string browserProgram() {
    const char* browser = std::getenv("BROWSER");
    return (browser && *browser) ? browser : "xdg-open";
}

}  // namespace platform
