#include "log/LogLine.h"

#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "log/LogRedaction.h"

namespace {

TEST(LogLineTest, LevelNames) {
    const struct {
        uint32_t level;
        const wchar_t* name;
    } cases[] = {{10, L"TRACE"}, {20, L"DEBUG"}, {30, L"INFO"}, {40, L"WARN"}, {45, L"ALL"},
                 {50, L"ERROR"}, {60, L"FATAL"}, {70, L"NONE"}, {0, L"ALL"},   {80, L"ALL"}};
    for (const auto& c : cases)
        EXPECT_STREQ(orra::levelName(static_cast<orra::LogLevel>(c.level)), c.name) << c.level;
}

TEST(LogLineTest, TimeTextIsLocalDateTimeAndMilliseconds) {
    uint64_t seconds = 0;
    {
        log_testing::ScopedTimeZone zone("UTC");
        EXPECT_EQ(orra::formatLogTime(1767604023005, seconds), L"01/05/26 09:07:03:005");
        EXPECT_EQ(seconds, 1767604023u);
    }
    log_testing::ScopedTimeZone zone("EST5");
    EXPECT_EQ(orra::formatLogTime(1767604023999, seconds), L"01/05/26 04:07:03:999");
    const uint64_t before = static_cast<uint64_t>(time(nullptr));
    (void)orra::formatLogTime(0, seconds);
    EXPECT_GE(seconds, before) << "a time of 0 is now";
}

TEST(LogLineTest, TimeTextFollowsEachMomentWithinAndAcrossSeconds) {
    log_testing::ScopedTimeZone zone("UTC");
    const struct {
        uint64_t milliseconds;
        const wchar_t* text;
    } cases[] = {
        {1767604023005, L"01/05/26 09:07:03:005"}, {1767604023999, L"01/05/26 09:07:03:999"},
        {1767604024000, L"01/05/26 09:07:04:000"}, {1767604023050, L"01/05/26 09:07:03:050"},
        {1767690423120, L"01/06/26 09:07:03:120"}, {1767604023050, L"01/05/26 09:07:03:050"},
    };
    std::wstring reused = L"earlier text that is longer than any time";
    for (const auto& c : cases) {
        uint64_t seconds = 0;
        orra::formatLogTime(c.milliseconds, seconds, reused);
        EXPECT_EQ(reused, c.text) << c.milliseconds;
        EXPECT_EQ(seconds, c.milliseconds / 1000);
    }
}

TEST(LogLineTest, LinesAreEncodedAsUtf16LeWithCrLf) {
    const struct {
        std::wstring line;
        std::string bytes;
    } cases[] = {
        {L"", std::string("\r\0\n\0", 4)},
        {L"Ab", std::string("A\0b\0\r\0\n\0", 8)},
        {L"\u00E9\u20AC", std::string("\xE9\x00\xAC\x20\r\0\n\0", 8)},
        {L"\U0001F600", std::string("\x3D\xD8\x00\xDE\r\0\n\0", 8)},
        {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", std::string("\xFD\xFFx\0\r\0\n\0", 8)},
        {std::wstring(1, static_cast<wchar_t>(0xDFFF)), std::string("\xFD\xFF\r\0\n\0", 6)},
        {std::wstring(1, static_cast<wchar_t>(0xE000)), std::string("\x00\xE0\r\0\n\0", 6)},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), std::string("\xFD\xFF\r\0\n\0", 6)},
    };
    std::string reused(64, 'z');
    for (const auto& c : cases) {
        orra::encodeUTF16LELine(c.line, reused);
        EXPECT_EQ(reused, c.bytes) << testing::PrintToString(c.bytes);
        EXPECT_EQ(reused, StringUtils::toUTF16LE(c.line + L"\r\n"));
    }
}

TEST(LogLineTest, EveryFieldIsFollowedByTheSeparator) {
    const orra::LogColumns columns{L"a", L"", L"", L"name"};
    EXPECT_EQ(
        orra::composeLogLine({L"TIME", orra::LogLevel::Debug, columns, L"c1", L"", 42, L"message"}, L" | "),
        L"TIME | [DEBUG] | a |  |  | name | c1 |  | 42 | message");
    std::wstring reused = L"an earlier, longer line that must not show through";
    orra::composeLogLine({L"T", orra::LogLevel::Info, columns, L"", L"c2", 7, L"m"}, L";", reused);
    EXPECT_EQ(reused, L"T;[INFO];a;;;name;;c2;7;m");
}

TEST(LogRedactionTest, EncodedTokensAreRecognisedByTheirTwoParts) {
    const struct {
        const wchar_t* message;
        bool token;
    } cases[] = {
        {L"Authorization: Bearer eyJhbGciOi.eyJzdWIi.sig", true},
        {L"eyJ.eyJ", true},
        {L"a single eyJhbGciOi part", false},
        {L".eyJ before eyJ", false},
        {L"nothing here", false},
    };
    for (const auto& c : cases) {
        orra::LogLevel level = orra::LogLevel::Error;
        std::wstring message = c.message;
        orra::screenLogMessage(level, message, orra::defaultRedactionKeys());
        EXPECT_EQ(message, c.token ? std::wstring(orra::kTokenSkippedMessage) : std::wstring(c.message))
            << c.message;
        EXPECT_EQ(level, c.token ? orra::LogLevel::Warn : orra::LogLevel::Error) << c.message;
    }
}

TEST(LogRedactionTest, CredentialValuesAreMaskedWhereverTheyStand) {
    const struct {
        const wchar_t* message;
        const wchar_t* masked;
    } cases[] = {
        {L"<password>secret</password>", L"<password>****</password>"},
        {L"<PassWord>secret</PASSWORD>", L"<PassWord>****</PASSWORD>"},
        {L"<password></password>", L"<password></password>"},
        {L"</password>x<password>", L"</password>x<password>"},
        {L"<password>a</password><password>b</password>",
         L"<password>****</password><password>****</password>"},
        {L"<user>u</user><username>n</username><proxy-user>p</proxy-user>",
         L"<user>****</user><username>****</username><proxy-user>****</proxy-user>"},
        {L"<proxyusername>x</proxyusername><proxyuser>y</proxyuser>",
         L"<proxyusername>****</proxyusername><proxyuser>****</proxyuser>"},
        {L"<proxy-password>x</proxy-password><proxypassword>y</proxypassword>",
         L"<proxy-password>****</proxy-password><proxypassword>****</proxypassword>"},
        {L"<password>unclosed", L"<password>unclosed"},
        {L"<userid>7</userid>", L"<userid>7</userid>"},
    };
    for (const auto& c : cases) {
        std::wstring message = c.message;
        orra::maskCredentials(message, orra::defaultRedactionKeys());
        EXPECT_EQ(message, c.masked) << c.message;
    }
}

}  // namespace
