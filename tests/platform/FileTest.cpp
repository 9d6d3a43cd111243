/*
 * Checks the file layer on real files in scratch folders: opening by mode, publishing a new file
 * whole, renaming, listing and creating folders. Failures are compared by their errno value, since
 * callers can tell an existing name from a link only by that. Most tests then look at the disk
 * again to see that a refused operation changed nothing.
 */
#include "platform/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystem.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

using testing_support::readFileBytes;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

TEST(PlatformFileTest, WritingModesNeverFollowALink) {
    ScratchFolder folder;
    writeFileBytes(folder.file("target"), "keep");
    ASSERT_EQ(symlink(folder.file("target").c_str(), folder.file("link").c_str()), 0);
    // Both modes can change the file, so the link itself is refused with ELOOP and the target
    // keeps its bytes.
    for (platform::OpenMode mode : {platform::OpenMode::Append, platform::OpenMode::ReadWrite}) {
        platform::File file;
        EXPECT_EQ(file.open(folder.file("link"), mode).error, ELOOP);
    }
    platform::File reader;
    // Reading, by contrast, goes through the link.
    EXPECT_TRUE(reader.open(folder.file("link"), platform::OpenMode::Read));
    EXPECT_EQ(readFileBytes(folder.file("target")), "keep");
}

TEST(PlatformFileTest, CreateExclusiveRefusesAnExistingName) {
    ScratchFolder folder;
    writeFileBytes(folder.file("taken"), "old");
    platform::File file;
    // The name has to be free at the moment of opening; an existing file gives EEXIST.
    EXPECT_EQ(file.open(folder.file("taken"), platform::OpenMode::CreateExclusive).error, EEXIST);
    ASSERT_TRUE(file.open(folder.file("new"), platform::OpenMode::CreateExclusive));
    ASSERT_TRUE(file.writeAll("abc"));
    uint64_t size = 0;
    ASSERT_TRUE(file.size(size));
    EXPECT_EQ(size, 3u);
    struct stat status {};
    ASSERT_EQ(stat(folder.file("new").c_str(), &status), 0);
    // The new file is readable and writable by its owner alone; the mask drops the file type bits
    // from st_mode.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(PlatformFileTest, PublishNewFileAppearsWholeOrNotAtAll) {
    ScratchFolder folder;
    const std::string path = folder.file("log");
    EXPECT_EQ(platform::publishNewFile(path, "\xFF\xFE"), platform::PublishResult::Created);
    // A taken name is reported as a result of its own, and the first content stays.
    EXPECT_EQ(platform::publishNewFile(path, "other"), platform::PublishResult::Exists);
    EXPECT_EQ(readFileBytes(path), "\xFF\xFE");
    std::vector<platform::DirectoryEntry> entries;
    ASSERT_TRUE(platform::listDirectory(folder.path(), entries));
    // The one entry is the published file itself.
    EXPECT_EQ(entries.size(), 1u) << "no temporary file is left behind";
}

TEST(PlatformFileSystemTest, RenameWithoutReplacingKeepsAnExistingTarget) {
    ScratchFolder folder;
    writeFileBytes(folder.file("a"), "a");
    writeFileBytes(folder.file("b"), "b");
    // A plain rename would silently replace b.
    EXPECT_EQ(platform::renameWithoutReplacing(folder.file("a"), folder.file("b")).error, EEXIST);
    EXPECT_EQ(readFileBytes(folder.file("b")), "b");
    EXPECT_TRUE(platform::renameWithoutReplacing(folder.file("a"), folder.file("c")));
    EXPECT_EQ(readFileBytes(folder.file("c")), "a");
    // NoFollow looks at the name itself, so a link left in its place would not pass for missing.
    EXPECT_EQ(platform::pathType(folder.file("a"), platform::LinkHandling::NoFollow),
              platform::PathType::Missing);
}

TEST(PlatformFileSystemTest, ListingRefusesALinkToAFolderAndReportsLinksAsLinks) {
    ScratchFolder folder;
    ScratchFolder outside;
    ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), folder.file("link").c_str()), 0);
    std::vector<platform::DirectoryEntry> entries;
    // A link is refused even though it leads to a real folder, so a listing cannot wander out of
    // the tree it was asked for.
    EXPECT_EQ(platform::listDirectory(folder.file("link"), entries).error, ENOTDIR);
    ASSERT_TRUE(platform::listDirectory(folder.path(), entries));
    ASSERT_EQ(entries.size(), 2u);
    // The order of the entries is left open, so each is judged by its name.
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.type,
                  entry.name == "sub" ? platform::PathType::Directory : platform::PathType::SymbolicLink);
    }
}

TEST(PlatformFileSystemTest, CreateDirectoriesMakesParentsAndAcceptsAnExistingFolder) {
    ScratchFolder folder;
    const std::string deep = folder.file("a/b/c");
    EXPECT_TRUE(platform::createDirectories(deep));
    // The second call finds everything in place and gets a trailing slash as well; both count as
    // success.
    EXPECT_TRUE(platform::createDirectories(deep + "/"));
    EXPECT_EQ(platform::pathType(deep, platform::LinkHandling::NoFollow), platform::PathType::Directory);
    writeFileBytes(folder.file("file"), "x");
    // A regular file stands where a parent folder is needed, so the call has to fail.
    EXPECT_FALSE(platform::createDirectories(folder.file("file/sub")));
}

}  // namespace
