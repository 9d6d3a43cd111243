#include "log/LogTargetDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "LogTestSupport.h"
#include "log/Logger.h"
#include "log/LoggerRegistry.h"
#include "platform/InterProcessMutex.h"
#include "platform/ThreadId.h"

namespace {

using log_testing::levelOf;
using log_testing::logLines;
using log_testing::messageOf;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

constexpr uint64_t kFixedTime = 1767604023123;  // 2026-01-05 09:07:03.123 UTC
const orra::LogColumns kNoColumns{};

class LogTargetDefaultTest : public log_testing::LogFolderFixture {
  protected:
    std::string logPath() const { return file("DLM.log"); }
    std::wstring threadId() const { return std::to_wstring(platform::currentThreadId()); }

    // A registered "Vesper" target writing DLM.log in the test's folder.
    void registerTarget() {
        target_ = std::make_unique<orra::LogTargetDefault>("Vesper");
        ASSERT_TRUE(target_->setFileAndFolder(L"DLM.log", folder()));
        target_->setLogLevel(orra::LogLevel::Info);
        ASSERT_TRUE(orra::getLoggerRegistry().registerTarget(target_.get()));
        registered_ = true;
    }
    void TearDown() override {
        if (registered_) orra::getLoggerRegistry().unregisterTarget(target_.get());
    }

    std::unique_ptr<orra::LogTargetDefault> target_;
    bool registered_ = false;
};

TEST_F(LogTargetDefaultTest, FileHoldsTheExactBytesOfEachLine) {
    registerTarget();
    target_->logWide(orra::LogLevel::Info, kNoColumns, {}, {}, L"hello %s", nullptr, kFixedTime,
                     orra::MutexUse::Acquire);
    const std::wstring world = L"world";
    const auto store = fmt::make_wprintf_args(world, 7);
    const fmt::wprintf_args arguments(store);
    const orra::LogColumns columns{L"one", L"", L"three", L"Named"};
    target_->logWide(orra::LogLevel::Error, columns, L"context", L"more", L"hello %s %d", &arguments,
                     kFixedTime + 1, orra::MutexUse::Acquire);

    const std::wstring expected =
        L"01/05/26 09:07:03:123 | [INFO] |  |  |  |  |  |  | " + threadId() + L" | hello %s\r\n" +
        L"01/05/26 09:07:03:124 | [ERROR] | one |  | three | Named | context | more | " + threadId() +
        L" | hello world 7\r\n";
    EXPECT_EQ(readFileBytes(logPath()), "\xFF\xFE" + StringUtils::toUTF16LE(expected));
}

TEST_F(LogTargetDefaultTest, LoggerFrontEndsFillLevelColumnsAndContexts) {
    registerTarget();
    orra::Logger logger("Vesper");
    logger.trace(L"dropped %d", 1);
    logger.debug(L"dropped %d", 2);
    logger.info(L"info %s %d", L"text", 3);
    logger.warn(L"", L"warn with an empty context");
    logger.error(L"ctx", L"error %s", std::wstring(L"string argument"));
    logger.fatal(L"ctx", L"fatal");
    logger.log(static_cast<orra::LogLevel>(45), L"c1", L"c2", L"level 45");
    logger.infoNamed(L"Name", L"named");
    logger.errorNamed(L"Name", L"ctx", L"named error");
    logger.info("narrow %s %d", "\xC3\xA9t\xC3\xA9", 4);
    logger.warnNamed("NarrowName", "narrow ctx", "narrow named");
    logger.logNarrow(orra::LogLevel::Info, "n1", "n2", "narrow log");
    logger.info(L"100%% sure, %s", L"50% kept");

    const std::wstring tid = threadId();
    const std::vector<std::wstring> expected = {
        L"[INFO] |  |  |  |  |  |  | " + tid + L" | info text 3",
        L"[WARN] |  |  |  |  |  |  | " + tid + L" | warn with an empty context",
        L"[ERROR] |  |  |  |  | ctx |  | " + tid + L" | error string argument",
        L"[FATAL] |  |  |  |  | ctx |  | " + tid + L" | fatal",
        L"[ALL] |  |  |  |  | c1 | c2 | " + tid + L" | level 45",
        L"[INFO] |  |  |  | Name |  |  | " + tid + L" | named",
        L"[ERROR] |  |  |  | Name | ctx |  | " + tid + L" | named error",
        L"[INFO] |  |  |  |  |  |  | " + tid + L" | narrow \u00e9t\u00e9 4",
        L"[WARN] |  |  |  | NarrowName | narrow ctx |  | " + tid + L" | narrow named",
        L"[INFO] |  |  |  |  | n1 | n2 | " + tid + L" | narrow log",
        L"[INFO] |  |  |  |  |  |  | " + tid + L" | 100% sure, 50% kept",
    };
    const auto lines = logLines(readFileBytes(logPath()));
    ASSERT_EQ(lines.size(), expected.size());
    const std::wregex time(LR"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d:\d{3} \| )");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::wsmatch match;
        ASSERT_TRUE(std::regex_search(lines[i], match, time) && match.position(0) == 0) << lines[i];
        EXPECT_EQ(lines[i].substr(match.length(0)), expected[i]);
    }
}

TEST_F(LogTargetDefaultTest, TokensAreSkippedAndCredentialsMaskedInTheFile) {
    registerTarget();
    orra::Logger logger("Vesper");
    logger.info(L"Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln");
    logger.info(L"just eyJ once");
    logger.error(L"",
                 L"<Proxy><ProxyUserName>bob</ProxyUserName><PASSWORD>s3cret</PASSWORD>"
                 L"<password></password><password>again</password></Proxy>");
    const auto lines = logLines(readFileBytes(logPath()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(levelOf(lines[0]), L"WARN");
    EXPECT_EQ(messageOf(lines[0]), L"Found access/device token. Log skipped.");
    EXPECT_EQ(messageOf(lines[1]), L"just eyJ once");
    EXPECT_EQ(levelOf(lines[2]), L"ERROR");
    EXPECT_EQ(messageOf(lines[2]),
              L"<Proxy><ProxyUserName>****</ProxyUserName><PASSWORD>****</PASSWORD>"
              L"<password></password><password>****</password></Proxy>");
}

TEST_F(LogTargetDefaultTest, LongMessagesAreCutTo4095Characters) {
    registerTarget();
    orra::Logger logger("Vesper");
    logger.info(L"%s", std::wstring(5000, L'x'));
    logger.info("%s", std::string(4094, 'n') + "\xC3\xA9" + "tail");
    const auto lines = logLines(readFileBytes(logPath()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(messageOf(lines[0]), std::wstring(4095, L'x'));
    EXPECT_EQ(messageOf(lines[1]), std::wstring(4094, L'n')) << "a narrow cut never splits a character";
}

TEST_F(LogTargetDefaultTest, LoneStringFormatWritesStringArgumentsAsTheyStand) {
    registerTarget();
    auto logWide = [this](const fmt::wprintf_args& arguments) {
        target_->logWide(orra::LogLevel::Info, kNoColumns, {}, {}, L"%s", &arguments, kFixedTime,
                         orra::MutexUse::Acquire);
    };
    auto logNarrow = [this](const fmt::printf_args& arguments) {
        target_->logNarrow(orra::LogLevel::Info, kNoColumns, {}, {}, "%s", &arguments, kFixedTime,
                           orra::MutexUse::Acquire);
    };
    const std::wstring wide = L"wide 100% text";
    logWide(fmt::wprintf_args(fmt::make_wprintf_args(wide)));
    logWide(fmt::wprintf_args(fmt::make_wprintf_args(42)));
    logWide(fmt::wprintf_args(fmt::make_wprintf_args(L"pointer %d")));
    logNarrow(fmt::printf_args(fmt::make_printf_args(std::string("narrow \xC3\xA9"))));
    logNarrow(fmt::printf_args(fmt::make_printf_args(-5)));

    const auto lines = logLines(readFileBytes(logPath()));
    ASSERT_EQ(lines.size(), 5u);
    // A number is no string for "%s": the expansion fails and the format text is written.
    const wchar_t* expected[] = {L"wide 100% text", L"%s", L"pointer %d", L"narrow \u00E9", L"%s"};
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(messageOf(lines[i]), expected[i]) << i;
}

TEST_F(LogTargetDefaultTest, GivenHeaderIsWrittenAsItIsOrMergedIntoTheDefault) {
    registerTarget();
    orra::LogHeader own;
    own.firstLine = L"=== own ===";
    own.entries[L"Key: "] = L"value";
    target_->writeHeader(orra::LogLevel::Warn, kNoColumns, &own, orra::MutexUse::Acquire);
    orra::LogHeader merged;
    merged.merge = true;
    merged.firstLine = L"--- merged ---";
    merged.entries = {{L"OS Name: ", L"Replaced"}, {L"Added: ", L"yes"}};
    target_->writeHeader(orra::LogLevel::Info, kNoColumns, &merged, orra::MutexUse::Acquire);

    std::vector<std::wstring> messages;
    const auto lines = logLines(readFileBytes(logPath()));
    for (const auto& line : lines) messages.push_back(messageOf(line));
    ASSERT_GE(messages.size(), 5u);
    EXPECT_EQ(levelOf(lines[0]), L"WARN");
    EXPECT_EQ(messages[0], L"=== own ===");
    EXPECT_EQ(messages[1], L"Key: value");
    EXPECT_EQ(messages[2], L"--- merged ---") << "an own header without a last line has none";
    EXPECT_EQ(messages[3], L"Added: yes");
    EXPECT_NE(std::find(messages.begin(), messages.end(), L"OS Name: Replaced"), messages.end());
    EXPECT_EQ(messages.back(), std::wstring(78, L'*')) << "the default's last line stays";
}

TEST_F(LogTargetDefaultTest, MarkerFilesInTheScratchFolderLowerTheLevel) {
    // The first marker found in the order DLM.trace, DLM.debug, kvt.trace, kvt.debug decides alone.
    const struct {
        std::vector<std::string> markers;
        orra::LogLevel given;
        orra::LogLevel level;
    } cases[] = {
        {{}, orra::LogLevel::Info, orra::LogLevel::Info},
        {{"DLM.trace"}, orra::LogLevel::Info, orra::LogLevel::Trace},
        {{"DLM.debug"}, orra::LogLevel::Info, orra::LogLevel::Debug},
        {{"DLM.debug"}, orra::LogLevel::Trace, orra::LogLevel::Trace},
        {{"kvt.trace"}, orra::LogLevel::Error, orra::LogLevel::Trace},
        {{"kvt.debug"}, orra::LogLevel::Info, orra::LogLevel::Debug},
        {{"kvt.debug"}, orra::LogLevel::Trace, orra::LogLevel::Trace},
        {{"Other.trace"}, orra::LogLevel::Info, orra::LogLevel::Info},
        {{"DLM.debug", "kvt.trace"}, orra::LogLevel::Info, orra::LogLevel::Debug},
        {{"DLM.trace", "kvt.debug"}, orra::LogLevel::Info, orra::LogLevel::Trace},
        {{"kvt.debug", "kvt.trace"}, orra::LogLevel::Info, orra::LogLevel::Trace},
    };
    for (const auto& c : cases) {
        std::string names;
        for (const std::string& marker : c.markers) {
            writeFileBytes(file(marker), "");
            names += marker + " ";
        }
        orra::LogTargetDefault target("Vesper");
        ASSERT_TRUE(target.setFileAndFolder(L"DLM.log", folder()));
        target.setLogLevel(c.given);
        EXPECT_EQ(target.level(), c.level) << (names.empty() ? "no marker" : names);
        for (const std::string& marker : c.markers) std::remove(file(marker).c_str());
    }
}

TEST_F(LogTargetDefaultTest, LevelDecidesWhichLinesAreWritten) {
    writeFileBytes(file("DLM.debug"), "");
    registerTarget();
    orra::Logger logger("Vesper");
    EXPECT_FALSE(logger.accepts(orra::LogLevel::Trace));
    EXPECT_TRUE(logger.accepts(orra::LogLevel::Debug));
    logger.trace(L"trace");
    logger.debug(L"debug");
    const auto lines = logLines(readFileBytes(logPath()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(messageOf(lines[0]), L"debug");
}

TEST_F(LogTargetDefaultTest, ForeignFilesAreMovedAsideAndANewLogStarted) {
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"a UTF-8 log", "old UTF-8 text\r\n"},
        {"an empty file", ""},
        {"a big-endian UTF-16 file", std::string("\xFE\xFF\0a", 4)},
    };
    for (const auto& c : cases) {
        writeFileBytes(logPath(), c.content);
        orra::LogTargetDefault target("Vesper");
        ASSERT_TRUE(target.setFileAndFolder(L"DLM.log", folder())) << c.what;
        const std::wstring moved = target.movedAsidePath();
        EXPECT_TRUE(std::regex_match(
            moved, std::wregex(folder() + LR"(/DLM foreign \d{4}-\d{1,2}-\d{1,2} \d\d-\d\d-\d\d( \(\d+\))?\.log)")))
            << c.what << ": " << StringUtils::toUTF8(moved);
        EXPECT_EQ(readFileBytes(StringUtils::toUTF8(moved)), c.content) << c.what;
        EXPECT_EQ(readFileBytes(logPath()), "\xFF\xFE") << c.what;
        std::remove(StringUtils::toUTF8(moved).c_str());
        std::remove(logPath().c_str());
    }
}

TEST_F(LogTargetDefaultTest, LockHeldElsewherePastTheWaitDropsThatLineOnly) {
    registerTarget();
    orra::Logger logger("Vesper");
    logger.info(L"written");
    {
        platform::InterProcessMutex otherWriter;
        ASSERT_TRUE(otherWriter.open(logPath() + ".lock"));
        ASSERT_TRUE(otherWriter.lock(std::chrono::milliseconds(100)));
        logger.info(L"dropped while the other writer holds the log");
        otherWriter.unlock();
    }
    logger.info(L"written once the other writer let go");
    logger.info(L"and after");
    const auto lines = logLines(readFileBytes(logPath()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(messageOf(lines[0]), L"written");
    EXPECT_EQ(messageOf(lines[1]), L"written once the other writer let go");
    EXPECT_EQ(messageOf(lines[2]), L"and after");
}

TEST_F(LogTargetDefaultTest, OwnLogIsAppendedTo) {
    writeFileBytes(logPath(), "\xFF\xFE" + StringUtils::toUTF16LE(L"earlier line\r\n"));
    registerTarget();
    EXPECT_TRUE(target_->movedAsidePath().empty());
    orra::Logger("Vesper").info(L"later line");
    const auto lines = logLines(readFileBytes(logPath()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"earlier line");
    EXPECT_EQ(messageOf(lines[1]), L"later line");
}

TEST_F(LogTargetDefaultTest, PlantedLinkAtTheLogNameIsMovedAsideNotFollowed) {
    testing_support::ScratchFolder elsewhere;
    writeFileBytes(elsewhere.file("victim"), "untouched");
    ASSERT_EQ(symlink(elsewhere.file("victim").c_str(), logPath().c_str()), 0);
    registerTarget();
    orra::Logger("Vesper").info(L"line");
    EXPECT_EQ(readFileBytes(elsewhere.file("victim")), "untouched");
    EXPECT_EQ(logLines(readFileBytes(logPath())).size(), 1u);
}

TEST_F(LogTargetDefaultTest, FileNameHoldingAFolderIsRefused) {
    orra::LogTargetDefault target("Vesper");
    EXPECT_FALSE(target.setFileAndFolder(L"sub/DLM.log", folder()));
    EXPECT_FALSE(target.init());
    EXPECT_FALSE(orra::getLoggerRegistry().registerTarget(&target));
}

TEST_F(LogTargetDefaultTest, EmptyFolderMeansTheProductFolderInTemp) {
    orra::LogTargetDefault target("Vesper");
    ASSERT_TRUE(target.setFileAndFolder(L"DLM.log", L""));
    EXPECT_EQ(target.logFilePath(), folder() + L"/Skyloft/QSL/DLM.log");
    EXPECT_EQ(readFileBytes(file("Skyloft/QSL/DLM.log")), "\xFF\xFE");
}

TEST_F(LogTargetDefaultTest, UnconfiguredTargetLogsIntoTheScratchFolder) {
    orra::LogTargetDefault target("Plain");
    ASSERT_TRUE(orra::getLoggerRegistry().registerTarget(&target));
    orra::Logger("Plain").info(L"line");
    EXPECT_EQ(target.logFilePath(), folder() + L"/Orra.log");
    EXPECT_EQ(logLines(readFileBytes(file("Orra.log"))).size(), 1u);
    EXPECT_TRUE(orra::getLoggerRegistry().unregisterTarget(&target));
}

TEST_F(LogTargetDefaultTest, Utf8ModeWritesUtf8Lines) {
    writeFileBytes(logPath(), "kept as it is\r\n");
    orra::LogTargetDefault target("Narrow");
    target.setUTF16Mode(false);
    ASSERT_TRUE(target.setFileAndFolder(L"DLM.log", folder()));
    ASSERT_TRUE(orra::getLoggerRegistry().registerTarget(&target));
    orra::Logger("Narrow").info(L"\u00e9t\u00e9");
    EXPECT_TRUE(orra::getLoggerRegistry().unregisterTarget(&target));
    const std::string bytes = readFileBytes(logPath());
    EXPECT_TRUE(bytes.starts_with("kept as it is\r\n"));
    EXPECT_TRUE(bytes.ends_with(" | \xC3\xA9t\xC3\xA9\r\n"));

    std::remove(logPath().c_str());
    orra::LogTargetDefault fresh("Narrow");
    fresh.setUTF16Mode(false);
    ASSERT_TRUE(fresh.setFileAndFolder(L"DLM.log", folder()));
    EXPECT_EQ(readFileBytes(logPath()), "\xEF\xBB\xBF");
}

}  // namespace
