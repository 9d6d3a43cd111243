#pragma once

// Small helpers for tests that work with files and the environment: wide paths, and environment
// variables set for the length of a test.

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

}  // namespace testing_support
