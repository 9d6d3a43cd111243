/*
 * Checks the platform's parsers on fixed text and its system queries against the running kernel.
 * The parsing tests pair inputs with expected parts and cover missing, malformed and overflowing
 * fields.
 */
#include "platform/OperatingSystem.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "platform/UserLanguage.h"

namespace {

TEST(OperatingSystemTest, OsReleaseVariablesLoseTheirQuotes) {
    const auto values = platform::parseOsRelease(
        "# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 "
        "(bookworm)\"\nNAME='Plain'\nID=debian\nESCAPED=\"a\\\"b\"\n"
        "broken line\n=novalue\n");
    EXPECT_EQ(values.at("PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(values.at("NAME"), "Plain");
    EXPECT_EQ(values.at("ID"), "debian");
    EXPECT_EQ(values.at("ESCAPED"), "a\"b");
    // Four of the seven lines count: the comment, the line without an equals sign and the one with
    // an empty name are dropped.
    EXPECT_EQ(values.size(), 4u);
}

TEST(OperatingSystemTest, KernelReleaseGivesItsLeadingNumbers) {
    const struct {
        const char* release;
        uint32_t major, minor, patch;
    } cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard", 5, 15, 153},
        {"7.3", 7, 3, 0},
        {"4", 4, 0, 0},
        {"", 0, 0, 0},
        {"99999999999.1.2", UINT32_MAX, 1, 2},
    };
    // Missing numbers come out as 0, and one too large for 32 bits is held at UINT32_MAX while
    // those after it still parse.
    for (const auto& c : cases) {
        const platform::KernelVersion version = platform::parseKernelRelease(c.release);
        EXPECT_EQ(version.major, c.major) << c.release;
        EXPECT_EQ(version.minor, c.minor) << c.release;
        EXPECT_EQ(version.patch, c.patch) << c.release;
    }
}

TEST(OperatingSystemTest, FactsComeFromTheKernel) {
    platform::OperatingSystemFacts facts;
    ASSERT_TRUE(platform::readOperatingSystemFacts(facts));
    struct utsname names {};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(facts.systemName, "Linux");
    EXPECT_EQ(facts.release, names.release);
    int32_t bits = 0;
    ASSERT_TRUE(platform::operatingSystemBitness(bits));
    // A 64-bit build needs a 64-bit system; for a 32-bit build either answer is right, so the
    // value is compared with itself.
    EXPECT_EQ(bits, sizeof(void*) == 8 ? 64 : bits);
}

TEST(OperatingSystemTest, LocaleNamesGiveLanguageAndRegion) {
    const struct {
        const char* name;
        const char* language;
        const char* region;
    } cases[] = {
        {"fr_FR.UTF-8", "fr", "FR"},
        {"fr_CA", "fr", "CA"},
        {"de_DE@euro", "de", "DE"},
        {"sr_RS.UTF-8@latin", "sr", "RS"},
        {"ja", "ja", ""},
        {"C", "", ""},
        {"POSIX", "", ""},
        {"C.UTF-8", "", ""},
        {"EN-gb", "en", "GB"},
        {"", "", ""},
        {"1x_YY", "", ""},
    };
    // The encoding and the @ modifier are cut off, and EN-gb becomes en and GB.
    for (const auto& c : cases) {
        const platform::LanguageTag tag = platform::parseLocaleName(c.name);
        EXPECT_EQ(tag.language, c.language) << c.name;
        EXPECT_EQ(tag.region, c.region) << c.name;
    }
}

}  // namespace
