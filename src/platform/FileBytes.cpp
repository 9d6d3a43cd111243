/*
 * Checks the type before opening, since opening a pipe could block, and fills a local string
 * first, so out is unchanged whenever false is returned.
 */
#include "platform/FileBytes.h"

#include <fstream>
#include <iterator>

#include "platform/FileSystem.h"

namespace platform {

bool readFileBytes(const std::string& path, std::string& out) {
    if (pathType(path, LinkHandling::Follow) != PathType::File)
        return false;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return false;
        // The extra parentheses keep this from parsing as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        out = std::move(bytes);
        return true;
    } catch (const std::ios_base::failure&) {
        return false;  // the stream buffer reports a read error by throwing
    }
}

}  // namespace platform
