#pragma once

// Masks secrets in text meant for people: the values of XML elements and attributes and JSON members whose
// names speak of a password, token, cookie, secret or authorization become "****". Stateless.

#include <string>

namespace emulator {

[[nodiscard]] std::wstring maskSecrets(const std::wstring& text);

}  // namespace emulator
