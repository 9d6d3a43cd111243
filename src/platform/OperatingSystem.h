#pragma once

// Facts about the running operating system, from the kernel (uname) and the distribution's
// os-release file. Stateless; safe from any thread.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

struct OperatingSystemFacts {
    std::string systemName;        // the kernel's name: "Linux"
    std::string release;           // the kernel's release: "6.1.0-18-amd64"
    std::string machine;           // the hardware name: "x86_64"
    std::string distributionName;  // os-release PRETTY_NAME, else NAME; empty when there is none
};

// False when the kernel does not answer; a missing os-release file only leaves the distribution empty.
[[nodiscard]] bool readOperatingSystemFacts(OperatingSystemFacts& facts);

// The variables of an os-release text, quotes removed.
[[nodiscard]] std::map<std::string, std::string> parseOsRelease(std::string_view text);

struct KernelVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
};

// The leading "major.minor.patch" of a kernel release; missing numbers are 0.
[[nodiscard]] KernelVersion parseKernelRelease(std::string_view release);

// 64 when the system runs 64-bit code (as this process does, or as the machine name says), else 32.
[[nodiscard]] bool operatingSystemBitness(int32_t& bits);

}  // namespace platform
