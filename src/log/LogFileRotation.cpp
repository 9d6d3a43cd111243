#include "log/LogFileRotation.h"

#include <cerrno>
#include <functional>
#include <vector>

#include "log/LogBackupNames.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "utils/StringUtils.h"

namespace orra {
namespace {

constexpr int kMaxNameCounter = 1000;
constexpr size_t kCopyChunk = 4096;
constexpr char kKeepLogsMarker[] = "kvt.trace";
constexpr std::string_view kKeepLogs = "keeplogs";

// Marks the name of a file moved aside, which is no backup of ours: no purge ever selects it.
constexpr std::wstring_view kForeignMark = L" foreign";

// Tries the dated names (the stem followed by `stemMark`) from counter 1 on until `attempt` does not
// report the name as taken.
bool withFreeDatedName(const std::wstring& path, std::wstring_view stemMark, const std::tm& now,
                       const std::function<platform::FileResult(const std::string&)>& attempt,
                       std::wstring& used) {
    const StemAndExtension parts = splitExtension(path);
    const std::wstring stem = parts.stem + std::wstring(stemMark);
    for (int counter = 1; counter <= kMaxNameCounter; ++counter) {
        const std::wstring name = datedFileName(stem, parts.extension, now, counter);
        const platform::FileResult result = attempt(StringUtils::toUTF8(name));
        if (result.error == EEXIST) continue;
        if (!result) return false;
        used = name;
        return true;
    }
    return false;
}

bool copyContent(platform::File& source, platform::File& destination) {
    char chunk[kCopyChunk];
    for (;;) {
        size_t got = 0;
        if (!source.read(chunk, sizeof chunk, got)) return false;
        if (!destination.writeAll(std::string_view(chunk, got))) return false;
        if (got < sizeof chunk) return true;
    }
}

}  // namespace

bool moveAside(const std::wstring& path, const std::tm& now, std::wstring& movedTo) {
    const std::string from = StringUtils::toUTF8(path);
    return withFreeDatedName(
        path, kForeignMark, now, [&from](const std::string& to) { return platform::renameWithoutReplacing(from, to); },
        movedTo);
}

bool copyToNewBackup(const std::wstring& logPath, const std::tm& now, std::wstring& backupPath) {
    platform::File source;
    if (!source.open(StringUtils::toUTF8(logPath), platform::OpenMode::ReadWrite)) return false;
    platform::File destination;
    const bool created = withFreeDatedName(
        logPath, {}, now,
        [&destination](const std::string& name) {
            return destination.open(name, platform::OpenMode::CreateExclusive);
        },
        backupPath);
    if (!created) return false;
    if (copyContent(source, destination)) return true;
    destination.close();
    (void)platform::removeFile(StringUtils::toUTF8(backupPath));
    return false;
}

bool truncateToMark(const std::wstring& logPath, std::string_view mark) {
    const bool marked = startsWithMark(logPath, mark);
    platform::File file;
    if (!file.open(StringUtils::toUTF8(logPath), platform::OpenMode::ReadWrite)) return false;
    if (marked) return static_cast<bool>(file.truncate(mark.size()));
    return file.truncate(0) && file.writeAll(mark);
}

bool startsWithMark(const std::wstring& path, std::string_view mark) {
    platform::File file;
    if (!file.open(StringUtils::toUTF8(path), platform::OpenMode::ReadWrite)) return false;
    std::string head(mark.size(), '\0');
    size_t got = 0;
    return file.read(head.data(), head.size(), got) && got == mark.size() && head == mark;
}

bool keepLogsRequested(const std::wstring& folder) {
    platform::File marker;
    if (!marker.open(StringUtils::toUTF8(folder) + platform::kPathSeparator + kKeepLogsMarker,
                     platform::OpenMode::Read)) {
        return false;
    }
    // The first nine bytes must be the eight letters and the end of the file.
    char head[9];
    size_t total = 0;
    for (size_t got = 1; got != 0 && total < sizeof head;) {
        if (!marker.read(head + total, sizeof head - total, got)) return false;
        total += got;
    }
    return std::string_view(head, total) == kKeepLogs;
}

void purgeBackups(const std::wstring& folder, std::wstring_view fileName, const std::tm& today) {
    const std::string narrowFolder = StringUtils::toUTF8(folder);
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::listDirectory(narrowFolder, entries)) return;
    std::vector<std::wstring> names;
    for (const platform::DirectoryEntry& entry : entries) {
        if (entry.type == platform::PathType::File) names.push_back(StringUtils::fromUTF8(entry.name));
    }
    const StemAndExtension parts = splitExtension(fileName);
    for (const std::wstring& name : backupsToPurge(names, parts.stem, parts.extension, today)) {
        (void)platform::removeFile(narrowFolder + platform::kPathSeparator + StringUtils::toUTF8(name));
    }
}

}  // namespace orra
