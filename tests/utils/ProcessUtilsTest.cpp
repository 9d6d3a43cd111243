#include "utils/ProcessUtils.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

using testing_support::LogCapture;

TEST(ProcessUtilsTest, BrowserAddressGetsTheTrackingQueryBeforeAnyFragment) {
    struct Case {
        std::wstring address;
        std::wstring expected;  // empty: refused
    };
    const Case cases[] = {
        {L"https://a.example/page", L"https://a.example/page?mv=product&mv2=qslc"},
        {L"https://a.example/page?x=1", L"https://a.example/page?x=1&mv=product&mv2=qslc"},
        {L"https://a.example/page?", L"https://a.example/page?mv=product&mv2=qslc"},
        {L"https://a.example/page?x=1&", L"https://a.example/page?x=1&&mv=product&mv2=qslc"},
        {L"http://a.example/p#part", L"http://a.example/p?mv=product&mv2=qslc#part"},
        {L"HTTPS://a.example/p?x#y?z", L"HTTPS://a.example/p?x&mv=product&mv2=qslc#y?z"},
        {L"", L""},
        {L"file:///etc/passwd", L""},
        {L"javascript:alert(1)", L""},
        {L"-https://a.example/", L""},
        {L"https://", L""},
        {L"https:///path", L""},
        {L"https://a.example/\nsecond line", L""},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(ProcessUtils::browserAddressFor(testCase.address), testCase.expected) << testCase.address;
    }
}

class BrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        record = folder.file("record.txt");
        const std::filesystem::path script = folder.file("browser.sh");
        std::ofstream(script) << "#!/bin/sh\n"
                                 "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                                 " > \"$RECORD_FILE.part\" && mv \"$RECORD_FILE.part\" \"$RECORD_FILE\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("BROWSER", script.c_str(), 1);
        setenv("RECORD_FILE", record.c_str(), 1);
    }

    // The recorded argument count and arguments, once the recorder has run.
    std::string waitForRecord() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream file(record);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    testing_support::ScratchFolder folder;
    std::filesystem::path record;
};

TEST_F(BrowserTest, TheBrowserReceivesTheAddressAsOneArgument) {
    EXPECT_TRUE(openURLInDefaultBrowser(L"https://lobby.example/invite?id=7#top"));
    EXPECT_EQ(waitForRecord(), "1\nhttps://lobby.example/invite?id=7&mv=product&mv2=qslc#top\n");
}

TEST_F(BrowserTest, AHostileAddressCannotRunACommand) {
    const std::filesystem::path marker = folder.file("pwned");
    const std::wstring address = L"https://lobby.example/$(touch " + marker.wstring() + L")?a=`touch " +
                                 marker.wstring() + L"`;touch " + marker.wstring() + L" 'x' \"y\"";
    EXPECT_TRUE(openURLInDefaultBrowser(address));
    const std::string recorded = waitForRecord();
    EXPECT_TRUE(recorded.starts_with("1\nhttps://lobby.example/$(touch ")) << recorded;
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(BrowserTest, OtherSchemesNeverReachTheBrowser) {
    EXPECT_FALSE(openURLInDefaultBrowser(L"file:///etc/passwd"));
    EXPECT_FALSE(openURLInDefaultBrowser(L"--help"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(ProcessUtilsTest, SystemAccountIsTheAccountOfUserZero) {
    LogCapture capture;
    EXPECT_EQ(IsSystemProcess(), geteuid() == 0);
    const auto lines = capture.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, 10u);
    EXPECT_EQ(lines.back().component, L"ProcessUtils");
    EXPECT_TRUE(lines.back().text.starts_with(
        L"IsSystemProcess: user name from SYSTEM sid = root, current user name = "));
}

TEST(ProcessUtilsTest, ImpersonationIsNotAvailableAndTheThreadKeepsItsIdentity) {
    LogCapture capture;
    EXPECT_FALSE(changeThreadContextToExplorerContext());
    const bool ignored = capture.contains(L"Ignoring call, current process is not a SYSTEM/ADMIN process");
    EXPECT_EQ(ignored, geteuid() != 0);
    EXPECT_EQ(capture.contains(L"In ProcessUtils::GetActiveUserSessionID. activeUserSessionID 0"),
              geteuid() == 0);
    EXPECT_FALSE(capture.contains(L"Success in changingContext"));

    EXPECT_TRUE(revertThreadContextToProcessContext());
    EXPECT_TRUE(capture.contains(L"In revertThreadContextToProcessContext. Success in RevertToSelf."));
    EXPECT_EQ(ProcessUtils::GetActiveUserSessionID(), 0u);
}

}  // namespace
