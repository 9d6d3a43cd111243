#include "platform/SettingsStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/File.h"
#include "platform/FileBytes.h"
#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

namespace platform {
namespace {

bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The "name=value" line's name; nothing for blank lines, comments ('#' or ';') and lines without '='.
std::optional<std::string_view> nameOf(std::string_view line) {
    if (line.empty() || line.front() == '#' || line.front() == ';') return std::nullopt;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return line.substr(0, equals);
}

// Calls `visit` with every line of `text`, without its line end.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
    }
}

bool createPrivateFolders(const std::string& file) {
    for (size_t next = file.find('/', 1); next != std::string::npos; next = file.find('/', next + 1)) {
        const std::string folder = file.substr(0, next);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

SettingsStore::SettingsStore(std::string rootFolder) : rootFolder_(std::move(rootFolder)) {}

SettingsStore SettingsStore::forCurrentUser() {
    std::string config;
    if (!userConfigFolder(config)) return SettingsStore(std::string());
    config += "LobbyPanel";
    return SettingsStore(std::move(config));
}

std::optional<std::string> SettingsStore::fileForKey(std::string_view keyPath) const {
    if (rootFolder_.empty() || keyPath.empty()) return std::nullopt;
    constexpr std::string_view kSuffix = ".ini";
    // Each separator becomes one '/', so the room is known before the first part goes in.
    std::string file;
    file.reserve(rootFolder_.size() + 1 + keyPath.size() + kSuffix.size());
    file = rootFolder_;
    while (!keyPath.empty()) {
        size_t end = 0;
        while (end < keyPath.size() && keyPath[end] != '\\' && keyPath[end] != '/') ++end;
        const std::string_view part = keyPath.substr(0, end);
        keyPath = end == keyPath.size() ? std::string_view() : keyPath.substr(end + 1);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos) {
            return std::nullopt;
        }
        file += '/';
        file += part;
    }
    file += kSuffix;
    return file;
}

std::optional<std::string> SettingsStore::readString(std::string_view keyPath,
                                                     std::string_view valueName) const {
    const std::optional<std::string> file = fileForKey(keyPath);
    std::string text;
    if (!file || !readFileBytes(*file, text)) return std::nullopt;
    std::optional<std::string> found;
    forEachLine(text, [&](std::string_view line) {
        if (!found && nameOf(line) == valueName) found = std::string(line.substr(valueName.size() + 1));
    });
    return found;
}

bool SettingsStore::writeString(std::string_view keyPath, std::string_view valueName,
                                std::string_view value) const {
    const std::optional<std::string> file = fileForKey(keyPath);
    if (!file || valueName.empty() || valueName.find('=') != std::string_view::npos ||
        holdsLineBreak(valueName) || holdsLineBreak(value) || !createPrivateFolders(*file)) {
        return false;
    }
    std::string old;
    if (pathType(*file, LinkHandling::Follow) != PathType::Missing && !readFileBytes(*file, old))
        return false;
    // Other lines, comments among them, stay as they were.
    std::string text;
    bool replaced = false;
    forEachLine(old, [&](std::string_view line) {
        const bool match = !replaced && nameOf(line) == valueName;
        if (match) {
            text.append(valueName).append("=").append(value);
        } else {
            text.append(line);
        }
        text += '\n';
        replaced = replaced || match;
    });
    if (!replaced) text.append(valueName).append("=").append(value).append("\n");

    const std::string temporary = temporaryNameBeside(*file);
    File out;
    if (!out.open(temporary, OpenMode::CreateExclusive) || !out.writeAll(text)) {
        (void)removeFile(temporary);
        return false;
    }
    out.close();
    if (!renamePath(temporary, *file)) {
        (void)removeFile(temporary);
        return false;
    }
    return true;
}

}  // namespace platform
