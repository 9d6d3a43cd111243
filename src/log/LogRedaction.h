#pragma once

// What keeps secrets out of the log file: a message that carries an encoded access or device token is
// replaced as a whole, and the values of credential elements are masked. Stateless; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "utils/LogLevel.h"

namespace orra {

inline constexpr wchar_t kTokenSkippedMessage[] = L"Found access/device token. Log skipped.";
inline constexpr wchar_t kCredentialMask[] = L"****";

// The element names whose values are masked, in the order they are applied.
[[nodiscard]] std::vector<std::wstring> defaultRedactionKeys();

// A part starting with "eyJ" followed later by one starting with ".eyJ": the shape of an encoded token.
[[nodiscard]] bool holdsEncodedToken(std::wstring_view message);

// Masks the value of every <key>value</key> (tags in any letter case); empty values stay as they are.
void maskCredentials(std::wstring& message, const std::vector<std::wstring>& keys);

// The token rule (which also makes the line a WARN), else the masks.
void screenLogMessage(LogLevel& level, std::wstring& message, const std::vector<std::wstring>& keys);

}  // namespace orra
