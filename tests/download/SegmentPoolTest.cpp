/*
 * Follows downloaded bytes from memory to disk: a segment's range and chunked buffer, the pool
 * that hands out segments by index, and the output file that takes bytes at their offsets. The
 * output file tests share a fixture with a scratch folder and a capturing logger. Several failures
 * are checked by their log text and error record as well as the return value, so rewording a
 * message breaks a test. One test forks, because it lowers a limit that holds for the whole
 * process.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include <string>
#include <vector>

#include "download/ChunkPool.h"
#include "download/OutputFile.h"
#include "download/Segment.h"
#include "download/SegmentPool.h"
#include "support/CapturingLogger.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"
#include "utils/StringUtils.h"

namespace download {
namespace {

namespace fs = std::filesystem;
using testing_support::CapturingLogger;
using testing_support::readFileBytes;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

TEST(SegmentTest, EndFollowsStartAndLength) {
    Segment segment(100, 50, 3);
    // The end is inclusive: 100 + 50 - 1 = 149.
    EXPECT_EQ(segment.end(), 149u);
    EXPECT_EQ(segment.index(), 3u);
    Segment open(0, 0, 0);
    EXPECT_EQ(open.end(), 0u) << "a length of 0 marks the open-ended single stream";
    // Segment 2560 of 2 MiB segments starts at 2560 * 2 MiB = 5 GiB, more than 32 bits can hold,
    // so start and end need 64-bit arithmetic.
    Segment beyondFourGigabytes(5ull << 30, 0x200000, 2560);
    EXPECT_EQ(beyondFourGigabytes.end(), (5ull << 30) + 0x200000 - 1);
}

// A new range changes only start, length and index. The memory and the downloaded count stay, so a
// caller that wants to begin afresh must reset the progress itself.
TEST(SegmentTest, SetRangeKeepsBufferAndRestoredBytes) {
    Segment segment(0, 16, 0);
    ASSERT_TRUE(segment.allocateBuffer());
    EXPECT_EQ(segment.bufferSize(), 16u);
    uint8_t* buffer = segment.writableAt(0);
    ASSERT_NE(buffer, nullptr);
    segment.setDownloaded(7);
    // The range now ends at 32 + 8 - 1 = 39, while the buffer keeps its 16 bytes although the
    // length is down to 8.
    segment.setRange(32, 8, 1);
    EXPECT_EQ(segment.firstChunk(), buffer);
    EXPECT_EQ(segment.downloaded(), 7u);
    EXPECT_EQ(segment.end(), 39u);
    EXPECT_TRUE(segment.allocateBuffer(1000)) << "an existing buffer is kept";
    EXPECT_EQ(segment.bufferSize(), 16u);

    // Resetting the progress forgets the count alone; clear gives up the buffer too.
    segment.resetProgress();
    EXPECT_EQ(segment.downloaded(), 0u);
    EXPECT_EQ(segment.firstChunk(), buffer);
    segment.clear();
    EXPECT_EQ(segment.firstChunk(), nullptr);
}

// Uses a segment of two full chunks and a 10-byte tail, so chunk borders and the short last chunk
// are both met. Writable memory is contiguous only inside one chunk, so a range that crosses a
// border has to be handled piece by piece.
TEST(SegmentTest, ChunksAreContiguousWithinAndReleasedOnlyWhenWhollyWritten) {
    ChunkPool chunks(kSegmentChunkSize);
    Segment segment(0, 2 * kSegmentChunkSize + 10, 0, &chunks);
    ASSERT_TRUE(segment.allocateBuffer());
    // The room is counted to the end of the chunk that holds the offset, not to the end of the
    // segment.
    EXPECT_EQ(segment.roomAt(5), kSegmentChunkSize - 5);
    EXPECT_EQ(segment.roomAt(2 * kSegmentChunkSize), 10u) << "the last chunk ends with the segment";
    // This offset equals the length, one past the last byte, so there is no room and no address to
    // write to.
    EXPECT_EQ(segment.roomAt(2 * kSegmentChunkSize + 10), 0u);
    EXPECT_EQ(segment.writableAt(2 * kSegmentChunkSize + 10), nullptr);

    // Restored bytes that run into the second chunk, then read back piece by piece.
    std::string written;
    // The range takes the last 3 bytes of the first chunk and the first 3 of the second, so the
    // callback runs twice.
    ASSERT_TRUE(segment.forEachPiece(
        kSegmentChunkSize - 3, 6, true, [](uint32_t offset, uint8_t* bytes, uint32_t length) {
            // The offset passed in counts from the start of the segment, not of the range or the
            // piece. Taking off the range's start gives 'a' to 'c' in the first piece, and the
            // second, at offset kSegmentChunkSize, begins with 'a' + 3 = 'd'.
            for (uint32_t i = 0; i < length; ++i)
                bytes[i] = static_cast<uint8_t>('a' + offset + i - (kSegmentChunkSize - 3));
            return true;
        }));
    std::vector<uint32_t> pieces;
    // With false as the third argument a chunk that is not there makes the call fail, as the
    // released one does below.
    ASSERT_TRUE(
        segment.forEachPiece(kSegmentChunkSize - 3, 6, false, [&](uint32_t, uint8_t* bytes, uint32_t length) {
            pieces.push_back(length);
            written.append(reinterpret_cast<const char*>(bytes), length);
            return true;
        }));
    EXPECT_EQ(pieces, (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(written, "abcdef");

    // The bound lies one byte into the second chunk, so only the first chunk is wholly below it
    // and may go.
    segment.releaseChunksBelow(kSegmentChunkSize + 1);
    EXPECT_EQ(segment.firstChunk(), nullptr);
    EXPECT_FALSE(segment.forEachPiece(0, 1, false, [](uint32_t, uint8_t*, uint32_t) { return true; }))
        << "a released chunk is not there to write";
    // The 'd' written above is still the second chunk's first byte, so its memory was neither
    // released nor replaced.
    EXPECT_TRUE(segment.forEachPiece(kSegmentChunkSize, 3, false, [](uint32_t, uint8_t* bytes, uint32_t) {
        return bytes[0] == 'd';
    })) << "the chunk not yet wholly written stays";
}

// A pool of 4 slots takes indexes 0 to 3, so 4 is the first one refused. After each refusal the
// same pool goes on serving valid indexes.
TEST(SegmentPoolTest, OutOfBoundIndexIsReportedAndThePoolStaysUsable) {
    CapturingLogger logger;
    SegmentPool pool(&logger);
    ASSERT_TRUE(pool.initialize(4));
    Segment* segment = nullptr;
    EXPECT_FALSE(pool.createAndGetSegmentFromPool(4, &segment));
    EXPECT_TRUE(
        logger.contains(orra::LogLevel::Warn, L"createAndGetSegmentFromPool : index (4) out of bound (4)"));
    EXPECT_FALSE(pool.createAndGetSegmentFromPool(1, nullptr));
    EXPECT_TRUE(logger.contains(L"createAndGetSegmentFromPool: null param"));
    ASSERT_TRUE(pool.createAndGetSegmentFromPool(3, &segment));
    ASSERT_NE(segment, nullptr);
    // A segment from the pool has length 0 until its caller sets a range.
    EXPECT_EQ(segment->length(), 0u);
    EXPECT_EQ(pool.segmentAt(3), segment);
    EXPECT_FALSE(pool.freeSegmentInPool(4));
    EXPECT_TRUE(logger.contains(L"freeSegmentInPool : index (4) out of bound (4)"));
    EXPECT_TRUE(pool.freeSegmentInPool(3));
    EXPECT_TRUE(pool.freeSegmentInPool(3)) << "an empty slot is fine";
    EXPECT_EQ(pool.segmentAt(3), nullptr);
}

// Asking again for a taken slot succeeds and gives a segment without the old range or buffer. The
// pointer from the first call is not used after the second, since its segment has been replaced.
TEST(SegmentPoolTest, ReusedSlotGetsAFreshSegment) {
    SegmentPool pool;
    ASSERT_TRUE(pool.initialize(2));
    Segment* first = nullptr;
    ASSERT_TRUE(pool.createAndGetSegmentFromPool(0, &first));
    first->setRange(10, 20, 0);
    ASSERT_TRUE(first->allocateBuffer());
    Segment* second = nullptr;
    ASSERT_TRUE(pool.createAndGetSegmentFromPool(0, &second));
    EXPECT_EQ(second->length(), 0u);
    EXPECT_EQ(second->firstChunk(), nullptr);
}

// Growth keeps existing segments at their addresses, so pointers handed out earlier stay usable.
// Only one doubling is made for a request.
TEST(SegmentPoolTest, NextSegmentGrowsThePoolToTwiceItsSlots) {
    CapturingLogger logger;
    SegmentPool pool(&logger);
    ASSERT_TRUE(pool.initialize(4));
    Segment* kept = nullptr;
    ASSERT_TRUE(pool.createNextSegmentInPool(1, &kept));
    kept->setRange(5, 5, 1);
    Segment* segment = nullptr;
    // Index 4 is the first beyond the four slots, so the pool doubles to 8 and then fills the
    // slot.
    ASSERT_TRUE(pool.createNextSegmentInPool(4, &segment));
    EXPECT_EQ(pool.slotCount(), 8u);
    EXPECT_EQ(pool.segmentAt(1), kept) << "growing keeps the segments";
    EXPECT_EQ(kept->start(), 5u);

    SegmentPool other(&logger);
    ASSERT_TRUE(other.initialize(4));
    // Doubling 4 slots gives indexes 0 to 7, which still leaves 9 out of reach.
    EXPECT_FALSE(other.createNextSegmentInPool(9, &segment));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Warn, L"too big index for a basic pool"));
    EXPECT_FALSE(other.createNextSegmentInPool(0, nullptr));
    EXPECT_TRUE(logger.contains(L"createNextSegmentInPool: null param"));

    SegmentPool empty;
    // Twice zero slots is still zero.
    EXPECT_FALSE(empty.createNextSegmentInPool(0, &segment)) << "a pool with no slots cannot grow";
}

TEST(SegmentPoolTest, InitializeReleasesEverySegment) {
    SegmentPool pool;
    ASSERT_TRUE(pool.initialize(3));
    Segment* segment = nullptr;
    ASSERT_TRUE(pool.createAndGetSegmentFromPool(2, &segment));
    // A second initialize drops the segment at index 2 along with the old slots, so the pointer to
    // it must not be used from here on.
    ASSERT_TRUE(pool.initialize(1));
    EXPECT_EQ(pool.slotCount(), 1u);
    EXPECT_EQ(pool.segmentAt(0), nullptr);
    // Freeing everything removes the slots as well as the segments, so even index 0 is out of
    // bound until the pool is initialized again.
    pool.freeAll();
    EXPECT_EQ(pool.slotCount(), 0u);
    EXPECT_FALSE(pool.createAndGetSegmentFromPool(0, &segment));
}

class OutputFileTest : public testing::Test {
  protected:
    // Puts a file with these bytes in the scratch folder and returns its wide path, the form that
    // open takes. Tests need it because open refuses a file that does not exist.
    std::wstring create(std::string_view name, std::string_view bytes) {
        writeFileBytes(folder.file(std::string(name)), bytes);
        return folder.file(std::string(name)).wstring();
    }
    ScratchFolder folder;
    CapturingLogger logger;
};

TEST_F(OutputFileTest, OpenNeedsAnExistingRegularFileAndNoLink) {
    OutputFile file(&logger);
    EXPECT_FALSE(file.open(folder.file("missing").wstring()));
    EXPECT_EQ(file.getError().errorType, ErrorType::FileSystem);
    // The code is not a raw errno: a missing file would give ENOENT, which is 2 on Linux.
    EXPECT_EQ(file.getError().systemCode, 3);
    EXPECT_TRUE(logger.contains(orra::LogLevel::Error, L"Failed to init file at "));
    EXPECT_TRUE(logger.contains(L". The error code is 3\n"));

    EXPECT_FALSE(file.open(folder.path().wstring())) << "a folder is not a file";
    const std::wstring real = create("real", "data");
    fs::create_symlink(folder.file("real"), folder.file("link"));
    // The link's target is a regular file that opens by its own path below, so the refusal is
    // about the link itself.
    EXPECT_FALSE(file.open(folder.file("link").wstring()));
    EXPECT_EQ(file.getError().systemCode, 5);

    ASSERT_TRUE(file.open(real));
    EXPECT_EQ(file.path(), real);
    EXPECT_TRUE(file.close());
    EXPECT_TRUE(file.close()) << "closing a closed file is fine";
    EXPECT_TRUE(logger.contains(L"before closing"));
}

TEST_F(OutputFileTest, ReadAllReadsTheRestWithATerminatingZero) {
    OutputFile file(&logger);
    ASSERT_TRUE(file.open(create("data", "0123456789")));
    std::unique_ptr<uint8_t[]> data;
    uint64_t length = 0;
    // Reading starts at offset 4 of 10 bytes, which leaves 6. The string below is built without a
    // length, so it relies on the terminating zero, which the length does not count.
    ASSERT_TRUE(file.readAll(data, length, 4));
    ASSERT_EQ(length, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get())), "456789");

    // A start equal to the file size succeeds with no data. The buffer from the read before is
    // dropped, so the caller sees null and not old bytes.
    ASSERT_TRUE(file.readAll(data, length, 10));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(logger.contains(L"start address to read the file is past the file size."));

    // The last argument is the largest length accepted; the 10 bytes from offset 0 exceed 5.
    EXPECT_FALSE(file.readAll(data, length, 0, 5)) << "longer than the caller allows";
}

TEST_F(OutputFileTest, ReadAllOfAnEmptyFileGivesNoData) {
    OutputFile file;
    ASSERT_TRUE(file.open(create("empty", "")));
    std::unique_ptr<uint8_t[]> data;
    // A start value other than 0 shows that the call itself sets the length.
    uint64_t length = 99;
    EXPECT_TRUE(file.readAll(data, length, 0));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data, nullptr);
}

TEST_F(OutputFileTest, ClosedFileRefusesEveryTransfer) {
    OutputFile file(&logger);
    uint8_t buffer[4] = {};
    std::unique_ptr<uint8_t[]> data;
    uint64_t length = 0;
    EXPECT_FALSE(file.readAll(data, length, 0));
    EXPECT_FALSE(file.readSegment(0, buffer, 4));
    EXPECT_FALSE(file.writeSegment(0, buffer, 4));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Trace, L"file handler to read not initialized"));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Trace, L"file handler not initialized"));
}

TEST_F(OutputFileTest, SegmentsGoToTheirOffsetsBeyondFourGigabytes) {
    OutputFile file;
    ASSERT_TRUE(file.open(create("sparse", "")));
    // Cut to 32 bits this offset would be 100 and the file would end at 103, which the size check
    // would catch.
    const uint64_t offset = (4ull << 30) + 100;
    const uint8_t payload[] = {'a', 'b', 'c'};
    ASSERT_TRUE(file.writeSegment(offset, payload, 3));
    uint64_t size = 0;
    ASSERT_TRUE(file.size(size));
    EXPECT_EQ(size, offset + 3);
    uint8_t back[3] = {};
    ASSERT_TRUE(file.readSegment(offset, back, 3));
    EXPECT_EQ(std::string(back, back + 3), "abc");
}

// Emptying a file that holds nothing must succeed without touching it, and a closed file cannot be
// emptied at all. The size is 0 in both cases afterwards, so only the modification time tells
// whether a cut was made.
TEST_F(OutputFileTest, EmptyCutsOnlyAFileThatHoldsBytes) {
    // An old modification time shows whether the file was cut: any cut, even to its own size, renews it.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    struct Case {
        std::string_view bytes;
        bool cut;
    };
    for (const Case& c : {Case{"", false}, Case{"tail of an earlier attempt", true}}) {
        SCOPED_TRACE(std::string(c.bytes));
        const std::wstring path = create("empty-me", c.bytes);
        // The time is set back after the bytes are written, since writing them renews it.
        fs::last_write_time(folder.file("empty-me"), old);
        OutputFile file(&logger);
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(file.empty());
        uint64_t size = 99;
        ASSERT_TRUE(file.size(size));
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(fs::last_write_time(folder.file("empty-me")) != old, c.cut);
    }
    OutputFile closed(&logger);
    EXPECT_FALSE(closed.empty());
}

// A download keeps the descriptor its create step made; a retry from 0 must still start from an empty
// file once anything was written through it, or the old tail would survive a shorter answer.
TEST_F(OutputFileTest, AdoptedEmptyFileIsCutAgainOnceWrittenOrExtended) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    const uint8_t payload[] = {'a', 'b', 'c'};
    struct Case {
        const char* name;
        std::string_view bytes;  // in the file when it is handed over
        // What the caller claims about the file at the hand-over. It is false only for the file
        // that still has bytes in it.
        bool toldEmpty;
        void (*change)(OutputFile&, const uint8_t*);  // between the hand-over and the check
        // Whether the later call to empty is expected to cut the file, seen by its modification
        // time.
        bool cut;
    };
    const Case cases[] = {
        {"untouched new file", "", true, [](OutputFile&, const uint8_t*) {}, false},
        {"written", "", true, [](OutputFile& f, const uint8_t* p) { ASSERT_TRUE(f.writeSegment(0, p, 3)); },
         true},
        {"extended", "", true, [](OutputFile& f, const uint8_t*) { ASSERT_TRUE(f.truncate(5)); }, true},
        {"emptied then written", "", true,
         [](OutputFile& f, const uint8_t* p) {
             // A file known to be empty loses that standing with the next write, so the second
             // call to empty has to cut again. The write at offset 1 leaves 4 bytes.
             ASSERT_TRUE(f.empty());
             ASSERT_TRUE(f.writeSegment(1, p, 3));
         },
         true},
        {"handed over with bytes", "stale tail", false, [](OutputFile&, const uint8_t*) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = create("kept", c.bytes);
        platform::File descriptor;
        ASSERT_TRUE(descriptor.open(StringUtils::toUTF8(path), platform::OpenMode::ReadWrite));
        OutputFile file(&logger);
        file.adopt(path, std::move(descriptor), c.toldEmpty);
        EXPECT_EQ(file.path(), path);
        c.change(file, payload);
        // Set after the change, because a write or truncate there renews the time too and would be
        // taken for the cut.
        fs::last_write_time(folder.file("kept"), old);
        ASSERT_TRUE(file.empty());
        uint64_t size = 99;
        ASSERT_TRUE(file.size(size));
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(fs::last_write_time(folder.file("kept")) != old, c.cut);
        ASSERT_TRUE(file.close());
        EXPECT_FALSE(file.empty()) << "a closed file is not known to be empty";
    }
}

TEST_F(OutputFileTest, ShortReadFailsWithTheReadMessage) {
    OutputFile file(&logger);
    ASSERT_TRUE(file.open(create("short", "12345")));
    uint8_t buffer[10] = {};
    // Ten bytes are asked of a file with five. A partial read counts as a failure and not as a
    // shorter success.
    EXPECT_FALSE(file.readSegment(0, buffer, 10));
    EXPECT_EQ(file.getError().errorType, ErrorType::FileSystem);
    EXPECT_EQ(file.getError().systemCode, 38);
    EXPECT_EQ(file.getError().message, L"Failed to read the segment from the downloaded file");
    EXPECT_TRUE(logger.contains(orra::LogLevel::Error, L"failed to read data. Error code - 38"));
}

// A file-size limit makes the system write 9 of 10 bytes, as a nearly full disk would.
TEST_F(OutputFileTest, ShortWriteFailsWithTheWriteMessage) {
    const std::wstring path = create("limited", "");
    // The limit and the ignored signal hold for a whole process, so they are set in a child and
    // leave the other tests alone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going past the size limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write comes back with an error that can be checked.
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {9, 9};
        setrlimit(RLIMIT_FSIZE, &limit);
        OutputFile file;
        const uint8_t bytes[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
        // Each step has its own exit code, so the parent's last check names the one that failed.
        // _exit leaves out the exit handlers and the stdio buffers copied from the parent.
        if (!file.open(path)) _exit(10);
        if (file.writeSegment(0, bytes, 10)) _exit(11);
        const ErrorRecord error = file.getError();
        if (error.message != L"Failed to write the segment in the file which is to be downloaded") _exit(12);
        if (error.errorType != ErrorType::FileSystem || error.systemCode == 0) _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False when a signal killed the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The 9 bytes that fitted stay in the file: a failed write is not rolled back.
    EXPECT_EQ(readFileBytes(folder.file("limited")), "012345678");
}

}  // namespace
}  // namespace download
