/*
 * Moves whole files in and out of strings through binary streams, so bytes pass unchanged; a file
 * that cannot be opened reads as an empty string.
 */
#include "support/FileBytes.h"

#include <fstream>
#include <iterator>

namespace testing_support {

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
