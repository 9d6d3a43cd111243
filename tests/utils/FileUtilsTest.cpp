#include "utils/FileUtils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <utility>

#include "support/FileBytes.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"
#include "utils/AbstractLogger.h"
#include "utils/StringUtils.h"

namespace {

using testing_support::LogCapture;
using testing_support::readFileBytes;
using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

std::wstring wide(const std::string& text) {
    return StringUtils::fromUTF8(text);
}
bool exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// The level of the first captured line that holds `fragment`.
std::optional<uint32_t> levelOf(const LogCapture& log, std::wstring_view fragment) {
    for (const auto& line : log.lines()) {
        if (line.text.find(fragment) != std::wstring::npos) return line.level;
    }
    return std::nullopt;
}

// A file that nobody, not even the superuser, may rename or delete while the object lives: the way to
// make the file system refuse when the tests run as root. Not every file system or user may set it.
class ImmutableFile {
  public:
    explicit ImmutableFile(std::string path) : path_(std::move(path)) { usable_ = setImmutable(true); }
    ~ImmutableFile() {
        if (usable_) (void)setImmutable(false);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    [[nodiscard]] bool usable() const { return usable_; }

  private:
    bool setImmutable(bool on) const {
        const int descriptor = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return false;
        int flags = 0;
        bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        close(descriptor);
        return done;
    }

    const std::string path_;
    bool usable_ = false;
};

TEST(FileUtilsTest, TreeDeleteRemovesALinkButNotTheFolderItPointsTo) {
    ScratchFolder tree;
    ScratchFolder outside;
    writeFileBytes(outside.file("precious.txt"), "keep me");
    ASSERT_EQ(mkdir(tree.file("sub").c_str(), 0700), 0);
    writeFileBytes(tree.file("sub/file.txt"), "x");
    ASSERT_EQ(symlink(outside.path().c_str(), tree.file("sub/link-to-outside").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("precious.txt").c_str(), tree.file("link-to-file").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent/target", tree.file("dangling").c_str()), 0);

    LogCapture log;
    EXPECT_TRUE(FileUtils::deleteDirectoryTree(testing_support::widePath(tree.path())));
    EXPECT_FALSE(exists(tree.path()));
    EXPECT_EQ(readFileBytes(outside.file("precious.txt")), "keep me");
    EXPECT_EQ(levelOf(log, L"Successfully deleted directory from path: " +
                               testing_support::widePath(tree.path()) + L". Recursive: 1"),
              30u);
}

TEST(FileUtilsTest, DeletingALinkToAFolderAsTheTreeLeavesBoth) {
    ScratchFolder base;
    ScratchFolder outside;
    writeFileBytes(outside.file("precious.txt"), "keep me");
    ASSERT_EQ(symlink(outside.path().c_str(), base.file("link").c_str()), 0);
    LogCapture log;
    std::vector<std::wstring> failed;
    EXPECT_FALSE(FileUtils::deleteDirectory(wide(base.file("link")), failed, Recursion::WholeTree,
                                            ReadOnlyHandling::Clear));
    EXPECT_TRUE(log.contains(L"Directory to delete not present at location"));
    EXPECT_EQ(readFileBytes(outside.file("precious.txt")), "keep me");
}

TEST(FileUtilsTest, ReadOnlyFoldersAndFilesInATreeAreDeleted) {
    ScratchFolder base;
    const std::string tree = base.file("tree");
    ASSERT_EQ(mkdir(tree.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((tree + "/locked").c_str(), 0700), 0);
    writeFileBytes(tree + "/locked/read-only.txt", "x");
    ASSERT_EQ(chmod((tree + "/locked/read-only.txt").c_str(), 0400), 0);
    ASSERT_EQ(chmod((tree + "/locked").c_str(), 0500), 0);
    EXPECT_TRUE(FileUtils::deleteDirectoryTree(wide(tree)));
    EXPECT_FALSE(exists(tree));
}

// Runs `action` once, at the first line that mentions `fragment`: a moment inside a delete.
class HookLogger : public orra::AbstractLogger {
  public:
    HookLogger(std::wstring fragment, std::function<void()> action)
        : fragment_(std::move(fragment)), action_(std::move(action)) {}
    void write(orra::LogLevel, std::wstring_view, std::wstring_view, std::wstring_view,
               std::wstring_view message) override {
        if (action_ && message.find(fragment_) != std::wstring_view::npos) std::exchange(action_, nullptr)();
    }

  private:
    std::wstring fragment_;
    std::function<void()> action_;
};

TEST(FileUtilsTest, AFolderSwappedForALinkDuringADeleteIsNotFollowed) {
    ScratchFolder base;
    const std::string tree = base.file("tree");
    const std::string victim = base.file("victim");
    for (const std::string& folder : {tree, tree + "/a", tree + "/a/b", victim, victim + "/b"})
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    writeFileBytes(tree + "/a/b/ours", "x");
    writeFileBytes(victim + "/b/precious", "keep");
    // The read-only line for a/b comes once a/b was reached: then a/ becomes a link to the victim.
    ASSERT_EQ(chmod((tree + "/a/b").c_str(), 0500), 0);
    HookLogger logger(L"/a/b' is with read-only", [&] {
        ASSERT_EQ(rename((tree + "/a").c_str(), base.file("moved").c_str()), 0);
        ASSERT_EQ(symlink(victim.c_str(), (tree + "/a").c_str()), 0);
    });
    std::vector<std::wstring> failed;
    (void)FileUtils::deleteDirectory(wide(tree), failed, Recursion::WholeTree, ReadOnlyHandling::Clear, &logger);
    EXPECT_EQ(readFileBytes(victim + "/b/precious"), "keep");
    EXPECT_FALSE(exists(base.file("moved/b"))) << "the folder reached was deleted";
}

TEST(FileUtilsTest, DeleteDirectoryWithoutRecursionLeavesAFullFolder) {
    ScratchFolder base;
    ASSERT_EQ(mkdir(base.file("full").c_str(), 0700), 0);
    writeFileBytes(base.file("full/file"), "x");
    LogCapture log;
    std::vector<std::wstring> failed;
    EXPECT_FALSE(FileUtils::deleteDirectory(wide(base.file("full")), failed, Recursion::FolderOnly,
                                            ReadOnlyHandling::Keep));
    EXPECT_EQ(failed, std::vector<std::wstring>{L"RemoveDirectoryFailed:" + wide(base.file("full"))});
    EXPECT_EQ(levelOf(log, L"Failed to remove directory " + wide(base.file("full")) + L" Error "), 30u);
    EXPECT_TRUE(exists(base.file("full/file")));
}

TEST(FileUtilsTest, DeleteDirectoryOnAFileLogsNotPresent) {
    ScratchFolder base;
    writeFileBytes(base.file("file"), "x");
    LogCapture log;
    std::vector<std::wstring> failed;
    EXPECT_FALSE(FileUtils::deleteDirectory(wide(base.file("file")), failed, Recursion::WholeTree,
                                            ReadOnlyHandling::Clear));
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.lines()[0].level, 40u);
    EXPECT_EQ(log.lines()[0].component, L"FileUtils");
    EXPECT_EQ(log.lines()[0].text,
              L"Directory to delete not present at location '" + wide(base.file("file")) + L"'");
    EXPECT_TRUE(exists(base.file("file")));
}

TEST(FileUtilsTest, DeleteFileOfNothingSucceedsQuietly) {
    ScratchFolder base;
    LogCapture log;
    EXPECT_TRUE(FileUtils::deleteFile(wide(base.file("missing")), ReadOnlyHandling::Clear));
    EXPECT_EQ(log.count(), 0u);
    writeFileBytes(base.file("present"), "x");
    EXPECT_TRUE(FileUtils::deleteFile(wide(base.file("present")), ReadOnlyHandling::Keep));
    EXPECT_FALSE(exists(base.file("present")));
}

TEST(FileUtilsTest, DeleteFileOnAFolderFailsWithItsError) {
    ScratchFolder base;
    ASSERT_EQ(mkdir(base.file("folder").c_str(), 0700), 0);
    LogCapture log;
    EXPECT_FALSE(FileUtils::deleteFile(wide(base.file("folder")), ReadOnlyHandling::Clear));
    EXPECT_EQ(levelOf(log, L"Failed to delete file: '" + wide(base.file("folder")) + L"' LastError:"), 50u);
}

TEST(FileUtilsTest, CreateDirectoryIfMissing) {
    ScratchFolder base;
    writeFileBytes(base.file("file"), "x");
    LogCapture log;
    EXPECT_FALSE(FileUtils::createDirectoryIfMissing(wide(base.file("file"))));
    EXPECT_EQ(readFileBytes(base.file("file")), "x");
    EXPECT_TRUE(FileUtils::createDirectoryIfMissing(wide(base.file("a/b/c"))));
    EXPECT_TRUE(FileUtils::createDirectoryIfMissing(wide(base.file("a/b/c"))));
    bool isDirectory = false;
    EXPECT_TRUE(FileUtils::pathExists(wide(base.file("a/b/c")), isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_FALSE(FileUtils::createDirectoryIfMissing(wide(base.file("file/below"))));
    EXPECT_EQ(levelOf(log, L"SHCreateDirectoryEx failed. Error: "), 50u);
}

TEST(FileUtilsTest, PathExistsTellsFilesFromFolders) {
    ScratchFolder base;
    writeFileBytes(base.file("file"), "x");
    bool isDirectory = true;
    EXPECT_TRUE(FileUtils::pathExists(wide(base.file("file")), isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_TRUE(FileUtils::pathExists(testing_support::widePath(base.path()), isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_FALSE(FileUtils::pathExists(wide(base.file("missing")), isDirectory));
}

TEST(FileUtilsTest, AppendPathJoinsWithOneSeparator) {
    const struct {
        const wchar_t* path;
        const wchar_t* part;
        bool ok;
        const wchar_t* joined;
    } cases[] = {
        {L"/tmp/x/", L"Skyloft/QSL", true, L"/tmp/x/Skyloft/QSL"},
        {L"/tmp/x", L"DLM.log", true, L"/tmp/x/DLM.log"},
        {L"/tmp/x/", L"/DLM.log", true, L"/tmp/x/DLM.log"},
        {L"/tmp/x", L"", false, L"/tmp/x"},
        {L"", L"DLM.log", false, L""},
    };
    for (const auto& c : cases) {
        std::wstring path = c.path;
        EXPECT_EQ(FileUtils::appendPath(path, c.part), c.ok) << c.path << L" + " << c.part;
        EXPECT_EQ(path, c.joined);
    }
}

TEST(FileUtilsTest, TempPathEndsWithASeparator) {
    ScopedEnvironment tmpdir("TMPDIR", "/var/tmp/someone");
    std::wstring path;
    ASSERT_TRUE(FileUtils::getTempPath(path));
    EXPECT_EQ(path, L"/var/tmp/someone/");
}

TEST(FileUtilsTest, RenameReplacesATargetFileAndReportsFailures) {
    ScratchFolder base;
    writeFileBytes(base.file("old"), "new content");
    writeFileBytes(base.file("target"), "old content");
    EXPECT_TRUE(
        FileUtils::renamePath(wide(base.file("old")), wide(base.file("target")), PermissionRetry::No));
    EXPECT_EQ(readFileBytes(base.file("target")), "new content");
    LogCapture log;
    EXPECT_FALSE(
        FileUtils::renamePath(wide(base.file("old")), wide(base.file("x")), PermissionRetry::TryAdminAccess));
    EXPECT_EQ(levelOf(log, L"Failed to rename path '" + wide(base.file("old")) + L"' to '" +
                               wide(base.file("x")) + L"'. LastError: 2"),
              50u);
}

// Every line of a refused deletion or rename, in order, with its level: a read-only folder is opened up
// on the way, a read-only file that still cannot go is reported, and so is each folder left standing.
TEST(FileUtilsTest, RefusedDeletionsAndRenamesLogEachStepAtItsLevel) {
    ScratchFolder base;
    const std::string tree = base.file("tree");
    const std::string locked = tree + "/locked";
    const std::string stuck = locked + "/stuck.txt";
    ASSERT_EQ(mkdir(tree.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
    writeFileBytes(stuck, "x");
    ASSERT_EQ(chmod(stuck.c_str(), 0400), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
    ImmutableFile refused(stuck);
    if (!refused.usable()) GTEST_SKIP() << "this file system or user cannot make a file immutable";

    struct Line {
        uint32_t level;
        std::wstring text;
    };
    auto expectLines = [](const LogCapture& log, const std::vector<Line>& expected) {
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].level, expected[i].level) << StringUtils::toUTF8(lines[i].text);
            EXPECT_EQ(lines[i].component, L"FileUtils");
            EXPECT_EQ(lines[i].text, expected[i].text);
        }
    };
    const std::wstring file = wide(stuck);
    const Line readOnlyFile{20, L"File '" + file +
                                    L"' is with read-only. Its attribute is: '256'. UnSetting its read-only "
                                    L"attr and retry deleting"};
    const Line fileFailed{50, L"Failed to delete file: '" + file + L"' LastError:1"};
    {
        LogCapture log;
        std::vector<std::wstring> failed;
        EXPECT_FALSE(FileUtils::deleteDirectory(wide(tree), failed, Recursion::WholeTree,
                                                ReadOnlyHandling::Clear, nullptr, SuccessLogging::Log));
        expectLines(log, {
                             {20, L"Directory '" + wide(locked) +
                                      L"' is with read-only. Its attribute is: '320'. UnSetting its "
                                      L"read-only attr and retry deleting"},
                             readOnlyFile,
                             fileFailed,
                             {40, L"File " + file + L" failed to delete"},
                             {30, L"Failed to remove directory " + wide(locked) + L" Error 39"},
                             {30, L"Failed to remove directory " + wide(tree) + L" Error 39"},
                         });
        EXPECT_EQ(failed, (std::vector<std::wstring>{file, L"RemoveDirectoryFailed:" + wide(locked),
                                                     L"RemoveDirectoryFailed:" + wide(tree)}));
        EXPECT_TRUE(exists(stuck));
    }
    {
        LogCapture log;
        EXPECT_FALSE(FileUtils::deleteFile(file, ReadOnlyHandling::Keep));
        expectLines(log, {fileFailed});
    }
    const std::wstring target = wide(base.file("moved.txt"));
    {
        LogCapture log;
        EXPECT_FALSE(FileUtils::renamePath(file, target, PermissionRetry::TryAdminAccess));
        expectLines(log, {{30, L"Failed to rename path '" + file + L"' to '" + target +
                                   L"'. Trying to set administrative permissions."},
                          {50, L"Failed to set permissions for path '" + file + L"'. LastError: 1"}});
    }
    {
        LogCapture log;
        EXPECT_FALSE(FileUtils::renamePath(file, target, PermissionRetry::No));
        expectLines(log, {{50, L"Failed to rename path '" + file + L"' to '" + target + L"'. LastError: 1"}});
    }
}

TEST(FileUtilsTest, ReadUTF8TextFileHonoursMarksAndLineEnds) {
    ScratchFolder base;
    const struct {
        const char* bytes;
        size_t size;
        const wchar_t* text;
    } cases[] = {
        {"plain\r\ntext\n", 12, L"plain\ntext\n"},
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", 8, L"\u00e9t\u00e9"},
        {"\xFF\xFE"
         "a\0\r\0\n\0\x3D\xD8\x00\xDE",
         12, L"a\n\U0001F600"},
        {"lone\rcr", 7, L"lone\rcr"},
        {"", 0, L""},
    };
    for (const auto& c : cases) {
        writeFileBytes(base.file("text"), std::string(c.bytes, c.size));
        std::wstring text = L"stale";
        ASSERT_TRUE(FileUtils::readUTF8TextFile(wide(base.file("text")), text));
        EXPECT_EQ(text, c.text);
    }
    std::wstring text;
    EXPECT_FALSE(FileUtils::readUTF8TextFile(wide(base.file("missing")), text));
}

TEST(FileUtilsTest, PlatformServicesWithoutAnEquivalentReportFailure) {
    ScratchFolder base;
    writeFileBytes(base.file("file"), "x");
    std::wstring text;
    EXPECT_FALSE(FileUtils::getInstallFolder(text));
    EXPECT_FALSE(FileUtils::getFileVersion(wide(base.file("file")), text));
    EXPECT_FALSE(FileUtils::grantAdminAccess(wide(base.file("file"))));
}

}  // namespace
