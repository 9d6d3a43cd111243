/*
 * Maps module names to lists of log targets and passes each log call to the targets listed under
 * its module. The lookups for dispatching and for accepts go through forEachTarget, which marks
 * the thread as inside the registry and holds the lock shared while it visits. Registering and
 * unregistering set the same mark but hold the lock exclusively, because they open and close
 * targets and change the lists. The registry does not own its targets; it counts a reference for
 * each listing.
 */
#include "log/LoggerRegistry.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "log/LogTargetBase.h"

namespace orra {
namespace {

// Set while this thread is inside the registry, where a further log call would wait on itself.
thread_local bool insideRegistry = false;

// Marks the thread for the length of one registry call. entered_ is taken from the flag before the
// constructor body sets it, so a nested scope gets false, and its destructor leaves the flag for
// the outer scope to clear.
class RegistryScope {
  public:
    RegistryScope() : entered_(!insideRegistry) { insideRegistry = true; }
    ~RegistryScope() {
        if (entered_) insideRegistry = false;
    }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;
    [[nodiscard]] bool entered() const { return entered_; }

  private:
    const bool entered_;
};

}  // namespace

// init runs on every call, even for a target already listed, but a reference is added only with a
// new listing, so registering twice needs just one unregisterTarget.
bool LoggerRegistry::registerTarget(LogTargetBase* target) {
    if (target == nullptr) return false;
    RegistryScope scope;
    if (!scope.entered()) return false;
    std::unique_lock lock(mutex_);
    if (!target->init()) return false;
    auto entry = targets_.find(target->moduleName());
    if (entry == targets_.end()) {
        target->addReference();
        targets_.emplace(target->moduleName(), std::vector<LogTargetBase*>{target});
    } else if (std::find(entry->second.begin(), entry->second.end(), target) == entry->second.end()) {
        target->addReference();
        entry->second.push_back(target);
    }
    return true;
}

// A module without an entry counts as done and gives true, whereas an entry that lacks this target
// gives false. The target is unlisted even if its close fails; the result then reports that
// failure.
bool LoggerRegistry::unregisterTarget(LogTargetBase* target) {
    if (target == nullptr) return false;
    RegistryScope scope;
    if (!scope.entered()) return false;
    std::unique_lock lock(mutex_);
    auto entry = targets_.find(target->moduleName());
    if (entry == targets_.end()) return true;
    auto& list = entry->second;
    auto listed = std::find(list.begin(), list.end(), target);
    if (listed == list.end()) return false;
    bool result = true;
    if (target->releaseReference() == 0) result = target->close();
    list.erase(listed);
    if (list.empty()) targets_.erase(entry);
    return result;
}

// The scope is tested before the lock is requested, since a nested call would wait on the lock its
// own thread holds. Such a call visits nothing, so accepts answers false there. The view is looked
// up without building a string, thanks to the map's std::less<>.
template <typename Visit>
void LoggerRegistry::forEachTarget(std::wstring_view module, Visit visit) const {
    RegistryScope scope;
    if (!scope.entered()) return;
    std::shared_lock lock(mutex_);
    auto entry = targets_.find(module);
    if (entry == targets_.end()) return;
    for (LogTargetBase* target : entry->second) visit(*target);
}

void LoggerRegistry::dispatchWide(std::wstring_view module, LogLevel level, const LogColumns& columns,
                                  std::wstring_view context1, std::wstring_view context2,
                                  std::wstring_view format, const fmt::wprintf_args* arguments) {
    forEachTarget(module, [&](LogTargetBase& target) {
        target.logWide(level, columns, context1, context2, format, arguments, 0, MutexUse::Acquire);
    });
}

void LoggerRegistry::dispatchNarrow(std::wstring_view module, LogLevel level, const LogColumns& columns,
                                    std::string_view context1, std::string_view context2,
                                    std::string_view format, const fmt::printf_args* arguments) {
    forEachTarget(module, [&](LogTargetBase& target) {
        target.logNarrow(level, columns, context1, context2, format, arguments, 0, MutexUse::Acquire);
    });
}

bool LoggerRegistry::accepts(std::wstring_view module, LogLevel level) const {
    bool accepted = false;
    forEachTarget(module, [&](const LogTargetBase& target) { accepted = accepted || target.accepts(level); });
    return accepted;
}

// Returns a copy of the list without adding references, so the pointers hold only as long as the
// caller knows the targets stay alive.
std::vector<LogTargetBase*> LoggerRegistry::targets(std::wstring_view module) const {
    std::shared_lock lock(mutex_);
    auto entry = targets_.find(module);
    return entry == targets_.end() ? std::vector<LogTargetBase*>() : entry->second;
}

LoggerRegistry& getLoggerRegistry() {
    // Never destroyed: targets owned by other statics unregister during exit, in whatever order those go.
    // Kept in static storage rather than on the heap, so that unloading the library leaves nothing behind.
    alignas(LoggerRegistry) static unsigned char storage[sizeof(LoggerRegistry)];
    static LoggerRegistry* const registry = new (storage) LoggerRegistry;
    return *registry;
}

}  // namespace orra
