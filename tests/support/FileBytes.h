#pragma once

// Whole-file helpers for tests: a file's bytes as a string, and a file made of given bytes.

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

[[nodiscard]] std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace testing_support
