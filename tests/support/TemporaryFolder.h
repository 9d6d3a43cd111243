#pragma once

// A fresh folder of its own for one test (a ScratchFolder), with wide-path helpers for code that takes
// wide paths, and the whole-file helpers beside it. Removed with everything in it when the object goes.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace testing_support {

class TemporaryFolder : public ScratchFolder {
public:
    [[nodiscard]] std::filesystem::path file(std::string_view name) const { return path() / name; }
    [[nodiscard]] std::wstring wide() const { return path().wstring(); }
    [[nodiscard]] std::wstring wide(std::string_view name) const { return file(name).wstring(); }
};

}  // namespace testing_support
