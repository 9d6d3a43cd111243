/*
 * Provokes real file system failures and checks the error number, the decision code and the action
 * that come out of them. Small tmpfs mounts supply full disks, a read-only folder supplies refused
 * writes, and impossible paths supply the rest. Errors arrive in two ways: EngineFileUtils hands
 * back a number that goes straight to classifyFileSystemError, while OutputFile keeps an
 * ErrorRecord that a DownloadErrorHandler decides on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "download/DLRSFileManager.h"
#include "download/DownloadErrorHandler.h"
#include "download/EngineFileUtils.h"
#include "download/OutputFile.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"
#include "support/TmpfsMount.h"

namespace download {
namespace {

namespace fs = std::filesystem;
using testing_support::MountAccess;
using testing_support::ScratchFolder;
using testing_support::TmpfsMount;

// A fresh handler decides each record, so no earlier decision can colour the result.
DownloadErrorInfo decideFileSystemRecord(const ErrorRecord& record) {
    DownloadErrorHandler handler;
    handler.decide(record);
    DownloadErrorInfo info;
    handler.copyDecision(info);
    return info;
}

TEST(FileSystemErrorTest, FullDiskOnWriteIsClassifiedAsDiskFull) {
    TmpfsMount disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const std::wstring path = (disk.path() / "file.dlrsdownload").wstring();
    uint32_t error = 0;
    ASSERT_TRUE(EngineFileUtils::createEmptyFile(path, error));
    // The mount holds 64 KiB, yet extending to 1 MiB succeeds because a sparse file takes no
    // blocks until it is written. The disk therefore runs full only in writeSegment, whose 256 KiB
    // need real space.
    ASSERT_TRUE(EngineFileUtils::extendFile(path, error, 1 << 20)) << "extending is sparse";

    OutputFile file;
    ASSERT_TRUE(file.open(path));
    std::vector<uint8_t> chunk(256 * 1024, 0xAB);
    EXPECT_FALSE(file.writeSegment(0, chunk.data(), static_cast<uint32_t>(chunk.size())));
    const ErrorRecord record = file.getError();
    EXPECT_EQ(record.errorType, ErrorType::FileSystem);
    EXPECT_EQ(record.systemCode, 112);
    const DownloadErrorInfo info = decideFileSystemRecord(record);
    EXPECT_EQ(info.code, -30);
    EXPECT_EQ(info.action, static_cast<uint32_t>(ErrorAction::PauseAndReport));
    EXPECT_EQ(info.recoverable, 1u);
}

TEST(FileSystemErrorTest, FullDiskOnCreatingTheTargetIsDiskFull) {
    TmpfsMount disk(16 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    uint32_t error = 0;
    // Here 64 KiB of content meets a 16 KiB mount, so creating the file may work but writing it
    // cannot; the number comes back through the out parameter instead of an ErrorRecord.
    EXPECT_FALSE(EngineFileUtils::createAndWriteFile((disk.path() / "decoded").wstring(),
                                                     std::string(64 * 1024, 'x'), error));
    EXPECT_EQ(error, 112u);
    DownloadErrorInfo info;
    classifyFileSystemError(error, disk.path().wstring(), info);
    EXPECT_EQ(info.code, -30);
}

// Root writes into folders whose mode forbids it; a read-only mount stops everyone.
class ReadOnlyFolder {
  public:
    // Picks the means by user: root gets a read-only mount, which can be unavailable and then
    // leaves usable_ false with a reason, while others get a scratch folder without write
    // permission.
    ReadOnlyFolder()
        : mount_(geteuid() == 0 ? std::make_unique<TmpfsMount>(64 * 1024, MountAccess::ReadOnly) : nullptr) {
        if (mount_) {
            path_ = mount_->path();
            usable_ = mount_->mounted();
            reason_ = mount_->reason();
        } else {
            path_ = folder_.path();
            fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
            usable_ = true;
        }
    }
    // Gives write permission back before folder_ is destroyed, which happens after this body; a
    // folder without it would not let its entries be removed.
    ~ReadOnlyFolder() {
        if (!mount_) fs::permissions(path_, fs::perms::owner_all);
    }
    [[nodiscard]] bool usable() const { return usable_; }
    [[nodiscard]] const std::string& reason() const { return reason_; }
    [[nodiscard]] std::filesystem::path file(std::string_view name) const { return path_ / name; }

  private:
    ScratchFolder folder_;
    std::unique_ptr<TmpfsMount> mount_;
    fs::path path_;
    bool usable_ = false;
    std::string reason_;
};

TEST(FileSystemErrorTest, ReadOnlyFolderIsClassifiedAsAccessDenied) {
    ReadOnlyFolder folder;
    if (!folder.usable()) GTEST_SKIP() << folder.reason();
    uint32_t error = 0;
    EXPECT_FALSE(EngineFileUtils::createEmptyFile(folder.file("file.dlrsdownload").wstring(), error));
    EXPECT_EQ(error, 5u);
    DownloadErrorInfo info;
    classifyFileSystemError(error, folder.file("file.dlrsdownload").wstring(), info);
    EXPECT_EQ(info.code, -20);
    EXPECT_EQ(info.recoverable, 1u);

    // Cleared so that the 5 expected next must come from createDirectoryTree and not from the call
    // before.
    error = 0;
    EXPECT_FALSE(EngineFileUtils::createDirectoryTree(folder.file("sub/dir").wstring(), error));
    EXPECT_EQ(error, 5u);

    DLRSFileManager resume;
    EXPECT_FALSE(resume.initialize(folder.file("file.dlrsdownload.dlrs").wstring()));
    EXPECT_FALSE(resume.recreate());
    EXPECT_EQ(resume.getError().errorType, ErrorType::FileSystem);
}

TEST(FileSystemErrorTest, MissingAndOverlongPathsHaveTheirCodes) {
    ScratchFolder folder;
    OutputFile file;
    EXPECT_FALSE(file.open(folder.file("no/such/file").wstring()));
    EXPECT_EQ(decideFileSystemRecord(file.getError()).code, -80);

    // A name of 300 characters exceeds the 255 bytes that common Linux file systems allow for one
    // path component, so the name itself is refused although its folder exists.
    const std::wstring overlong = folder.file(std::string(300, 'n')).wstring();
    uint32_t error = 0;
    EXPECT_FALSE(EngineFileUtils::createEmptyFile(overlong, error));
    EXPECT_EQ(error, 206u);
    DownloadErrorInfo info;
    classifyFileSystemError(error, overlong, info);
    EXPECT_EQ(info.code, -90);
}

}  // namespace
}  // namespace download
