#include "log/LogHeader.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "utils/FileUtils.h"
#include "utils/OSInfo.h"

namespace orra {
namespace {

std::wstring productVersion() {
    std::wstring path;
    std::wstring version;
    bool isDirectory = false;
    if (FileUtils::getInstallFolder(path) && FileUtils::appendPath(path, L"QSL/Skyloft.exe") &&
        FileUtils::pathExists(path, isDirectory) && !isDirectory &&
        FileUtils::getFileVersion(path, version)) {
        return version;
    }
    return {};
}

}  // namespace

LogHeader makeDefaultLogHeader() {
    LogHeader header;
    header.firstLine = header.lastLine = std::wstring(78, L'*');
    OSVersionRecord version;
    std::wstring name;
    std::wstring locale;
    std::wstring build;
    int32_t bits = 0;
    utilGetOSVersion(version);
    utilGetOSName(version, name);
    utilGetProductLocale(locale);
    const std::wstring facts[][2] = {
        {L"QSL Version: ", productVersion()},
        {L"OS Name: ", name},
        {L"OS Version: ", fmt::sprintf(L"%u.%u.%u", version.major, version.minor, version.servicePack)},
        {L"OS Locale: ", locale},
        {L"Bit: ", utilGetOSBitness(bits) ? std::to_wstring(bits) : std::wstring()},
        {L"OS Build Version: ", utilGetOSBuildNumber(build) ? build : std::wstring()},
    };
    for (const auto& [key, value] : facts) {
        if (!value.empty()) header.entries[key] = value;
    }
    return header;
}

void mergeLogHeader(LogHeader& into, const LogHeader& given) {
    if (!given.firstLine.empty()) into.firstLine = given.firstLine;
    if (!given.lastLine.empty()) into.lastLine = given.lastLine;
    for (const auto& [key, value] : given.entries) into.entries[key] = value;
}

std::vector<std::wstring> logHeaderLines(const LogHeader& header) {
    std::vector<std::wstring> lines;
    if (!header.firstLine.empty()) lines.push_back(header.firstLine);
    for (const auto& [key, value] : header.entries) lines.push_back(key + value);
    if (!header.lastLine.empty()) lines.push_back(header.lastLine);
    return lines;
}

}  // namespace orra
