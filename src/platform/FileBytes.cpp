#include "platform/FileBytes.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace platform {

bool readFileBytes(const std::filesystem::path& path, std::string& out) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return false;
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        out = std::move(bytes);
        return true;
    } catch (const std::ios_base::failure&) {
        return false;  // the stream buffer reports a read error by throwing
    }
}

}  // namespace platform
