#include "log/LogRedaction.h"

#include "utils/StringUtils.h"

namespace orra {

std::vector<std::wstring> defaultRedactionKeys() {
    return {L"proxyusername", L"proxy-user",     L"proxyuser",     L"user",
            L"username",      L"proxy-password", L"proxypassword", L"password"};
}

bool holdsEncodedToken(std::wstring_view message) {
    const size_t first = message.find(L"eyJ");
    return first != std::wstring_view::npos && message.find(L".eyJ", first + 3) != std::wstring_view::npos;
}

void maskCredentials(std::wstring& message, const std::vector<std::wstring>& keys) {
    // Every key is looked for inside a tag.
    if (message.find(L'<') == std::wstring::npos) return;
    // Tags are found in a lower-cased copy; masking both keeps their positions the same.
    std::wstring lower = StringUtils::toLowerCase(message);
    for (const std::wstring& key : keys) {
        const std::wstring open = L"<" + key + L">";
        const std::wstring close = L"</" + key + L">";
        size_t from = 0;
        for (size_t start; (start = lower.find(open, from)) != std::wstring::npos;) {
            const size_t valueStart = start + open.size();
            size_t end = lower.find(close, valueStart);
            if (end == std::wstring::npos) break;
            if (end > valueStart) {
                message.replace(valueStart, end - valueStart, kCredentialMask);
                lower.replace(valueStart, end - valueStart, kCredentialMask);
                end = valueStart + std::char_traits<wchar_t>::length(kCredentialMask);
            }
            from = end + close.size();
        }
    }
}

void screenLogMessage(LogLevel& level, std::wstring& message, const std::vector<std::wstring>& keys) {
    if (holdsEncodedToken(message)) {
        message = kTokenSkippedMessage;
        level = LogLevel::Warn;
        return;
    }
    maskCredentials(message, keys);
}

}  // namespace orra
