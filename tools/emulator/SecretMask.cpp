#include "emulator/SecretMask.h"

#include <algorithm>
#include <cwctype>
#include <regex>

namespace emulator {
namespace {

constexpr wchar_t kMask[] = L"****";

bool isSecretName(std::wstring name) {
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
    for (const wchar_t* word : {L"password", L"token", L"cookie", L"secret", L"authorization"}) {
        if (name.find(word) != std::wstring::npos)
            return true;
    }
    return false;
}

// Replaces group `valueGroup` of every match whose group `nameGroup` is a secret name.
std::wstring maskMatches(const std::wstring& text, const std::wregex& pattern, int nameGroup,
                         int valueGroup) {
    std::wstring out;
    auto last = text.cbegin();
    for (std::wsregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::wsmatch& match = *it;
        if (!isSecretName(match[nameGroup].str()) || match[valueGroup].length() == 0)
            continue;
        out.append(last, match[valueGroup].first);
        out.append(kMask);
        last = match[valueGroup].second;
    }
    out.append(last, text.cend());
    return out;
}

}  // namespace

std::wstring maskSecrets(const std::wstring& text) {
    static const std::wregex element(LR"re(<([A-Za-z_][-\w.:]*)(?:\s[^>]*)?>([^<]*)</\1\s*>)re");
    static const std::wregex attribute(LR"re(([A-Za-z_][-\w.:]*)\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
    static const std::wregex member(LR"re("([^"]+)"\s*:\s*"((?:[^"\\]|\\.)*)")re");
    std::wstring masked = maskMatches(text, element, 1, 2);
    masked = maskMatches(masked, attribute, 1, 2);
    masked = maskMatches(masked, attribute, 1, 3);
    return maskMatches(masked, member, 1, 2);
}

}  // namespace emulator
