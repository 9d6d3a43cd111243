#pragma once

// The extensions the emulator plays itself when a scenario gives no reply of its own: the localization
// extension echoes every entry's default text, and the preferences extension keeps values in memory per
// namespace (a read of an unset key answers the request's default). Not thread-safe: the emulator calls
// it under its own lock.

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace emulator {

class BuiltInExtensions {
  public:
    // The answer to a message, or none when no built-in extension takes it.
    [[nodiscard]] std::optional<std::wstring> answer(const std::wstring& targetID, const std::wstring& name,
                                                     const std::wstring& payload);

    [[nodiscard]] std::optional<std::wstring> preference(const std::wstring& appID, const std::wstring& key) const;
    void setPreference(const std::wstring& appID, const std::wstring& key, const std::wstring& value);

  private:
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> preferences_;  // (namespace, key) -> value
};

// The localization extension's answer: one "data" element per requested entry, the entry in "toLocalize"
// and its text after the first "=" (the whole entry when it has none).
[[nodiscard]] std::wstring echoLocalizeData(const std::wstring& request);

}  // namespace emulator
