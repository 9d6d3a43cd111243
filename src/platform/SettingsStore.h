#pragma once

// The per-user settings store: string values addressed by a key path ("Software\Quillon\QLCID") and a
// value name ("SLLangPref"). Each key is one small text file of "name=value" lines under the user's
// configuration folder: <config>/LobbyPanel/Software/Quillon/QLCID.ini (lines starting with "#" or ";"
// are comments). Texts are UTF-8. Any thread may read; a write replaces the key's file in one step, so
// a reader sees the old values or the new ones; two writers of one key at once may lose one write.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class SettingsStore {
  public:
    // A store rooted at `rootFolder` (which need not exist yet).
    explicit SettingsStore(std::string rootFolder);

    // The current user's store; its root is empty (every read misses) when no configuration folder exists.
    [[nodiscard]] static SettingsStore forCurrentUser();

    // Nothing when the key, the value or the whole store is missing or unreadable.
    [[nodiscard]] std::optional<std::string> readString(std::string_view keyPath,
                                                        std::string_view valueName) const;
    // False for a key path with an empty, "." or ".." part, a name holding '=' or a line break, or a value
    // holding a line break; the key's folders are created with mode 0700.
    [[nodiscard]] bool writeString(std::string_view keyPath, std::string_view valueName,
                                   std::string_view value) const;

  private:
    [[nodiscard]] std::optional<std::string> fileForKey(std::string_view keyPath) const;

    const std::string rootFolder_;
};

}  // namespace platform
