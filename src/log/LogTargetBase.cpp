#include "log/LogTargetBase.h"

#include <mutex>

namespace orra {

LogTargetBase::LogTargetBase(std::wstring moduleName) : moduleName_(std::move(moduleName)) {}

LogTargetBase::~LogTargetBase() = default;

uint32_t LogTargetBase::addReference() {
    std::lock_guard lock(referenceLock_);
    return ++referenceCount_;
}

uint32_t LogTargetBase::releaseReference() {
    std::lock_guard lock(referenceLock_);
    if (referenceCount_ > 0) --referenceCount_;
    return referenceCount_;
}

uint32_t LogTargetBase::referenceCount() const {
    std::lock_guard lock(referenceLock_);
    return referenceCount_;
}

}  // namespace orra
