#include "utils/OSInfo.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <fstream>
#include <optional>
#include <regex>

#include "platform/SettingsStore.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"
#include "utils/StringUtils.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;

// The environment as a test sets it: the three locale variables and an empty settings store.
class OSInfoTest : public ::testing::Test {
  protected:
    void setLocale(const char* all, const char* messages, const char* lang) {
        all_.emplace("LC_ALL", all);
        messages_.emplace("LC_MESSAGES", messages);
        lang_.emplace("LANG", lang);
    }
    void storePreference(const char* value) {
        ASSERT_TRUE(platform::SettingsStore(config_.file("LobbyPanel"))
                        .writeString(kLanguagePreferenceKey, kLanguagePreferenceValue, value));
    }
    std::wstring productLocale() {
        std::wstring code = L"unset";
        EXPECT_TRUE(utilGetProductLocale(code));
        return code;
    }

    ScratchFolder config_;
    ScopedEnvironment xdg_{"XDG_CONFIG_HOME", config_.path().c_str()};
    std::optional<ScopedEnvironment> all_, messages_, lang_;
};

// Every row of the product's table, with each region that picks a row's other code and one that does not.
TEST_F(OSInfoTest, EveryRowOfTheLanguageTable) {
    const struct {
        const char* lang;
        const wchar_t* code;
    } cases[] = {
        {"ar_DZ.UTF-8", L"fr_MA"}, {"ar_MA.UTF-8", L"fr_MA"}, {"ar_TN.UTF-8", L"fr_MA"},
        {"ar_SA.UTF-8", L"en_AE"}, {"ar_EG.UTF-8", L"en_AE"}, {"bg_BG.UTF-8", L"bg_BG"},
        {"zh_CN.UTF-8", L"zh_CN"}, {"zh_SG.UTF-8", L"zh_CN"}, {"zh_TW.UTF-8", L"zh_TW"},
        {"zh_HK.UTF-8", L"zh_TW"}, {"cs_CZ.UTF-8", L"cs_CZ"}, {"da_DK.UTF-8", L"da_DK"},
        {"de_DE.UTF-8", L"de_DE"}, {"de_AT.UTF-8", L"de_DE"}, {"el_GR.UTF-8", L"el_GR"},
        {"en_GB.UTF-8", L"en_GB"}, {"en_US.UTF-8", L"en_US"}, {"en_AU.UTF-8", L"en_US"},
        {"es_MX.UTF-8", L"es_MX"}, {"es_ES.UTF-8", L"es_ES"}, {"es_AR.UTF-8", L"es_ES"},
        {"fi_FI.UTF-8", L"fi_FI"}, {"fr_CA.UTF-8", L"fr_CA"}, {"fr_FR.UTF-8", L"fr_FR"},
        {"fr_BE.UTF-8", L"fr_FR"}, {"he_IL.UTF-8", L"en_IL"}, {"iw_IL", L"en_IL"},
        {"hu_HU.UTF-8", L"hu_HU"}, {"it_IT.UTF-8", L"it_IT"}, {"ja_JP.UTF-8", L"ja_JP"},
        {"ko_KR.UTF-8", L"ko_KR"}, {"nl_NL.UTF-8", L"nl_NL"}, {"nb_NO.UTF-8", L"nb_NO"},
        {"nn_NO.UTF-8", L"nb_NO"}, {"no_NO", L"nb_NO"},       {"pl_PL.UTF-8", L"pl_PL"},
        {"pt_BR.UTF-8", L"pt_BR"}, {"pt_PT.UTF-8", L"pt_BR"}, {"ro_RO.UTF-8", L"ro_RO"},
        {"ru_RU.UTF-8", L"ru_RU"}, {"hr_HR.UTF-8", L"hr_HR"}, {"sr_RS.UTF-8", L"hr_HR"},
        {"bs_BA.UTF-8", L"hr_HR"}, {"sk_SK.UTF-8", L"sk_SK"}, {"sv_SE.UTF-8", L"sv_SE"},
        {"tr_TR.UTF-8", L"tr_TR"}, {"uk_UA.UTF-8", L"uk_UA"}, {"sl_SI.UTF-8", L"sl_SI"},
        {"et_EE.UTF-8", L"et_EE"}, {"lv_LV.UTF-8", L"lv_LV"}, {"lt_LT.UTF-8", L"lt_LT"},
        {"ca_ES.UTF-8", L"en_US"},
    };
    for (const auto& c : cases) {
        setLocale(nullptr, nullptr, c.lang);
        EXPECT_EQ(productLocale(), c.code) << c.lang;
    }
}

TEST_F(OSInfoTest, LanguageComesFromTheFirstLocaleVariableThatIsSet) {
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        const wchar_t* code;
    } cases[] = {
        {nullptr, nullptr, "C.UTF-8", L"en_US"},
        {nullptr, nullptr, nullptr, L"en_US"},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", L"de_DE"},
        {"ja_JP.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", L"ja_JP"},
        {"", "", "es_MX.UTF-8", L"es_MX"},
    };
    for (const auto& c : cases) {
        setLocale(c.all, c.messages, c.lang);
        EXPECT_EQ(productLocale(), c.code) << (c.lang ? c.lang : "(no LANG)");
    }
}

TEST_F(OSInfoTest, StoredPreferenceWinsOverTheEnvironment) {
    setLocale(nullptr, nullptr, "fr_FR.UTF-8");
    EXPECT_EQ(utilReadLanguagePreference(), L"");
    storePreference("ja_JP");
    EXPECT_EQ(utilReadLanguagePreference(), L"ja_JP");
    EXPECT_EQ(productLocale(), L"ja_JP");
    storePreference("");
    EXPECT_EQ(productLocale(), L"fr_FR") << "an empty preference falls back to the interface language";
}

TEST_F(OSInfoTest, EachReadFollowsTheConfigFolderOfTheMomentAndEndsAtANul) {
    storePreference("ja_JP");
    EXPECT_EQ(utilReadLanguagePreference(), L"ja_JP");
    {
        ScratchFolder other;
        ScopedEnvironment moved("XDG_CONFIG_HOME", other.path().c_str());
        EXPECT_EQ(utilReadLanguagePreference(), L"");
    }
    EXPECT_EQ(utilReadLanguagePreference(), L"ja_JP");
    ASSERT_TRUE(platform::SettingsStore(config_.file("LobbyPanel"))
                    .writeString(kLanguagePreferenceKey, kLanguagePreferenceValue,
                                 std::string_view("ko_KR\0de_DE", 11)));
    EXPECT_EQ(utilReadLanguagePreference(), L"ko_KR");
}

TEST(OSInfoSystemTest, OperatingSystemFactsComeFromThisMachine) {
    struct utsname names {};
    ASSERT_EQ(uname(&names), 0);
    unsigned major = 0, minor = 0, patch = 0;
    std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);

    OSVersionRecord record;
    ASSERT_TRUE(utilGetOSVersion(record));
    EXPECT_EQ(record.major, major);
    EXPECT_EQ(record.minor, minor);
    EXPECT_EQ(record.servicePack, patch);

    std::wstring build;
    ASSERT_TRUE(utilGetOSBuildNumber(build));
    EXPECT_EQ(build, StringUtils::fromUTF8(names.release));

    std::string prettyName;
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        std::smatch match;
        if (std::regex_match(line, match, std::regex("PRETTY_NAME=\"?([^\"]*)\"?"))) prettyName = match[1];
    }
    std::wstring name;
    ASSERT_TRUE(utilGetOSName(record, name));
    EXPECT_EQ(name, prettyName.empty() ? std::wstring(L"Linux") : StringUtils::fromUTF8(prettyName));

    int32_t bits = 0;
    ASSERT_TRUE(utilGetOSBitness(bits));
    EXPECT_TRUE(bits == 32 || bits == 64);
    if (sizeof(void*) == 8) {
        EXPECT_EQ(bits, 64);
    }
}

}  // namespace
