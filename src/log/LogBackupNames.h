#pragma once

// Names of the dated copies of a log file ("DLM 2026-1-5 09-07-03.log", a counter " (2)" when that
// name is taken) and which of them a purge removes. Pure functions of their arguments; any thread.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "utils/LogLevel.h"

namespace orra {

inline constexpr size_t kBackupsKept = 3;

// The size from which a log of that level is rotated.
[[nodiscard]] uint64_t rotationThreshold(LogLevel level);

// A file name or path split before its extension ("DLM" and ".log"); no dot in the last element gives
// an empty extension.
struct StemAndExtension {
    std::wstring stem;
    std::wstring extension;
};
[[nodiscard]] StemAndExtension splitExtension(std::wstring_view path);

// `stem`, a space, the local date "yyyy-M-d", a space, the time "hh-mm-ss", " (counter)" from 2 on, and
// the extension.
[[nodiscard]] std::wstring datedFileName(std::wstring_view stem, std::wstring_view extension,
                                         const std::tm& time, int counter);

// "DLM 2026-1-5 ": the start shared by every dated copy of that day, ending with its space.
[[nodiscard]] std::wstring dayPrefix(std::wstring_view stem, const std::tm& day);

// Of the names in a log's folder, the dated copies of `today` and the day before beyond the newest
// three, ordered by the date and time in their names. Names of another shape are never chosen.
[[nodiscard]] std::vector<std::wstring> backupsToPurge(const std::vector<std::wstring>& names,
                                                       std::wstring_view stem, std::wstring_view extension,
                                                       const std::tm& today);

}  // namespace orra
