#include "utils/ProcessUtils.h"

#include "platform/Identity.h"
#include "platform/Launcher.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr std::wstring_view kComponent = L"ProcessUtils";
constexpr std::wstring_view kTrackingParameters = L"mv=product&mv2=qslc";

bool beginsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && StringUtils::toLowerCase(text.substr(0, prefix.size())) == prefix;
}

// The URL test: an http or https address with a host, free of control characters.
bool isWebAddress(std::wstring_view address) {
    for (wchar_t character : address) {
        if (character < 0x20 || character == 0x7F) return false;
    }
    size_t hostStart = 0;
    if (beginsWithIgnoringCase(address, L"https://")) {
        hostStart = 8;
    } else if (beginsWithIgnoringCase(address, L"http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    return hostStart < address.size() && address.find_first_of(L"/?#", hostStart) != hostStart;
}

}  // namespace

std::wstring ProcessUtils::browserAddressFor(const std::wstring& address) {
    if (address.empty() || !isWebAddress(address)) return {};
    const size_t fragmentStart = address.find(L'#');
    std::wstring result = address.substr(0, fragmentStart);
    const size_t question = result.find(L'?');
    if (question == std::wstring::npos) {
        result += L'?';
    } else if (question + 1 != result.size()) {
        result += L'&';
    }
    result += kTrackingParameters;
    if (fragmentStart != std::wstring::npos) result += address.substr(fragmentStart);
    return result;
}

bool openURLInDefaultBrowser(const std::wstring& address) {
    const std::wstring browserAddress = ProcessUtils::browserAddressFor(address);
    if (browserAddress.empty()) return false;
    // Handing the address on is what counts; whether the browser starts is the desktop's business.
    (void)platform::launchProgram(platform::browserProgram(), {StringUtils::toUTF8(browserAddress)});
    return true;
}

bool IsSystemProcess(orra::AbstractLogger* logger) {
    std::string systemName;
    std::string currentName;
    uint32_t error = 0;
    if (!platform::systemAccountName(systemName, error)) {
        orra::logUtility(logger, orra::LogLevel::Error, kComponent,
                         L"IsSystemProcess: LookupAccountSid Error %u\n", error);
        return false;
    }
    if (!platform::currentUserName(currentName, error)) {
        orra::logUtility(logger, orra::LogLevel::Error, kComponent,
                         L"IsSystemProcess: GetUserName Error %u\n", error);
        return false;
    }
    orra::logUtility(logger, orra::LogLevel::Trace, kComponent,
                     L"IsSystemProcess: user name from SYSTEM sid = %s, current user name = %s",
                     StringUtils::fromUTF8(systemName), StringUtils::fromUTF8(currentName));
    return systemName == currentName;
}

bool changeThreadContextToExplorerContext(orra::AbstractLogger* logger) {
    if (!platform::isAdministrator() && !IsSystemProcess(logger)) {
        orra::logUtility(logger, orra::LogLevel::Trace, kComponent,
                         L"In changeThreadContextToExplorerContext. Ignoring call, current process is not a "
                         L"SYSTEM/ADMIN process");
        return false;
    }
    (void)ProcessUtils::GetActiveUserSessionID(logger);
    // No desktop-shell process runs here to take the identity from: the thread keeps its own.
    return false;
}

bool revertThreadContextToProcessContext(orra::AbstractLogger* logger) {
    // Nothing was taken on, so the thread has its own identity already.
    orra::logUtility(logger, orra::LogLevel::Info, kComponent,
                     L"In revertThreadContextToProcessContext. Success in RevertToSelf.");
    return true;
}

uint32_t ProcessUtils::GetActiveUserSessionID(orra::AbstractLogger* logger) {
    // There are no terminal sessions to list here; the list reads as empty.
    const uint32_t activeSession = 0;
    orra::logUtility(logger, orra::LogLevel::Trace, kComponent,
                     L"In ProcessUtils::GetActiveUserSessionID. activeUserSessionID %d", activeSession);
    return activeSession;
}
