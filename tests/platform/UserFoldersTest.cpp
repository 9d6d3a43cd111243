/*
 * Checks where the temporary and configuration folders are placed and when a folder counts as
 * private. Environment variables are overridden for the length of a scope, so the set and unset
 * cases run whatever the caller's settings are. The private-folder tests create one, then offer
 * links, files, foreign owners and open permissions, which must be refused.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/FileBytes.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;

TEST(UserFoldersTest, TempFolderIsTmpdirWhenSet) {
    ScopedEnvironment tmpdir("TMPDIR", "/some/where");
    std::string path;
    ASSERT_TRUE(platform::userTempFolder(path));
    // The result ends in a slash even when the variable does not, so a file name can be appended
    // directly.
    EXPECT_EQ(path, "/some/where/");
}

TEST(UserFoldersTest, TempFolderWithoutTmpdirIsPrivateToTheUser) {
    ScopedEnvironment tmpdir("TMPDIR", nullptr);
    std::string path;
    ASSERT_TRUE(platform::userTempFolder(path));
    EXPECT_EQ(path, "/tmp/lobbypanel-" + std::to_string(geteuid()) + "/");
    struct stat status {};
    // lstat does not follow links, so a link standing in for the folder would fail the directory
    // check.
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, geteuid());
}

TEST(UserFoldersTest, PrivateFolderIsCreatedForTheOwnerOnly) {
    ScratchFolder base;
    const std::string folder = base.file("own");
    ASSERT_TRUE(platform::ensurePrivateFolder(folder));
    struct stat status {};
    ASSERT_EQ(lstat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(platform::ensurePrivateFolder(folder)) << "an existing folder of ours is accepted";
}

TEST(UserFoldersTest, PlantedLinksFilesAndForeignFoldersAreRefused) {
    ScratchFolder base;
    ScratchFolder elsewhere;
    ASSERT_EQ(symlink(elsewhere.path().c_str(), base.file("link").c_str()), 0);
    EXPECT_FALSE(platform::ensurePrivateFolder(base.file("link")));
    testing_support::writeFileBytes(base.file("file"), "x");
    EXPECT_FALSE(platform::ensurePrivateFolder(base.file("file")));
    // Giving a folder to another owner takes root's rights, so this case is left out for ordinary
    // users.
    if (geteuid() == 0) {
        ASSERT_EQ(mkdir(base.file("foreign").c_str(), 0777), 0);
        ASSERT_EQ(chown(base.file("foreign").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(platform::ensurePrivateFolder(base.file("foreign")));
    }
}

TEST(UserFoldersTest, AnExistingFolderOthersMayUseIsRefusedAndLeftAsItIs) {
    ScratchFolder base;
    // Access for everyone, for the group, search only, and 01700, where the sticky bit alone makes
    // the mode differ from 0700.
    for (const mode_t mode : {0777, 0750, 0711, 01700}) {
        const std::string folder = base.file("open-" + std::to_string(mode));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        // The umask can take bits away from mkdir's mode, so chmod sets the exact ones.
        ASSERT_EQ(chmod(folder.c_str(), mode), 0);
        EXPECT_FALSE(platform::ensurePrivateFolder(folder)) << std::oct << mode;
        struct stat status {};
        ASSERT_EQ(lstat(folder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode) << "never changed";
    }
}

TEST(UserFoldersTest, ConfigFolderPrefersAnAbsoluteXdgConfigHome) {
    ScopedEnvironment home("HOME", "/home/someone");
    std::string path;
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/config/here");
        ASSERT_TRUE(platform::userConfigFolder(path));
        EXPECT_EQ(path, "/config/here/");
    }
    // The inner override has ended; a relative value is passed over in favour of .config under
    // HOME.
    ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/path");
    ASSERT_TRUE(platform::userConfigFolder(path));
    EXPECT_EQ(path, "/home/someone/.config/");
}

}  // namespace
