#pragma once

// The engine's own logger, "DLM.log" in the engine's log folder. Created on first use; it lives while the
// library is initialised or any downloader exists, and is released when the last of them goes, so that a
// downloader still at work never logs into a released logger. Any thread may log through it.

#include <memory>

namespace orra {
class AbstractLogger;
}

namespace download {

// The logger, created when there is none. Valid while the library or a downloader holds it.
[[nodiscard]] orra::AbstractLogger* vesperLogger();

class VesperLogTarget;

// The logger (created when there is none), kept alive for as long as this object lives, even when the
// library is released on another thread meanwhile. For a log line outside any downloader.
class HeldVesperLogger {
public:
    HeldVesperLogger();
    [[nodiscard]] orra::AbstractLogger* logger() const;

private:
    std::shared_ptr<VesperLogTarget> target_;
};

// Held by an initialised library reference.
orra::AbstractLogger* acquireLibraryLogger();
void releaseLibraryLogger();
// Releases a logger that no library reference or downloader holds (one made for a lone log line).
void releaseUnheldLogger();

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
