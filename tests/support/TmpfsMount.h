#pragma once

// A small tmpfs mounted on a fresh folder for one test (a full disk, a read-only file system), unmounted
// and removed when the object goes. Mounting needs the privilege to mount; without it `mounted()` is
// false and `reason()` says why, so the test can skip with that message.

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/ScratchFolder.h"

namespace testing_support {

enum class MountAccess { ReadWrite, ReadOnly };

class TmpfsMount {
  public:
    explicit TmpfsMount(uint64_t sizeBytes, MountAccess access = MountAccess::ReadWrite);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::string& reason() const { return reason_; }
    [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }

  private:
    ScratchFolder folder_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace testing_support
