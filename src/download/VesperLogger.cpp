#include "download/VesperLogger.h"

#include <memory>
#include <mutex>

#include "download/VesperLogTarget.h"

namespace download {

namespace {

struct LoggerState {
    std::mutex lock;
    // Guarded by lock.
    std::unique_ptr<VesperLogTarget> logger;
    unsigned libraryUsers = 0;
    unsigned downloaderUsers = 0;
};

LoggerState& state() {
    static LoggerState instance;
    return instance;
}

orra::AbstractLogger* ensureLocked(LoggerState& current) {
    if (!current.logger) current.logger = VesperLogTarget::create();
    return current.logger ? current.logger->logger() : nullptr;
}

void releaseWhenUnusedLocked(LoggerState& current) {
    if (current.libraryUsers == 0 && current.downloaderUsers == 0) current.logger.reset();
}

}  // namespace

orra::AbstractLogger* vesperLogger() {
    LoggerState& current = state();
    std::lock_guard guard(current.lock);
    return ensureLocked(current);
}

orra::AbstractLogger* acquireLibraryLogger() {
    LoggerState& current = state();
    std::lock_guard guard(current.lock);
    ++current.libraryUsers;
    return ensureLocked(current);
}

void releaseLibraryLogger() {
    LoggerState& current = state();
    std::lock_guard guard(current.lock);
    if (current.libraryUsers > 0) --current.libraryUsers;
    releaseWhenUnusedLocked(current);
}

VesperLoggerUse::VesperLoggerUse() {
    LoggerState& current = state();
    std::lock_guard guard(current.lock);
    ++current.downloaderUsers;
    logger_ = ensureLocked(current);
}

VesperLoggerUse::~VesperLoggerUse() {
    LoggerState& current = state();
    std::lock_guard guard(current.lock);
    --current.downloaderUsers;
    releaseWhenUnusedLocked(current);
}

}  // namespace download
