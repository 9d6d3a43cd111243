#pragma once

// Small helpers for tests that work with files and the environment: whole-file reads and writes, wide
// paths, and environment variables set for the length of a test.

#include <filesystem>
#include <string>

namespace testing_support {

// Sets an environment variable for the life of the object and restores it after. Tests that use it must
// not run threads that read the environment meanwhile.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value);  // a null value unsets it
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    bool hadValue_;
    std::string oldValue_;
};

// A path as the system's wide texts name it (converted through StringUtils).
[[nodiscard]] std::wstring widePath(const std::filesystem::path& path);

// Whole-file helpers for checking what the code under test wrote.
[[nodiscard]] std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace testing_support
