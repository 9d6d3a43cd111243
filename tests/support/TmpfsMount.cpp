#include "support/TmpfsMount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

TmpfsMount::TmpfsMount(uint64_t sizeBytes, MountAccess access) {
    const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0755";
    const unsigned long flags = MS_NOSUID | MS_NODEV | (access == MountAccess::ReadOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", flags, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        reason_ = std::string("mounting a tmpfs is not allowed here: ") + std::strerror(errno);
    }
}

TmpfsMount::~TmpfsMount() {
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
}

}  // namespace testing_support
