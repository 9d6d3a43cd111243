#pragma once

// The engine's logger ("Vesper") with its file target "DLM.log" in the user's temporary folder under
// Skyloft/QSL/QuillonDownload, at level INFO unless a marker file raises it. Made and destroyed by
// VesperLogger under its lock.

#include <memory>

namespace orra {
class AbstractLogger;
}

namespace download {

class VesperLogTarget {
public:
    // Null when the logger could not be made; the engine then logs nothing.
    [[nodiscard]] static std::unique_ptr<VesperLogTarget> create();
    virtual ~VesperLogTarget() = default;
    [[nodiscard]] virtual orra::AbstractLogger* logger() = 0;
};

}  // namespace download
