/*
 * Checks a store that keeps string values in ini files under a root folder: the parts of a key
 * separated by backslashes become folders, and the last one names the file. Values go in and out
 * through the store, and the raw bytes are compared to pin the format on disk. Files written by
 * hand, links and folders show what the store accepts.
 */
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/FileBytes.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

namespace {

using testing_support::readFileBytes;
using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

TEST(SettingsStoreTest, WrittenValuesReadBackByKeyPathAndName) {
    ScratchFolder root;
    const platform::SettingsStore store(root.path());
    EXPECT_FALSE(store.readString("Software\\Quillon\\QLCID", "SLLangPref"));
    ASSERT_TRUE(store.writeString("Software\\Quillon\\QLCID", "SLLangPref", "ja_JP"));
    ASSERT_TRUE(store.writeString("Software\\Quillon\\QLCID", "Other", "x=y"));
    // Replaces the first value in place, so SLLangPref still stands ahead of Other in the file
    // compared below.
    ASSERT_TRUE(store.writeString("Software\\Quillon\\QLCID", "SLLangPref", "fr_FR"));
    EXPECT_EQ(store.readString("Software\\Quillon\\QLCID", "SLLangPref"), "fr_FR");
    EXPECT_EQ(store.readString("Software\\Quillon\\QLCID", "Other"), "x=y");
    EXPECT_FALSE(store.readString("Software\\Quillon\\QLCID", "Missing"));
    EXPECT_FALSE(store.readString("Software\\Quillon", "SLLangPref"));
    EXPECT_EQ(readFileBytes(root.file("Software/Quillon/QLCID.ini")), "SLLangPref=fr_FR\nOther=x=y\n");
}

TEST(SettingsStoreTest, HandWrittenFilesKeepTheirComments) {
    ScratchFolder root;
    ASSERT_TRUE(platform::SettingsStore(root.path()).writeString("Key", "first", "1"));
    writeFileBytes(root.file("Key.ini"), "# the user's note\r\nfirst=1\r\n; another\r\nsecond=2\r\n");
    const platform::SettingsStore store(root.path());
    EXPECT_EQ(store.readString("Key", "second"), "2");
    ASSERT_TRUE(store.writeString("Key", "first", "one"));
    // Comments and order survive the rewrite, but CRLF endings become plain newlines even on lines
    // whose value did not change.
    EXPECT_EQ(readFileBytes(root.file("Key.ini")), "# the user's note\nfirst=one\n; another\nsecond=2\n");
}

TEST(SettingsStoreTest, UnsafeKeysNamesAndValuesAreRefused) {
    ScratchFolder root;
    const platform::SettingsStore store(root.path());
    // A .. part could climb out of the root, while . and empty parts would let several keys name
    // one file.
    for (const char* key : {"", "a\\..\\b", "a\\.\\b", "a\\\\b", "..", "\\lead"}) {
        EXPECT_FALSE(store.writeString(key, "name", "value")) << key;
        EXPECT_FALSE(store.readString(key, "name")) << key;
    }
    EXPECT_FALSE(store.writeString("Key", "a=b", "value"));
    EXPECT_FALSE(store.writeString("Key", "", "value"));
    // A line break would end the entry early and leave the rest of the value as a line of its own.
    EXPECT_FALSE(store.writeString("Key", "name", "two\nlines"));
}

TEST(SettingsStoreTest, AKeyIsReadThroughALinkButNeverFromAFolder) {
    ScratchFolder root;
    writeFileBytes(root.file("Target.ini"), "name=linked\n");
    ASSERT_EQ(::symlink(root.file("Target.ini").c_str(), root.file("Linked.ini").c_str()), 0);
    ASSERT_EQ(::mkdir(root.file("Folder.ini").c_str(), 0700), 0);
    const platform::SettingsStore store(root.path());
    EXPECT_EQ(store.readString("Linked", "name"), "linked");
    // Linux lets a directory be opened for reading, so a folder with the right name has to count
    // as a missing key.
    EXPECT_FALSE(store.readString("Folder", "name"));
}

TEST(SettingsStoreTest, CurrentUserStoreLivesUnderTheConfigFolder) {
    ScratchFolder config;
    ScopedEnvironment xdg("XDG_CONFIG_HOME", config.path().c_str());
    ASSERT_TRUE(platform::SettingsStore::forCurrentUser().writeString("Software\\Quillon\\QLCID",
                                                                      "SLLangPref", "de_DE"));
    EXPECT_EQ(readFileBytes(config.file("LobbyPanel/Software/Quillon/QLCID.ini")), "SLLangPref=de_DE\n");
}

}  // namespace
