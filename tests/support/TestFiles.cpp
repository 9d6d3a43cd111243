#include "support/TestFiles.h"

#include <stdlib.h>

#include <cstdlib>

#include "utils/StringUtils.h"

namespace testing_support {

std::wstring widePath(const std::filesystem::path& path) {
    return StringUtils::fromUTF8(path.string());
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadValue_ = old != nullptr;
    if (old) oldValue_ = old;
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    if (hadValue_) {
        setenv(name_.c_str(), oldValue_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

}  // namespace testing_support
