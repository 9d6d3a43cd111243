#include <gtest/gtest.h>

#include "download/DownloadRecords.h"
#include "download/PreferenceNormaliser.h"
#include "support/CapturingLogger.h"

namespace download {
namespace {

using testing_support::CapturingLogger;

TEST(DownloadRecordsTest, ConstructedRecordsHoldTheirDefaults) {
    const DownloadPreference preference;
    EXPECT_EQ(preference.algorithm, 0);
    EXPECT_EQ(preference.segmentSize, 2097152u);
    EXPECT_EQ(preference.threadCount, 0u);
    EXPECT_EQ(preference.startAddress, 0u);
    EXPECT_EQ(preference.bytesToDownload, 0u);
    EXPECT_FALSE(preference.singleStreamWithoutSizeQuery);
    EXPECT_TRUE(preference.requestGzipEncoding);
    EXPECT_TRUE(preference.extraHeaders.empty());
    EXPECT_FALSE(preference.noRetryOnSpecificHttpErrors);
    EXPECT_EQ(preference.maxRetryAfterSeconds, 60u);
    EXPECT_FALSE(preference.replaceExtraHeaders);
    EXPECT_TRUE(preference.proxyUserName.empty() && preference.proxyPassword.empty());

    const DownloadInput input;
    EXPECT_TRUE(input.adaptiveThreadControl);
    EXPECT_TRUE(input.writeResumeRecords);
    EXPECT_FALSE(input.bypassAutoProxyDetection);
    EXPECT_TRUE(input.serverFullPath.empty() && input.targetFolder.empty() && input.targetFileName.empty());

    const DownloadErrorInfo error;
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.systemCode, 0);
    EXPECT_TRUE(error.message.empty());
    EXPECT_EQ(error.recoverable, 1u);
    EXPECT_EQ(error.action, 0u);

    const EffectiveDownloadPreference effective;
    EXPECT_EQ(effective.segmentSize, 2097152u);
    EXPECT_EQ(effective.threadCount, 12u);
    EXPECT_TRUE(effective.freshDownload);
    EXPECT_EQ(effective.retryAfterLimitSeconds, 60u);
}

struct SegmentSizeCase {
    uint32_t requested;
    uint32_t expected;
    const wchar_t* logged;  // fragment of the TRACE line, or null for none
};

TEST(PreferenceNormaliserTest, SegmentSizeIsClampedIntoRange) {
    const SegmentSizeCase cases[] = {
        {0, 65536, L"is less than the minimum value"},
        {65535, 65536,
         L"preference segment size (65535) is less than the minimum value and hence setting the "
         L"minimum value (65536) now"},
        {65536, 65536, nullptr},
        {4194304, 4194304, nullptr},
        {4194305, 4194304,
         L"preference segment size (4194305) is more than the maximum value and hence setting the "
         L"maximum value (4194304) now"},
    };
    for (const SegmentSizeCase& row : cases) {
        CapturingLogger logger;
        EffectiveDownloadPreference target;
        DownloadPreference source;
        source.segmentSize = row.requested;
        ASSERT_TRUE(normalisePreference(target, source, &logger));
        EXPECT_EQ(target.segmentSize, row.expected) << row.requested;
        if (row.logged) {
            EXPECT_TRUE(logger.contains(orra::LogLevel::Trace, row.logged)) << logger.dump();
        } else {
            EXPECT_EQ(logger.lines().size(), 0u) << logger.dump();
        }
    }
}

struct ThreadCountCase {
    uint8_t algorithm;
    uint32_t previous;
    uint32_t requested;
    uint32_t expected;
};

TEST(PreferenceNormaliserTest, ThreadCountKeepsItsRangePerAlgorithm) {
    const ThreadCountCase cases[] = {
        {0, 12, 15, 15}, {0, 12, 1, 1},   {0, 12, 16, 12}, {0, 12, 0, 12}, {0, 7, 16, 7},
        {2, 12, 16, 12}, {1, 12, 50, 50}, {1, 12, 51, 40}, {1, 12, 0, 40}, {1, 12, 1, 1},
    };
    for (const ThreadCountCase& row : cases) {
        EffectiveDownloadPreference target;
        target.threadCount = row.previous;
        DownloadPreference source;
        source.algorithm = row.algorithm;
        source.threadCount = row.requested;
        ASSERT_TRUE(normalisePreference(target, source));
        EXPECT_EQ(target.threadCount, row.expected)
            << "algorithm " << int(row.algorithm) << " requested " << row.requested;
        EXPECT_EQ(target.algorithm, row.algorithm);
    }
}

TEST(PreferenceNormaliserTest, AdaptiveAlgorithmIsAnnounced) {
    CapturingLogger logger;
    EffectiveDownloadPreference target;
    DownloadPreference source;
    source.algorithm = 1;
    ASSERT_TRUE(normalisePreference(target, source, &logger));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Info, L"Using New Adaptive Algorithm"));
}

TEST(PreferenceNormaliserTest, TextsAreCopiedOnlyWhenGiven) {
    EffectiveDownloadPreference target;
    target.proxyUserName = L"kept";
    target.proxyPassword = L"kept-secret";
    DownloadPreference source;
    source.proxyPassword = L"new-secret";
    source.reservedText1 = L"one";
    source.startAddress = 5;
    source.bytesToDownload = 6;
    source.singleStreamWithoutSizeQuery = true;
    source.requestGzipEncoding = false;
    source.noRetryOnSpecificHttpErrors = true;
    source.maxRetryAfterSeconds = 0;
    ASSERT_TRUE(normalisePreference(target, source));
    EXPECT_EQ(target.proxyUserName, L"kept");
    EXPECT_EQ(target.proxyPassword, L"new-secret");
    EXPECT_EQ(target.reservedText1, L"one");
    EXPECT_EQ(target.startAddress, 5u);
    EXPECT_EQ(target.bytesToDownload, 6u);
    EXPECT_TRUE(target.singleStreamWithoutSizeQuery);
    EXPECT_FALSE(target.requestGzipEncoding);
    EXPECT_TRUE(target.noRetryOnSpecificHttpErrors);
    EXPECT_EQ(target.maxRetryAfterSeconds, 0u);
}

TEST(PreferenceNormaliserTest, ExtraHeadersRenderInKeyOrderWithoutBlank) {
    EffectiveDownloadPreference target;
    DownloadPreference source;
    source.extraHeaders = {{L"b", L"2"}, {L"a", L"1"}};
    ASSERT_TRUE(normalisePreference(target, source));
    EXPECT_EQ(target.extraHeaderText, L"a:1\r\nb:2\r\n");
}

TEST(PreferenceNormaliserTest, ExtraHeadersMergeOrReplace) {
    EffectiveDownloadPreference target;
    DownloadPreference first;
    first.extraHeaders = {{L"a", L"1"}, {L"b", L"2"}};
    ASSERT_TRUE(normalisePreference(target, first));

    DownloadPreference merge;
    merge.extraHeaders = {{L"b", L"3"}, {L"c", L"4"}};
    ASSERT_TRUE(normalisePreference(target, merge));
    EXPECT_EQ(target.extraHeaderText, L"a:1\r\nb:3\r\nc:4\r\n");

    DownloadPreference none;  // merging nothing leaves the text alone
    ASSERT_TRUE(normalisePreference(target, none));
    EXPECT_EQ(target.extraHeaderText, L"a:1\r\nb:3\r\nc:4\r\n");

    DownloadPreference replace;
    replace.replaceExtraHeaders = true;
    replace.extraHeaders = {{L"z", L"9"}};
    ASSERT_TRUE(normalisePreference(target, replace));
    EXPECT_EQ(target.extraHeaderText, L"z:9\r\n");

    DownloadPreference replaceWithNothing;
    replaceWithNothing.replaceExtraHeaders = true;
    ASSERT_TRUE(normalisePreference(target, replaceWithNothing));
    EXPECT_EQ(target.extraHeaderText, L"");
}

TEST(PreferenceNormaliserTest, HeaderThatCouldInjectIsRefusedAndChangesNothing) {
    const std::pair<std::wstring, std::wstring> hostile[] = {
        {L"X-Test", L"1\r\nAuthorization: Bearer stolen"},
        {L"X-Test", L"line\nfeed"},
        {L"X-Test", std::wstring(L"nul\0byte", 8)},
        {L"X-Evil\r\nHost", L"x"},
        {L"", L"empty name"},
        {L"Name:With", L"colon"},
    };
    for (const auto& [name, value] : hostile) {
        CapturingLogger logger;
        EffectiveDownloadPreference target;
        DownloadPreference good;
        good.segmentSize = 100000;
        good.extraHeaders = {{L"a", L"1"}};
        ASSERT_TRUE(normalisePreference(target, good));

        DownloadPreference source;
        source.segmentSize = 3000000;
        source.extraHeaders = {{name, value}};
        EXPECT_FALSE(normalisePreference(target, source, &logger));
        EXPECT_EQ(target.extraHeaderText, L"a:1\r\n");
        EXPECT_EQ(target.segmentSize, 100000u);
        EXPECT_EQ(logger.count(L"stolen"), 0u) << "a refused value is never logged";
    }
}

struct UrlCase {
    const wchar_t* url;
    bool parses;
    const wchar_t* host;
    uint32_t port;
    bool https;
    const wchar_t* path;
    const wchar_t* fileName;
};

TEST(PreferenceNormaliserTest, UrlSplitsIntoSchemeHostPortPathAndName) {
    const UrlCase cases[] = {
        {L"https://cdn.example.test:8443/a/b/file.zip", true, L"cdn.example.test", 8443, true,
         L"a/b/file.zip", L"file.zip"},
        {L"http://host/file.bin", true, L"host", 80, false, L"file.bin", L"file.bin"},
        {L"https://host/file.bin", true, L"host", 443, true, L"file.bin", L"file.bin"},
        // A scheme compares without regard to case.
        {L"HTTPS://host/file.bin", true, L"host", 443, true, L"file.bin", L"file.bin"},
        {L"Http://host:81/x", true, L"host", 81, false, L"x", L"x"},
        // No scheme: plain HTTP.
        {L"host/dir/", true, L"host", 80, false, L"dir/", L""},
        {L"host", true, L"host", 80, false, L"", L""},
        // The name loses its query and fragment; the request path keeps the query.
        {L"https://h/r/thumb.png?token=abc/def#frag", true, L"h", 443, true,
         L"r/thumb.png?token=abc/def#frag", L"thumb.png"},
        {L"https://h/r/name#x", true, L"h", 443, true, L"r/name#x", L"name"},
        {L"https://h/a/..", true, L"h", 443, true, L"a/..", L""},
        {L"https://h/a/.", true, L"h", 443, true, L"a/.", L""},
        {L"https://h/a/..\\evil", true, L"h", 443, true, L"a/..\\evil", L""},
        {L"http://[::1]:8080/f", true, L"[::1]", 8080, false, L"f", L"f"},
        {L"http://[::1]/f", true, L"[::1]", 80, false, L"f", L"f"},
        {L"http://host:/f", true, L"host", 80, false, L"f", L"f"},
        // Refused: other schemes and ports outside 1..65535.
        {L"ftp://host/file", false, L"", 0, false, L"", L""},
        {L"file:///etc/passwd", false, L"", 0, false, L"", L""},
        {L"http://host:0/f", false, L"", 0, false, L"", L""},
        {L"http://host:65536/f", false, L"", 0, false, L"", L""},
        {L"http://host:80a/f", false, L"", 0, false, L"", L""},
        {L"http://host:-1/f", false, L"", 0, false, L"", L""},
        {L"", false, L"", 0, false, L"", L""},
    };
    for (const UrlCase& row : cases) {
        EffectiveDownloadPreference target;
        DownloadInput input;
        input.serverFullPath = row.url;
        ASSERT_EQ(parseServerUrl(target, input), row.parses) << testing::PrintToString(std::wstring(row.url));
        if (!row.parses) continue;
        EXPECT_EQ(target.hostName, row.host) << testing::PrintToString(std::wstring(row.url));
        EXPECT_EQ(target.port, row.port) << testing::PrintToString(std::wstring(row.url));
        EXPECT_EQ(target.isHttps, row.https) << testing::PrintToString(std::wstring(row.url));
        EXPECT_EQ(target.urlPath, row.path) << testing::PrintToString(std::wstring(row.url));
        EXPECT_EQ(target.targetFileName, row.fileName) << testing::PrintToString(std::wstring(row.url));
        EXPECT_EQ(target.temporaryFileName, std::wstring(row.fileName) + L".dlrsdownload");
    }
}

TEST(PreferenceNormaliserTest, EmptyUrlIsLoggedAsTheEngineSaysIt) {
    CapturingLogger logger;
    EffectiveDownloadPreference target;
    EXPECT_FALSE(parseServerUrl(target, DownloadInput{}, &logger));
    EXPECT_TRUE(
        logger.contains(orra::LogLevel::Error, L"ERROR: serverfullpath is empty in input structure of DLE"));
}

TEST(PreferenceNormaliserTest, InputDerivesNamesFolderAndDefaults) {
    EffectiveDownloadPreference target;
    DownloadInput input;
    input.serverFullPath = L"https://host/a/b/file.zip";
    input.targetFolder = L"/downloads/";
    input.adaptiveThreadControl = false;
    input.writeResumeRecords = false;
    input.bypassAutoProxyDetection = true;
    input.preference.threadCount = 4;
    ASSERT_TRUE(validateInput(target, input));
    EXPECT_EQ(target.serverFullPath, L"https://host/a/b/file.zip");
    // The folder always gets one more separator, as designed.
    EXPECT_EQ(target.targetFolderPath, L"/downloads//");
    EXPECT_EQ(target.targetFileName, L"file.zip");
    EXPECT_EQ(target.temporaryFileName, L"file.zip.dlrsdownload");
    EXPECT_EQ(target.userAgent, L"Skyloft");
    EXPECT_EQ(target.referer, L"Quillon.referer");
    EXPECT_FALSE(target.adaptiveThreadControl);
    EXPECT_FALSE(target.writeResumeRecords);
    EXPECT_TRUE(target.bypassAutoProxyDetection);
    EXPECT_EQ(target.threadCount, 4u);
}

TEST(PreferenceNormaliserTest, InputNameReplacesTheUrlName) {
    EffectiveDownloadPreference target;
    DownloadInput input;
    input.serverFullPath = L"host/dir/";
    input.targetFileName = L"thumb.png";
    input.userAgent = L"Agent/1";
    input.referer = L"ref";
    ASSERT_TRUE(validateInput(target, input));
    EXPECT_EQ(target.targetFolderPath, L"");
    EXPECT_EQ(target.targetFileName, L"thumb.png");
    EXPECT_EQ(target.temporaryFileName, L"thumb.png.dlrsdownload");
    EXPECT_EQ(target.userAgent, L"Agent/1");
    EXPECT_EQ(target.referer, L"ref");
}

TEST(PreferenceNormaliserTest, InputWithoutAnyFileNameFails) {
    CapturingLogger logger;
    EffectiveDownloadPreference target;
    DownloadInput input;
    input.serverFullPath = L"host/dir/";
    EXPECT_FALSE(validateInput(target, input, &logger));
    EXPECT_TRUE(
        logger.contains(orra::LogLevel::Trace,
                        L"target file name is not specified and no file name is detected in the url passed "
                        L"to Vesper - host/dir/"));
}

TEST(PreferenceNormaliserTest, InputWithHeaderBreakingAgentFails) {
    for (const wchar_t* agent : {L"A\r\nX: y", L"A\nB"}) {
        EffectiveDownloadPreference target;
        DownloadInput input;
        input.serverFullPath = L"http://host/f";
        input.userAgent = agent;
        EXPECT_FALSE(validateInput(target, input));
        input.userAgent.clear();
        input.referer = agent;
        EXPECT_FALSE(validateInput(target, input));
    }
}

TEST(PreferenceNormaliserTest, TimeOfDayMatchesTheSystemClock) {
    TimeOfDay time;
    TimeZoneOffset zone;
    const auto before = std::chrono::system_clock::now();
    EXPECT_EQ(getTimeOfDay(&time, &zone), 0);
    const auto after = std::chrono::system_clock::now();
    const auto stamp = std::chrono::system_clock::time_point(std::chrono::seconds(time.seconds) +
                                                             std::chrono::microseconds(time.microseconds));
    EXPECT_LE(std::chrono::floor<std::chrono::microseconds>(before), stamp);
    EXPECT_LE(stamp, after);
    EXPECT_GE(time.microseconds, 0);
    EXPECT_LT(time.microseconds, 1000000);
    EXPECT_EQ(getTimeOfDay(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace download
