/*
 * Makes the folder and later removes it quietly: removal errors are ignored, and a failed creation
 * leaves the path empty, so nothing is removed.
 */
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

namespace testing_support {

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lobby-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a mutable copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    EXPECT_NE(made, nullptr) << "mkdtemp " << pattern;
    if (made) path_ = made;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
