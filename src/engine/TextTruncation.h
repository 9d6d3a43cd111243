#pragma once

// Shortens a name for a tray toast. Pure; safe from any thread.

#include <cstddef>
#include <string>

// A text longer than `maximumLength` characters keeps its first `maximumLength`, cut back to before the last
// blank among them when there is one, followed by "..."; so the result is at most `maximumLength` + 3 long.
// Shorter texts come back unchanged. Characters are wchar_t units, and none is ever split.
[[nodiscard]] std::wstring truncateTextWithEllipsis(const std::wstring& text, size_t maximumLength);
