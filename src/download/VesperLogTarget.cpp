#include "download/VesperLogTarget.h"

namespace download {

// Stand-in until the engine logger arrives: no file, nothing logged.
std::unique_ptr<VesperLogTarget> VesperLogTarget::create() { return nullptr; }

}  // namespace download
