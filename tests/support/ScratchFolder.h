#pragma once

// A fresh folder of the test's own (mkdtemp under $TMPDIR, else /tmp), removed with its content when the
// object goes. Unique per object, so tests running in parallel never share one.

#include <filesystem>
#include <string>

namespace testing_support {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path file(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
