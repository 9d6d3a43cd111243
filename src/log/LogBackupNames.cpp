#include "log/LogBackupNames.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "platform/LocalTime.h"

namespace orra {
namespace {

// When a copy was made, as its name tells: the day (0 the day before, 1 today), time and counter.
using BackupOrder = std::tuple<int, int, int, int, int>;

std::optional<int> readNumber(std::wstring_view& text, size_t digits) {
    if (text.size() < digits) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        value = value * 10 + (text[i] - L'0');
    }
    text.remove_prefix(digits);
    return value;
}

bool readLiteral(std::wstring_view& text, std::wstring_view literal) {
    if (!text.starts_with(literal)) return false;
    text.remove_prefix(literal.size());
    return true;
}

// "hh-mm-ss", an optional " (n)", then exactly the extension.
std::optional<BackupOrder> readTimeAndCounter(std::wstring_view rest, std::wstring_view extension, int day) {
    const auto hours = readNumber(rest, 2);
    if (!hours || !readLiteral(rest, L"-")) return std::nullopt;
    const auto minutes = readNumber(rest, 2);
    if (!minutes || !readLiteral(rest, L"-")) return std::nullopt;
    const auto seconds = readNumber(rest, 2);
    if (!seconds) return std::nullopt;
    int counter = 1;
    if (readLiteral(rest, L" (")) {
        const size_t close = rest.find(L')');
        if (close == 0 || close == std::wstring_view::npos || close > 6) return std::nullopt;
        std::wstring_view digits = rest.substr(0, close);
        const auto value = readNumber(digits, close);
        if (!value) return std::nullopt;
        counter = *value;
        rest.remove_prefix(close + 1);
    }
    if (rest != extension) return std::nullopt;
    return BackupOrder{day, *hours, *minutes, *seconds, counter};
}

}  // namespace

uint64_t rotationThreshold(LogLevel level) {
    constexpr uint64_t kMebibyte = 1024 * 1024;
    switch (level) {
        case LogLevel::Trace:
            return 50 * kMebibyte;
        case LogLevel::Debug:
            return 20 * kMebibyte;
        default:
            return 10 * kMebibyte;
    }
}

StemAndExtension splitExtension(std::wstring_view path) {
    const size_t lastSeparator = path.find_last_of(L'/');
    const size_t nameStart = lastSeparator == std::wstring_view::npos ? 0 : lastSeparator + 1;
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring_view::npos || dot <= nameStart) return {std::wstring(path), {}};
    return {std::wstring(path.substr(0, dot)), std::wstring(path.substr(dot))};
}

std::wstring datedFileName(std::wstring_view stem, std::wstring_view extension, const std::tm& time,
                           int counter) {
    std::wstring name = dayPrefix(stem, time);
    name += fmt::sprintf(L"%02d-%02d-%02d", time.tm_hour, time.tm_min, time.tm_sec);
    if (counter > 1) name += fmt::sprintf(L" (%d)", counter);
    name += extension;
    return name;
}

std::wstring dayPrefix(std::wstring_view stem, const std::tm& day) {
    return fmt::sprintf(L"%s %d-%d-%d ", stem, day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
}

std::vector<std::wstring> backupsToPurge(const std::vector<std::wstring>& names, std::wstring_view stem,
                                         std::wstring_view extension, const std::tm& today) {
    const std::wstring prefixes[] = {dayPrefix(stem, platform::addLocalDays(today, -1)),
                                     dayPrefix(stem, today)};
    std::vector<std::pair<BackupOrder, std::wstring>> backups;
    for (const std::wstring& name : names) {
        for (int day = 0; day < 2; ++day) {
            if (!name.starts_with(prefixes[day])) continue;
            if (auto order = readTimeAndCounter(std::wstring_view(name).substr(prefixes[day].size()),
                                                extension, day)) {
                backups.emplace_back(*order, name);
            }
        }
    }
    std::vector<std::wstring> purged;
    if (backups.size() <= kBackupsKept) return purged;
    std::sort(backups.begin(), backups.end());
    for (size_t i = 0; i + kBackupsKept < backups.size(); ++i) purged.push_back(backups[i].second);
    return purged;
}

}  // namespace orra
