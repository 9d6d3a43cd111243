#pragma once

// A fresh folder of its own for one test, removed with everything in it when the object goes (links
// inside are removed, never followed). Safe for tests that run in parallel.

#include <string>

namespace testing_support {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a trailing '/'.
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::wstring widePath() const;
    // `name` inside the folder.
    [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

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

// Whole-file helpers for checking what the code under test wrote.
[[nodiscard]] std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace testing_support
