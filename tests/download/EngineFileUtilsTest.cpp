/*
 * Tests the file, text and number helpers of the engine, the check of a requested byte range, and
 * the decoding of a gzip body after its download. The file tests work on real files in scratch
 * folders and look at the disk afterwards, not only at the return value. What runs through them is
 * that a link is never followed to what lies behind it, and that an existing file is not replaced
 * by a move. Errors come back through an out parameter or a DownloadErrorInfo, and log lines are
 * read from a capturing logger.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "download/EngineFileUtils.h"
#include "download/FilePartPreference.h"
#include "download/GzipCompletion.h"
#include "platform/File.h"
#include "support/CapturingLogger.h"
#include "support/FileBytes.h"
#include "support/GzipCompress.h"
#include "support/ScratchFolder.h"

namespace download {
namespace {

namespace fs = std::filesystem;
using testing_support::CapturingLogger;
using testing_support::readFileBytes;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

TEST(EngineFileUtilsTest, DirectoryTreeIsCreatedAndExistingOneSucceeds) {
    ScratchFolder folder;
    uint32_t error = 0;
    const std::wstring deep = folder.file("a/b/c").wstring();
    // The parents a and a/b do not exist either, so one call has to create three levels. Repeating
    // it must succeed too, since callers may ask for a folder that is already there.
    ASSERT_TRUE(EngineFileUtils::createDirectoryTree(deep, error));
    EXPECT_TRUE(fs::is_directory(folder.file("a/b/c")));
    EXPECT_TRUE(EngineFileUtils::createDirectoryTree(deep, error));
    EXPECT_TRUE(EngineFileUtils::isDirectory(deep));

    writeFileBytes(folder.file("plain"), "x");
    EXPECT_FALSE(EngineFileUtils::createDirectoryTree(folder.file("plain").wstring(), error))
        << "a file is no folder";
    // Here the obstacle is a parent: plain is a regular file, so nothing can be created below it.
    EXPECT_FALSE(EngineFileUtils::createDirectoryTree(folder.file("plain/sub").wstring(), error));
}

TEST(EngineFileUtilsTest, DeleteDirectoryTreeRemovesEverythingButNeverFollowsALink) {
    ScratchFolder folder;
    ScratchFolder outside;
    writeFileBytes(outside.file("keep.txt"), "precious");
    fs::create_directories(folder.file("tree/one/two"));
    writeFileBytes(folder.file("tree/top.txt"), "1");
    writeFileBytes(folder.file("tree/one/mid.txt"), "2");
    writeFileBytes(folder.file("tree/one/two/low.txt"), "3");
    // One link leads to a folder and one to a file. The deletion has to remove the links
    // themselves; walking through the first would empty a folder outside the tree.
    fs::create_directory_symlink(outside.path(), folder.file("tree/one/link-to-outside"));
    fs::create_symlink(outside.file("keep.txt"), folder.file("tree/file-link"));

    uint32_t error = 0;
    ASSERT_TRUE(EngineFileUtils::deleteDirectoryTree(folder.file("tree").wstring(), error)) << error;
    // symlink_status looks at the name itself, so even a dangling link left under this name would
    // be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.file("tree"))));
    EXPECT_EQ(readFileBytes(outside.file("keep.txt")), "precious");
}

TEST(EngineFileUtilsTest, DeleteDirectoryTreeOnAFileOrALinkLeavesErrorUntouched) {
    ScratchFolder folder;
    ScratchFolder outside;
    writeFileBytes(folder.file("plain"), "x");
    fs::create_directory_symlink(outside.path(), folder.file("dir-link"));
    // An arbitrary marker. If it is still there afterwards, the refusal came without an error
    // number, so a caller must not read the variable as the reason.
    uint32_t error = 4242;
    EXPECT_FALSE(EngineFileUtils::deleteDirectoryTree(folder.file("plain").wstring(), error));
    // The path itself is a link to a folder. It is refused just like a file, although a check that
    // follows links would call it a directory.
    EXPECT_FALSE(EngineFileUtils::deleteDirectoryTree(folder.file("dir-link").wstring(), error));
    EXPECT_EQ(error, 4242u);
    EXPECT_TRUE(fs::exists(folder.file("plain")));
    EXPECT_TRUE(fs::exists(outside.path()));
}

TEST(EngineFileUtilsTest, RemoveDirectoryIfEmptyKeepsAFolderThatHoldsAnything) {
    ScratchFolder folder;
    fs::create_directory(folder.file("full"));
    writeFileBytes(folder.file("full/other.txt"), "not ours");
    fs::create_directory(folder.file("empty"));
    // Starts as true so that the first call has to write false itself.
    bool removed = true;
    uint32_t error = 0;
    // A folder that is not empty is no error: the call succeeds and only the flag tells that
    // nothing was removed. The return value alone therefore does not mean that the folder is gone.
    ASSERT_TRUE(EngineFileUtils::removeDirectoryIfEmpty(folder.file("full").wstring(), removed, error));
    EXPECT_FALSE(removed);
    EXPECT_EQ(readFileBytes(folder.file("full/other.txt")), "not ours");
    ASSERT_TRUE(EngineFileUtils::removeDirectoryIfEmpty(folder.file("empty").wstring(), removed, error));
    EXPECT_TRUE(removed);
    EXPECT_FALSE(fs::exists(folder.file("empty")));
}

TEST(EngineFileUtilsTest, DeleteFileOnMissingPathSucceedsAndALinkGoesAlone) {
    ScratchFolder folder;
    CapturingLogger logger;
    uint32_t error = 0;
    // The wanted state, no file at this path, is already reached, so this counts as success and
    // leaves only a trace line. A missing parent folder, further down, is treated the same way.
    EXPECT_TRUE(EngineFileUtils::deleteFile(folder.file("missing").wstring(), error, &logger));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Trace, L"File does not exist at "));

    writeFileBytes(folder.file("target"), "data");
    fs::create_symlink(folder.file("target"), folder.file("link"));
    // Removes the name link and not the file it points to.
    EXPECT_TRUE(EngineFileUtils::deleteFile(folder.file("link").wstring(), error));
    EXPECT_EQ(readFileBytes(folder.file("target")), "data");

    EXPECT_TRUE(EngineFileUtils::deleteFile(folder.file("no-such-folder/file").wstring(), error));
    fs::create_directory(folder.file("folder"));
    // Reset after the successful calls, so that a number found below can only come from the failed
    // one. A folder is not deleted by the file function.
    error = 0;
    EXPECT_FALSE(EngineFileUtils::deleteFile(folder.file("folder").wstring(), error, &logger));
    EXPECT_NE(error, 0u);
    EXPECT_TRUE(logger.contains(orra::LogLevel::Trace, L"Failed to delete file at path:"));
    EXPECT_TRUE(fs::exists(folder.file("folder")));
}

TEST(EngineFileUtilsTest, CreateEmptyFileTruncatesAndRefusesALink) {
    ScratchFolder folder;
    writeFileBytes(folder.file("file"), "old contents");
    uint32_t error = 0;
    ASSERT_TRUE(EngineFileUtils::createEmptyFile(folder.file("file").wstring(), error));
    // Creating over an existing regular file cuts it to nothing, so its old contents are lost.
    // Code that must keep them uses createOrOpenFile, tested further down.
    EXPECT_EQ(fs::file_size(folder.file("file")), 0u);

    ScratchFolder outside;
    writeFileBytes(outside.file("victim"), "keep me");
    fs::create_symlink(outside.file("victim"), folder.file("planted"));
    // Truncating through the link would wipe a file outside the folder. Both functions that write
    // to a path have to refuse, and the victim is read afterwards to show that neither touched it.
    EXPECT_FALSE(EngineFileUtils::createEmptyFile(folder.file("planted").wstring(), error));
    EXPECT_FALSE(EngineFileUtils::createAndWriteFile(folder.file("planted").wstring(), "overwritten"));
    EXPECT_EQ(readFileBytes(outside.file("victim")), "keep me");
}

TEST(EngineFileUtilsTest, ExtendFileReachesSizesBeyondFourGigabytesAsZeros) {
    ScratchFolder folder;
    uint32_t error = 0;
    ASSERT_TRUE(EngineFileUtils::createEmptyFile(folder.file("big").wstring(), error));
    // 5368709243 bytes, which does not fit in 32 bits. A size cut to its lower 32 bits would give
    // a file of 1073741947 bytes.
    const uint64_t size = (5ull << 30) + 123;
    ASSERT_TRUE(EngineFileUtils::extendFile(folder.file("big").wstring(), error, size)) << error;
    EXPECT_EQ(fs::file_size(folder.file("big")), size);
    // Extending does not create the file; a missing one fails with error 3.
    EXPECT_FALSE(EngineFileUtils::extendFile(folder.file("missing").wstring(), error, 10));
    EXPECT_EQ(error, 3u);
}

TEST(EngineFileUtilsTest, CreateOrOpenKeepsOnlyANewOrRegularFileAndNeverFollowsALink) {
    ScratchFolder folder;
    ScratchFolder outside;
    writeFileBytes(folder.file("regular"), "old bytes");
    writeFileBytes(outside.file("victim"), "keep me");
    fs::create_symlink(outside.file("victim"), folder.file("link"));
    fs::create_symlink(folder.file("nowhere"), folder.file("dangling"));
    fs::create_directory(folder.file("folder"));
    // Opening a FIFO in the ordinary way can block until another process opens its other end, so
    // this row would hang the test if the kind of file were not dealt with first.
    ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
    // The two results are independent: outcome tells whether the name was free, open whether the
    // file can be used. Existing with a closed file means that the name is taken by something that
    // must not be written to.
    struct Case {
        const char* name;
        EngineFileUtils::FileOpening outcome;
        bool open;
    };
    const Case cases[] = {
        {"new", EngineFileUtils::FileOpening::Created, true},
        {"regular", EngineFileUtils::FileOpening::Existing, true},
        {"link", EngineFileUtils::FileOpening::Existing, false},
        {"dangling", EngineFileUtils::FileOpening::Existing, false},
        {"folder", EngineFileUtils::FileOpening::Existing, false},
        {"fifo", EngineFileUtils::FileOpening::Existing, false},
        {"no-such-folder/file", EngineFileUtils::FileOpening::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::File file;
        EXPECT_EQ(EngineFileUtils::createOrOpenFile(folder.file(c.name).wstring(), file), c.outcome);
        EXPECT_EQ(file.isOpen(), c.open);
    }
    EXPECT_EQ(fs::file_size(folder.file("new")), 0u);
    EXPECT_EQ(readFileBytes(folder.file("regular")), "old bytes") << "an existing file is not cut here";
    EXPECT_EQ(readFileBytes(outside.file("victim")), "keep me");
    // An ordinary open with creation follows a dangling link and creates the file it names. This
    // shows that it did not happen.
    EXPECT_FALSE(fs::exists(folder.file("nowhere")));
}

// The extend step's line is written whether or not the file needs cutting.
TEST(EngineFileUtilsTest, ExtendingAnOpenFileSkipsOnlyASizeAlreadyKnown) {
    ScratchFolder folder;
    writeFileBytes(folder.file("file"), "0123456789");
    platform::File file;
    ASSERT_TRUE(file.open(folder.file("file").string(), platform::OpenMode::ReadWrite));
    uint32_t error = 0;
    CapturingLogger logger;
    // With nullopt the current size is unknown, so the file is really set to 4 bytes and loses its
    // last six.
    ASSERT_TRUE(EngineFileUtils::extendFile(file, std::nullopt, error, 4, &logger));
    EXPECT_EQ(readFileBytes(folder.file("file")), "0123");
    EXPECT_TRUE(logger.contains(orra::LogLevel::Trace, L"file size to which we have to extend is 4"));
    ASSERT_TRUE(EngineFileUtils::extendFile(file, 4, error, 4, &logger));
    EXPECT_EQ(readFileBytes(folder.file("file")), "0123");
    ASSERT_TRUE(EngineFileUtils::extendFile(file, 4, error, 6, &logger));
    // Growth from 4 to 6 adds two zero bytes. The length is given explicitly because the string
    // would otherwise end at the first zero.
    EXPECT_EQ(readFileBytes(folder.file("file")), std::string("0123\0\0", 6));

    // A fresh logger, because the earlier one already holds lines of this kind. It proves that the
    // line is written even when the known size equals the wanted one.
    CapturingLogger skipped;
    ASSERT_TRUE(EngineFileUtils::extendFile(file, 6, error, 6, &skipped));
    EXPECT_TRUE(skipped.contains(orra::LogLevel::Trace, L"file size to which we have to extend is 6"));

    platform::File readOnly;
    ASSERT_TRUE(readOnly.open(folder.file("file").string(), platform::OpenMode::Read));
    // Resizing needs a handle open for writing, so the read-only one makes the system call fail.
    // The size is passed as unknown to keep the step from being skipped.
    EXPECT_FALSE(EngineFileUtils::extendFile(readOnly, std::nullopt, error, 1, &logger));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Error, L"Failed to set the end of the file to size 1."));
}

TEST(EngineFileUtilsTest, MoveToFreeNameTellsATakenNameFromAFailureAndLogsNothing) {
    ScratchFolder folder;
    writeFileBytes(folder.file("from"), "new");
    writeFileBytes(folder.file("taken"), "existing");
    fs::create_symlink(folder.file("nowhere"), folder.file("dangling"));
    using EngineFileUtils::FileMove;
    // The target comes first and the source second, here and in renameFile. A taken name is an
    // answer of its own, so a caller can try another name instead of giving up.
    EXPECT_EQ(EngineFileUtils::moveToFreeName(folder.file("taken").wstring(), folder.file("from").wstring()),
              FileMove::TargetTaken);
    // A link whose target is missing still occupies the name and must not be replaced, though a
    // check that follows links would call the name free.
    EXPECT_EQ(
        EngineFileUtils::moveToFreeName(folder.file("dangling").wstring(), folder.file("from").wstring()),
        FileMove::TargetTaken);
    EXPECT_EQ(readFileBytes(folder.file("taken")), "existing");
    // The target name is free here and the source is missing, so another name would not help and
    // the result is Failed.
    EXPECT_EQ(EngineFileUtils::moveToFreeName(folder.file("x").wstring(), folder.file("absent").wstring()),
              FileMove::Failed);
    // The source has survived both refused moves, which is why it can still be moved now with its
    // contents intact.
    EXPECT_EQ(EngineFileUtils::moveToFreeName(folder.file("moved").wstring(), folder.file("from").wstring()),
              FileMove::Moved);
    EXPECT_EQ(readFileBytes(folder.file("moved")), "new");
    EXPECT_FALSE(fs::exists(folder.file("from")));
}

TEST(EngineFileUtilsTest, RenameMovesButNeverReplacesAnExistingTarget) {
    ScratchFolder folder;
    writeFileBytes(folder.file("from"), "new");
    writeFileBytes(folder.file("to"), "existing");
    uint32_t error = 0;
    EXPECT_FALSE(
        EngineFileUtils::renameFile(folder.file("to").wstring(), folder.file("from").wstring(), error));
    // A taken target is reported as 80 and a missing source, below, as 3, so the number tells the
    // two apart.
    EXPECT_EQ(error, 80u);
    EXPECT_EQ(readFileBytes(folder.file("to")), "existing");
    EXPECT_EQ(readFileBytes(folder.file("from")), "new");

    ASSERT_TRUE(
        EngineFileUtils::renameFile(folder.file("moved").wstring(), folder.file("from").wstring(), error));
    EXPECT_EQ(readFileBytes(folder.file("moved")), "new");
    EXPECT_FALSE(fs::exists(folder.file("from")));

    // The error is the native number that the file-system table is keyed on.
    EXPECT_FALSE(
        EngineFileUtils::renameFile(folder.file("x").wstring(), folder.file("absent").wstring(), error));
    EXPECT_EQ(error, 3u);
    EXPECT_FALSE(EngineFileUtils::renameFile(L"", folder.file("moved").wstring(), error));
}

TEST(EngineFileUtilsTest, ExistenceAndDirectoryTests) {
    ScratchFolder folder;
    writeFileBytes(folder.file("file"), "x");
    EXPECT_TRUE(EngineFileUtils::fileExists(folder.file("file").wstring()));
    EXPECT_FALSE(EngineFileUtils::fileExists(folder.file("nothing").wstring()));
    EXPECT_FALSE(EngineFileUtils::isDirectory(folder.file("file").wstring()));
    EXPECT_TRUE(EngineFileUtils::isDirectory(folder.path().wstring()));
    fs::create_symlink(folder.file("nowhere"), folder.file("dangling"));
    EXPECT_TRUE(EngineFileUtils::fileExists(folder.file("dangling").wstring()))
        << "a dangling link still takes the name";
}

// Digits alone are accepted, unlike in parseInteger below, which skips blanks, takes a sign and
// stops at the first other character.
TEST(EngineFileUtilsTest, DecimalDigitsAcceptOnlyDigits) {
    const std::pair<const wchar_t*, std::pair<bool, uint64_t>> cases[] = {
        {L"0012", {true, 12}},
        {L"12 ", {false, 0}},
        {L"", {true, 0}},
        {L"-1", {false, 0}},
        {L"+1", {false, 0}},
        {L"12a", {false, 0}},
        {L"18446744073709551615", {true, 18446744073709551615ull}},
        {L"18446744073709551616", {false, 0}},
        {L"18446744073709551617", {false, 0}},
        {L"99999999999999999999", {false, 0}},
    };
    for (const auto& [text, expected] : cases) {
        // Starts at 77 to show that the value is written on failure too: a refused text leaves 0
        // there, so only the return value tells it from a real zero.
        uint64_t value = 77;
        EXPECT_EQ(EngineFileUtils::parseDecimalDigits(text, value), expected.first)
            << testing::PrintToString(std::wstring(text));
        EXPECT_EQ(value, expected.second) << testing::PrintToString(std::wstring(text));
    }
}

// Leading blanks and a sign are taken, then digits up to the first other character: +7x gives 7,
// and 0x10 gives 0 because it ends at the x. Text without digits gives 0, and a number that is too
// large is held at INT32_MAX.
TEST(EngineFileUtilsTest, IntegerParsingIsTheUsualDecimalConversion) {
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"206", 206}, {L"  120", 120}, {L"-5", -5},  {L"+7x", 7},
        {L"abc", 0},   {L"", 0},        {L"0x10", 0}, {L"99999999999", INT32_MAX},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(EngineFileUtils::parseInteger(text), expected)
            << testing::PrintToString(std::wstring(text));
    }
    EXPECT_EQ(EngineFileUtils::toDecimalString(0), L"0");
    EXPECT_EQ(EngineFileUtils::toDecimalString(5368709243ull), L"5368709243");
}

TEST(EngineFileUtilsTest, TextConversionsRoundTrip) {
    std::string bytes;
    ASSERT_TRUE(EngineFileUtils::wideToUtf8(L"Gr\u00fc\u00dfe \U0001F600", bytes));
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, the e of the text would become part of the escape for 9f. The last character lies
    // outside the basic plane and needs four bytes.
    EXPECT_EQ(bytes,
              "Gr\xc3\xbc\xc3\x9f"
              "e \xf0\x9f\x98\x80");
    std::wstring text;
    ASSERT_TRUE(EngineFileUtils::utf8ToWide(bytes, text));
    EXPECT_EQ(text, L"Gr\u00fc\u00dfe \U0001F600");
}

// One range request with its expected result. The expected start and length count only in accepted
// rows, and the expected code only in refused ones.
struct FilePartCase {
    uint64_t start;
    uint64_t bytes;
    uint64_t fileSize;
    bool singleStream;
    bool accepted;
    uint64_t expectedStart;
    uint64_t expectedBytes;
    int32_t expectedCode;
};

TEST(FilePartPreferenceTest, ByteRangeWishBecomesStartAndLength) {
    // A length of 0 means up to the end, so start 100 of 1000 gives 900 bytes. Asking for 901 from
    // there is one too many and gives -10, as does a start at 1000, where no byte is left. A
    // single stream can deliver only the whole file, so 0 to 999 or a start at 5 gives -15.
    const FilePartCase cases[] = {
        {0, 0, 1000, false, true, 0, 1000, 0},
        {0, 0, 1000, true, true, 0, 1000, 0},
        {100, 0, 1000, false, true, 100, 900, 0},
        {100, 900, 1000, false, true, 100, 900, 0},
        {100, 901, 1000, false, false, 0, 0, -10},
        {1000, 0, 1000, false, false, 0, 0, -10},
        {999, 1, 1000, false, true, 999, 1, 0},
        {1, UINT64_MAX, 1000, false, false, 0, 0, -10},  // no wrap-around
        {0, 1000, 1000, true, true, 0, 1000, 0},
        {0, 999, 1000, true, false, 0, 0, -15},
        {5, 0, 1000, true, false, 0, 0, -15},
        {(4ull << 30) + 7, 0, 5ull << 30, false, true, (4ull << 30) + 7, (1ull << 30) - 7, 0},
    };
    for (const FilePartCase& row : cases) {
        EffectiveDownloadPreference preference;
        preference.startAddress = row.start;
        preference.bytesToDownload = row.bytes;
        preference.isSingleStreamFileDownload = row.singleStream;
        FilePart part;
        DownloadErrorInfo error;
        const bool accepted = validateFilePartPreference(preference, row.fileSize, part, error);
        // An assertion, because with the wrong verdict the branch below would compare values that
        // this row does not define.
        ASSERT_EQ(accepted, row.accepted) << row.start << "+" << row.bytes << " of " << row.fileSize;
        if (accepted) {
            EXPECT_EQ(part.startOffset, row.expectedStart);
            EXPECT_EQ(part.bytesToDownload, row.expectedBytes);
        } else {
            EXPECT_EQ(error.code, row.expectedCode);
            EXPECT_EQ(error.systemCode, 0);
            // A bad range can be corrected by the caller, so both refusals are marked as
            // recoverable.
            EXPECT_EQ(error.recoverable, 1u);
        }
    }
}

TEST(FilePartPreferenceTest, RefusalsCarryTheirMessages) {
    EffectiveDownloadPreference preference;
    preference.startAddress = 1000;
    FilePart part;
    DownloadErrorInfo error;
    CapturingLogger logger;
    EXPECT_FALSE(validateFilePartPreference(preference, 1000, part, error, &logger));
    EXPECT_EQ(error.message, L"File Part to be downloaded doesn't falls in the range of File size");
    EXPECT_TRUE(logger.contains(
        orra::LogLevel::Trace,
        L"Validating preference for startAddress=1000 and bytesToDownload=0 for fileSize=1000"));
    // The start is still beyond the last byte, so both refusals would apply now. The message shows
    // that the single-stream check is made before the range check.
    preference.isSingleStreamFileDownload = true;
    EXPECT_FALSE(validateFilePartPreference(preference, 1000, part, error, &logger));
    EXPECT_EQ(error.message, L"File part download is not supported by the server");
    EXPECT_TRUE(logger.contains(orra::LogLevel::Info, L"File part download is not supported by the server"));
}

class GzipCompletionTest : public testing::Test {
  protected:
    GzipCompletionTest() {
        // The folder path carries its trailing slash, and the file names are kept apart from it.
        // temporary() and target() below name the same two files for the checks.
        preference.targetFolderPath = folder.path().wstring() + L"/";
        preference.targetFileName = L"file.txt";
        preference.temporaryFileName = L"file.txt.dlrsdownload";
    }
    fs::path temporary() const { return folder.file("file.txt.dlrsdownload"); }
    fs::path target() const { return folder.file("file.txt"); }

    ScratchFolder folder;
    EffectiveDownloadPreference preference;
    DownloadErrorInfo error;
    CapturingLogger logger;
};

// Case and surrounding blanks are ignored, but the rest must match completely: gzip2 and gzi are
// refused, so a comparison of beginnings would not do.
TEST_F(GzipCompletionTest, EncodingNameMatchesWithoutRegardToCase) {
    for (const wchar_t* name : {L"gzip", L"GZIP", L"x-gzip", L"X-Gzip", L" gzip "}) {
        EXPECT_TRUE(isGzipContentEncoding(name)) << testing::PrintToString(std::wstring(name));
    }
    for (const wchar_t* name : {L"", L"deflate", L"gzip2", L"gzi", L"br"}) {
        EXPECT_FALSE(isGzipContentEncoding(name)) << testing::PrintToString(std::wstring(name));
    }
}

TEST_F(GzipCompletionTest, DecodesIntoTheTargetAndRemovesTheTemporaryFile) {
    // So uniform a body compresses to a small fraction of its size, so the decoder has to produce
    // far more bytes than it reads.
    const std::string body(200000, 'z');
    writeFileBytes(temporary(), testing_support::gzipCompress(body));
    // In the Running state the compressed body is still under the temporary name, and with no new
    // name given the result goes to the target name of the preference.
    ASSERT_TRUE(unzipDownloadedFile(preference, DownloadState::Running, L"", error, &logger))
        << logger.dump();
    EXPECT_EQ(readFileBytes(target()), body);
    EXPECT_FALSE(fs::exists(temporary()));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Info, L"successfully unzipped the gzip response"));
}

TEST_F(GzipCompletionTest, NewNameAndCompletedStatePickTheirFiles) {
    writeFileBytes(target(), testing_support::gzipCompress("renamed"));
    // In the Completed state the compressed body already has the target name, so that file is the
    // source. The new name replaces the target name for the result, and the source is removed as
    // the temporary file is in the other case.
    ASSERT_TRUE(unzipDownloadedFile(preference, DownloadState::Completed, L"other.txt", error));
    EXPECT_EQ(readFileBytes(folder.file("other.txt")), "renamed");
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(GzipCompletionTest, ExistingTargetFailsWithMinus100AndRemovesTheTemporaryFile) {
    writeFileBytes(temporary(), testing_support::gzipCompress("new"));
    writeFileBytes(target(), "existing");
    // The existing file wins and stays untouched, but the downloaded body is removed all the same,
    // so another try has to download it again.
    EXPECT_FALSE(unzipDownloadedFile(preference, DownloadState::Running, L"", error));
    EXPECT_EQ(error.code, -100);
    EXPECT_EQ(error.recoverable, 1u);
    EXPECT_EQ(error.action, 0u);
    EXPECT_EQ(error.message,
              L"Failed to unzip the file as there is already another file with that name present");
    EXPECT_EQ(readFileBytes(target()), "existing");
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(GzipCompletionTest, BodyThatDoesNotDecodeIsAFailureWithACode) {
    // A gzip header takes at least 10 bytes, so cutting at 20 leaves a valid beginning whose data
    // breaks off. The other body fails at its very first bytes.
    const std::string truncated = testing_support::gzipCompress(std::string(5000, 'q')).substr(0, 20);
    for (const std::string& body : {std::string("plainly not gzip"), truncated}) {
        writeFileBytes(temporary(), body);
        // Declared inside the loop, so that the code of the first body cannot pass for that of the
        // second.
        DownloadErrorInfo failure;
        EXPECT_FALSE(unzipDownloadedFile(preference, DownloadState::Running, L"", failure, &logger));
        EXPECT_EQ(failure.code, -40);
        EXPECT_EQ(failure.recoverable, 0u);
        // The truncated body may have been decoded in part before the error, and no such piece may
        // stay under the target name. The temporary file goes too, and the loop writes it anew for
        // the next body.
        EXPECT_FALSE(fs::exists(target()));
        EXPECT_FALSE(fs::exists(temporary()));
    }
    EXPECT_TRUE(logger.contains(orra::LogLevel::Error, L"Failed in Unzipping the gzipped http response"));
}

}  // namespace
}  // namespace download
