#include <gtest/gtest.h>

#include <regex>

#include "LogTestSupport.h"
#include "log/LogBackupNames.h"
#include "log/LogFileRotation.h"
#include "log/LogTargetDefault.h"
#include "log/Logger.h"
#include "log/LoggerRegistry.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"

namespace {

using log_testing::levelOf;
using log_testing::logLines;
using log_testing::messageOf;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

constexpr uint64_t kMebibyte = 1024 * 1024;

// The log lives in a folder of its own below the temporary folder, as the engine's does, so that the
// level markers of the temporary folder and the keep-logs marker of the log's folder stay apart.
class LogRotationTest : public log_testing::LogFolderFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::createDirectories(temp_.file("logs"))); }

    std::wstring logFolder() const { return folder() + L"/logs"; }
    std::string logFile(const std::string& name) const { return file("logs/" + name); }
    std::string logPath() const { return logFile("DLM.log"); }

    // A log of ours of exactly `size` bytes: the mark, a line, and padding.
    std::string writeLogOfSize(uint64_t size) {
        std::string bytes = "\xFF\xFE" + StringUtils::toUTF16LE(L"old line\r\n");
        bytes.resize(size, 'p');
        writeFileBytes(logPath(), bytes);
        return bytes;
    }

    std::vector<std::string> backups() const {
        std::vector<platform::DirectoryEntry> entries;
        EXPECT_TRUE(platform::listDirectory(temp_.file("logs"), entries));
        std::vector<std::string> names;
        for (const auto& entry : entries) {
            if (entry.name.starts_with("DLM ")) names.push_back(entry.name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Registers a DLM.log target at `level`, which runs the first maintenance.
    void registerTarget(orra::LogLevel level) {
        target_ = std::make_unique<orra::LogTargetDefault>("Vesper");
        ASSERT_TRUE(target_->setFileAndFolder(L"DLM.log", logFolder()));
        target_->setLogLevel(level);
        ASSERT_TRUE(orra::getLoggerRegistry().registerTarget(target_.get()));
    }
    void TearDown() override {
        if (target_) orra::getLoggerRegistry().unregisterTarget(target_.get());
    }

    std::unique_ptr<orra::LogTargetDefault> target_;
};

TEST_F(LogRotationTest, LogBelowItsLevelsSizeIsLeftAlone) {
    writeLogOfSize(9 * kMebibyte);
    registerTarget(orra::LogLevel::Info);
    EXPECT_TRUE(backups().empty());
}

TEST_F(LogRotationTest, RotationCopiesEmptiesAndPutsTheHeaderBeforeTheNextLine) {
    const std::string old = writeLogOfSize(10 * kMebibyte);
    registerTarget(orra::LogLevel::Info);
    const auto names = backups();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(DLM \d{4}-\d{1,2}-\d{1,2} \d\d-\d\d-\d\d\.log)")))
        << names[0];
    EXPECT_EQ(readFileBytes(logFile(names[0])), old) << "the backup holds the whole log";
    EXPECT_EQ(readFileBytes(logPath()), "\xFF\xFE") << "the emptied log keeps its byte-order mark";

    orra::Logger("Vesper").warn(L"", L"first line after the rotation");
    const auto lines = logLines(readFileBytes(logPath()));
    std::vector<std::wstring> messages;
    for (const auto& line : lines) messages.push_back(messageOf(line));
    ASSERT_GE(lines.size(), 3u);
    const std::wstring stars(78, L'*');
    EXPECT_EQ(messages.front(), stars);
    EXPECT_EQ(messages[messages.size() - 2], stars);
    EXPECT_EQ(messages.back(), L"first line after the rotation");
    EXPECT_EQ(levelOf(lines.back()), L"WARN");
    std::vector<std::wstring> keys;
    for (size_t i = 1; i + 2 < lines.size(); ++i) {
        EXPECT_EQ(levelOf(lines[i]), L"INFO");
        keys.push_back(messages[i].substr(0, messages[i].find(L": ") + 2));
    }
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Bit: ", L"OS Build Version: ", L"OS Locale: ", L"OS Name: ",
                                               L"OS Version: "}))
        << "in key order, and no product version without the product's executable";

    orra::Logger("Vesper").info(L"second line");
    EXPECT_EQ(logLines(readFileBytes(logPath())).size(), lines.size() + 1) << "the header comes once";
}

TEST_F(LogRotationTest, RotationWaitsForItsIntervalWhileLogging) {
    writeLogOfSize(1024);
    registerTarget(orra::LogLevel::Info);
    writeLogOfSize(10 * kMebibyte + 10);
    orra::Logger logger("Vesper");
    logger.info(L"no maintenance within 900 seconds of the last");
    EXPECT_TRUE(backups().empty());
    const uint64_t later = (static_cast<uint64_t>(time(nullptr)) + 900) * 1000;
    target_->logWide(orra::LogLevel::Info, {}, {}, {}, L"a line 900 s later", nullptr, later,
                     orra::MutexUse::Acquire);
    EXPECT_TRUE(backups().empty()) << "the check runs before the line that moves the time on";
    logger.info(L"the next line rotates");
    EXPECT_EQ(backups().size(), 1u);
    const auto lines = logLines(readFileBytes(logPath()));
    EXPECT_EQ(messageOf(lines.back()), L"the next line rotates");
}

TEST_F(LogRotationTest, LevelsChooseTheirThreshold) {
    writeLogOfSize(15 * kMebibyte);
    registerTarget(orra::LogLevel::Debug);
    EXPECT_TRUE(backups().empty()) << "a DEBUG log rotates at 20 MiB";
    orra::getLoggerRegistry().unregisterTarget(target_.get());
    registerTarget(orra::LogLevel::Warn);
    EXPECT_EQ(backups().size(), 1u) << "a WARN log at 10 MiB";
}

TEST_F(LogRotationTest, TakenNamesGetACounterAndAreNeverOverwritten) {
    const std::tm when = platform::localCalendarTime(1767604023);
    writeFileBytes(logPath(), "first");
    std::wstring first, second;
    ASSERT_TRUE(orra::copyToNewBackup(StringUtils::fromUTF8(logPath()), when, first));
    writeFileBytes(logPath(), "second");
    ASSERT_TRUE(orra::copyToNewBackup(StringUtils::fromUTF8(logPath()), when, second));
    EXPECT_EQ(first, logFolder() + L"/DLM 2026-1-5 09-07-03.log");
    EXPECT_EQ(second, logFolder() + L"/DLM 2026-1-5 09-07-03 (2).log");
    EXPECT_EQ(readFileBytes(StringUtils::toUTF8(first)), "first");
    EXPECT_EQ(readFileBytes(StringUtils::toUTF8(second)), "second");

    std::wstring moved;
    ASSERT_TRUE(orra::moveAside(StringUtils::fromUTF8(logPath()), when, moved));
    EXPECT_EQ(moved, logFolder() + L"/DLM foreign 2026-1-5 09-07-03.log");
    EXPECT_EQ(readFileBytes(StringUtils::toUTF8(moved)), "second");
    EXPECT_EQ(readFileBytes(StringUtils::toUTF8(first)), "first");
}

TEST_F(LogRotationTest, AForeignFileMovedAsideSurvivesThePurge) {
    std::tm at = platform::localCalendarTime(time(nullptr));
    at.tm_hour = 0;
    writeFileBytes(logPath(), "not ours");
    std::wstring moved;
    ASSERT_TRUE(orra::moveAside(StringUtils::fromUTF8(logPath()), at, moved));
    // Newer backups than the moved file, more than are kept.
    for (int hour = 1; hour <= 4; ++hour) {
        at.tm_hour = hour;
        writeFileBytes(StringUtils::toUTF8(orra::datedFileName(logFolder() + L"/DLM", L".log", at, 1)), "old");
    }
    orra::purgeBackups(logFolder(), L"DLM.log", at);
    EXPECT_EQ(readFileBytes(StringUtils::toUTF8(moved)), "not ours");
}

TEST_F(LogRotationTest, KeepLogsMarkerMustHoldExactlyItsWord) {
    const struct {
        const char* marker;
        size_t backupsLeft;
    } cases[] = {{nullptr, 3}, {"keeplogs\n", 3}, {"keeplog", 3}, {"keeplogs", 6}};
    for (const auto& c : cases) {
        const std::tm now = platform::localCalendarTime(time(nullptr));
        for (int hour = 0; hour < 5; ++hour) {
            std::tm at = now;
            at.tm_hour = hour;
            writeFileBytes(StringUtils::toUTF8(orra::datedFileName(logFolder() + L"/DLM", L".log", at, 1)),
                           "old");
        }
        if (c.marker) writeFileBytes(logFile("kvt.trace"), c.marker);
        writeLogOfSize(10 * kMebibyte);
        registerTarget(orra::LogLevel::Info);
        EXPECT_EQ(backups().size(), c.backupsLeft) << (c.marker ? c.marker : "no marker");
        orra::getLoggerRegistry().unregisterTarget(target_.get());
        target_.reset();
        for (const auto& name : backups()) std::remove(logFile(name).c_str());
        std::remove(logFile("kvt.trace").c_str());
    }
}

}  // namespace
