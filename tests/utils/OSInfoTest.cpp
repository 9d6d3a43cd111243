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

TEST_F(OSInfoTest, LanguageTableFromTheEnvironment) {
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        const wchar_t* code;
    } cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", L"fr_FR"},
        {nullptr, nullptr, "fr_CA.UTF-8", L"fr_CA"},
        {nullptr, nullptr, "ar_MA.UTF-8", L"fr_MA"},
        {nullptr, nullptr, "ar_SA.UTF-8", L"en_AE"},
        {nullptr, nullptr, "zh_HK.UTF-8", L"zh_TW"},
        {nullptr, nullptr, "zh_SG.UTF-8", L"zh_CN"},
        {nullptr, nullptr, "pt_PT.UTF-8", L"pt_BR"},
        {nullptr, nullptr, "ca_ES.UTF-8", L"en_US"},
        {nullptr, nullptr, "en_GB.UTF-8", L"en_GB"},
        {nullptr, nullptr, "en_AU.UTF-8", L"en_US"},
        {nullptr, nullptr, "nn_NO.UTF-8", L"nb_NO"},
        {nullptr, nullptr, "sr_RS.UTF-8", L"hr_HR"},
        {nullptr, nullptr, "he_IL.UTF-8", L"en_IL"},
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
