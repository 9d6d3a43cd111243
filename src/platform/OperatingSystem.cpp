#include "platform/OperatingSystem.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>

#include "platform/FileBytes.h"

namespace platform {
namespace {

std::string unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

std::string distributionName() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::string text;
        if (!readFileBytes(path, text)) continue;
        const auto values = parseOsRelease(text);
        for (const char* key : {"PRETTY_NAME", "NAME"}) {
            if (auto found = values.find(key); found != values.end() && !found->second.empty())
                return found->second;
        }
    }
    return {};
}

bool isSixtyFourBitMachine(std::string_view machine) {
    static constexpr std::array<std::string_view, 9> kMachines = {
        "x86_64", "aarch64", "arm64", "ppc64", "ppc64le", "s390x", "riscv64", "mips64", "loongarch64"};
    for (std::string_view known : kMachines) {
        if (machine == known) return true;
    }
    return false;
}

}  // namespace

std::map<std::string, std::string> parseOsRelease(std::string_view text) {
    std::map<std::string, std::string> values;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        values[std::string(line.substr(0, equals))] = unquote(line.substr(equals + 1));
    }
    return values;
}

KernelVersion parseKernelRelease(std::string_view release) {
    std::array<uint32_t, 3> numbers{};
    size_t index = 0;
    size_t i = 0;
    while (index < numbers.size() && i < release.size() && release[i] >= '0' && release[i] <= '9') {
        uint64_t value = 0;
        for (; i < release.size() && release[i] >= '0' && release[i] <= '9'; ++i) {
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(release[i] - '0'), UINT32_MAX);
        }
        numbers[index++] = static_cast<uint32_t>(value);
        if (i < release.size() && release[i] == '.') {
            ++i;
        } else {
            break;
        }
    }
    return {numbers[0], numbers[1], numbers[2]};
}

bool readOperatingSystemFacts(OperatingSystemFacts& facts) {
    struct utsname names {};
    if (uname(&names) != 0) return false;
    facts.systemName = names.sysname;
    facts.release = names.release;
    facts.machine = names.machine;
    facts.distributionName = distributionName();
    return true;
}

bool operatingSystemBitness(int32_t& bits) {
    if (sizeof(void*) == 8) {
        bits = 64;
        return true;
    }
    struct utsname names {};
    if (uname(&names) != 0) return false;
    bits = isSixtyFourBitMachine(names.machine) ? 64 : 32;
    return true;
}

}  // namespace platform
