#include "download/VesperLogger.h"

#include <memory>
#include <mutex>

#include "download/VesperLogTarget.h"

namespace download {

namespace {

struct LoggerState {
    std::mutex lock;
    // Guarded by lock.
    std::shared_ptr<VesperLogTarget> logger;  // held a little longer by each HeldVesperLogger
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

HeldVesperLogger::HeldVesperLogger() {
    LoggerState& current = state();
    std::lock_guard guard(current.lock);
    (void)ensureLocked(current);
    target_ = current.logger;
}

orra::AbstractLogger* HeldVesperLogger::logger() const { return target_ ? target_->logger() : nullptr; }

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

void releaseUnheldLogger() {
    LoggerState& current = state();
    std::lock_guard guard(current.lock);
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
