#pragma once

// The current user's own folders, as UTF-8 paths ending in '/'. Safe from any thread, provided nothing
// changes the environment meanwhile.

#include <string>

namespace platform {

// $TMPDIR when set; otherwise a folder of the user's own under /tmp, which every user shares: created
// with mode 0700 and refused when it is anything but a real folder owned by the user with mode 0700, so
// that a marker file or a link planted there by someone else cannot steer what the library writes. A
// refused folder is still named in `path`, for the caller's log line.
[[nodiscard]] bool userTempFolder(std::string& path);

// `folder` made ready as a private folder: created with mode 0700 when missing (its parent must exist),
// else accepted only when it is a real folder (not a link) owned by the effective user with mode 0700.
[[nodiscard]] bool ensurePrivateFolder(const std::string& folder);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; false when neither can be had.
[[nodiscard]] bool userConfigFolder(std::string& path);

}  // namespace platform
