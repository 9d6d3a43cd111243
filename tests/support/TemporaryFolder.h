#pragma once

// A fresh folder of its own for one test, removed with everything in it (links are removed, never
// followed) when the object goes. Unique per call, so tests may run in parallel.

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // The folder joined with a relative name.
    [[nodiscard]] std::filesystem::path file(std::string_view name) const { return path_ / name; }
    [[nodiscard]] std::wstring wide() const { return path_.wstring(); }
    [[nodiscard]] std::wstring wide(std::string_view name) const { return file(name).wstring(); }

private:
    std::filesystem::path path_;
};

// Whole-file helpers for tests.
[[nodiscard]] std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace testing_support
