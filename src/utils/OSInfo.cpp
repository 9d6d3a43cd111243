#include "utils/OSInfo.h"

#include <array>

#include "platform/OperatingSystem.h"
#include "platform/SettingsStore.h"
#include "platform/UserLanguage.h"
#include "utils/StringUtils.h"

namespace {

// Up to three names; unused places stay empty.
using Names = std::array<std::string_view, 3>;

// One row per language of the table: the languages that share it, the code, and the regions (if any)
// that choose the alternative code instead.
struct LanguageRow {
    Names languages;
    const wchar_t* code;
    Names alternativeRegions;
    const wchar_t* alternativeCode;
};

const std::array<LanguageRow, 31> kLanguageTable = {{
    {{"ar"}, L"en_AE", {"DZ", "MA", "TN"}, L"fr_MA"},
    {{"bg"}, L"bg_BG", {}, nullptr},
    {{"zh"}, L"zh_TW", {"CN", "SG"}, L"zh_CN"},
    {{"cs"}, L"cs_CZ", {}, nullptr},
    {{"da"}, L"da_DK", {}, nullptr},
    {{"de"}, L"de_DE", {}, nullptr},
    {{"el"}, L"el_GR", {}, nullptr},
    {{"en"}, L"en_US", {"GB"}, L"en_GB"},
    {{"es"}, L"es_ES", {"MX"}, L"es_MX"},
    {{"fi"}, L"fi_FI", {}, nullptr},
    {{"fr"}, L"fr_FR", {"CA"}, L"fr_CA"},
    {{"he", "iw"}, L"en_IL", {}, nullptr},
    {{"hu"}, L"hu_HU", {}, nullptr},
    {{"it"}, L"it_IT", {}, nullptr},
    {{"ja"}, L"ja_JP", {}, nullptr},
    {{"ko"}, L"ko_KR", {}, nullptr},
    {{"nl"}, L"nl_NL", {}, nullptr},
    {{"nb", "nn", "no"}, L"nb_NO", {}, nullptr},
    {{"pl"}, L"pl_PL", {}, nullptr},
    {{"pt"}, L"pt_BR", {}, nullptr},
    {{"ro"}, L"ro_RO", {}, nullptr},
    {{"ru"}, L"ru_RU", {}, nullptr},
    {{"hr", "sr", "bs"}, L"hr_HR", {}, nullptr},
    {{"sk"}, L"sk_SK", {}, nullptr},
    {{"sv"}, L"sv_SE", {}, nullptr},
    {{"tr"}, L"tr_TR", {}, nullptr},
    {{"uk"}, L"uk_UA", {}, nullptr},
    {{"sl"}, L"sl_SI", {}, nullptr},
    {{"et"}, L"et_EE", {}, nullptr},
    {{"lv"}, L"lv_LV", {}, nullptr},
    {{"lt"}, L"lt_LT", {}, nullptr},
}};

bool contains(const Names& names, std::string_view item) {
    for (std::string_view name : names) {
        if (!name.empty() && name == item) return true;
    }
    return false;
}

}  // namespace

std::wstring productLocaleForLanguage(std::string_view language, std::string_view region) {
    for (const LanguageRow& row : kLanguageTable) {
        if (!contains(row.languages, language)) continue;
        return contains(row.alternativeRegions, region) ? row.alternativeCode : row.code;
    }
    return L"en_US";
}

std::wstring utilReadLanguagePreference() {
    const auto value = platform::SettingsStore::forCurrentUser().readString(kLanguagePreferenceKey,
                                                                            kLanguagePreferenceValue);
    if (!value) return {};
    std::wstring text = StringUtils::fromUTF8(*value);
    if (const size_t nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
    return text;
}

bool utilGetProductLocale(std::wstring& code) {
    std::wstring preference = utilReadLanguagePreference();
    if (!preference.empty()) {
        code = std::move(preference);
        return true;
    }
    const platform::LanguageTag tag = platform::userInterfaceLanguage();
    code = productLocaleForLanguage(tag.language, tag.region);
    return true;
}

bool utilGetOSVersion(OSVersionRecord& record) {
    record = {};
    platform::OperatingSystemFacts facts;
    if (platform::readOperatingSystemFacts(facts)) {
        const platform::KernelVersion version = platform::parseKernelRelease(facts.release);
        record = {version.major, version.minor, version.patch};
    }
    return true;
}

bool utilGetOSName(const OSVersionRecord& /*record*/, std::wstring& name) {
    name = L"UNKNOWN";
    platform::OperatingSystemFacts facts;
    if (platform::readOperatingSystemFacts(facts)) {
        const std::string& known = facts.distributionName.empty() ? facts.systemName : facts.distributionName;
        if (!known.empty()) name = StringUtils::fromUTF8(known);
    }
    return true;
}

bool utilGetOSBuildNumber(std::wstring& text) {
    platform::OperatingSystemFacts facts;
    if (!platform::readOperatingSystemFacts(facts)) return false;
    text = StringUtils::fromUTF8(facts.release);
    return true;
}

bool utilGetOSBitness(int32_t& bits) {
    return platform::operatingSystemBitness(bits);
}
