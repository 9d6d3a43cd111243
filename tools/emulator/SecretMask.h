#pragma once

// Masks secrets in text meant for people; each masked value becomes "****". Masked are:
// - the text or CDATA of XML elements, the values of attributes and the values of JSON members whose
//   names speak of a password, token, cookie, secret, API key or authorization;
// - header-style values: everything after "Authorization:", "Proxy-Authorization:", "Cookie:",
//   "Set-Cookie:" or "x-api-key:" (any case) to the end of the line;
// - the value after "Bearer " anywhere;
// - the values of URL query parameters named like a secret ("access_token", "token", "api_key", "key",
//   "password", ...);
// - every literal secret registered with registerSecret.
// One linear pass per rule, so a payload of any length is masked in time proportional to its length.

#include <string>
#include <string_view>

namespace emulator {

[[nodiscard]] std::wstring maskSecrets(const std::wstring& text);

// Adds a literal to be masked wherever it stands, for the rest of the process (or until forgotten);
// any thread. An empty literal is ignored.
void registerSecret(std::wstring_view secret);
void forgetRegisteredSecrets();

}  // namespace emulator
