#pragma once

// The file work behind a log target's rotation: moving a foreign file aside, copying the log into a new
// dated backup, emptying it down to its byte-order mark, and purging old backups. The caller holds the
// log file's mutex. None of it logs (it runs inside the logger) and none of it follows a symbolic link.

#include <ctime>
#include <string>
#include <string_view>

namespace orra {

// Renames the file (or link) at `path` to the first free dated name beside it, marked as foreign
// ("DLM foreign 2026-1-5 09-07-03.log"), so that a purge of backups never deletes it.
[[nodiscard]] bool moveAside(const std::wstring& path, const std::tm& now, std::wstring& movedTo);

// Copies the log into a new dated backup in pieces of 4096 bytes; a name that is taken gets a counter,
// so an existing file is never overwritten. A failed copy removes the incomplete backup.
[[nodiscard]] bool copyToNewBackup(const std::wstring& logPath, const std::tm& now, std::wstring& backupPath);

// Empties the log but for its byte-order mark, so that no reader ever sees it without one; a log that
// did not start with the mark is emptied and the mark written.
[[nodiscard]] bool truncateToMark(const std::wstring& logPath, std::string_view mark);

// True when the file's first bytes are `mark`.
[[nodiscard]] bool startsWithMark(const std::wstring& path, std::string_view mark);

// "kvt.trace" in the log's folder holding exactly "keeplogs" asks to keep every backup.
[[nodiscard]] bool keepLogsRequested(const std::wstring& folder);

// Deletes the dated backups of today and the day before beyond the newest three.
void purgeBackups(const std::wstring& folder, std::wstring_view fileName, const std::tm& today);

}  // namespace orra
