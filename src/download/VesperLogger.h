#pragma once

// The engine's own logger, "DLM.log" in the engine's log folder. Created on first use; it lives while the
// library is initialised or any downloader exists, and is released when the last of them goes, so that a
// downloader still at work never logs into a released logger. Any thread may log through it.

namespace orra {
class AbstractLogger;
}

namespace download {

// The logger, created when there is none.
[[nodiscard]] orra::AbstractLogger* vesperLogger();

// Held by an initialised library reference.
orra::AbstractLogger* acquireLibraryLogger();
void releaseLibraryLogger();

// Held by each downloader for its lifetime.
class VesperLoggerUse {
public:
    VesperLoggerUse();
    ~VesperLoggerUse();
    VesperLoggerUse(const VesperLoggerUse&) = delete;
    VesperLoggerUse& operator=(const VesperLoggerUse&) = delete;
    [[nodiscard]] orra::AbstractLogger* logger() const { return logger_; }

private:
    orra::AbstractLogger* logger_;
};

}  // namespace download
