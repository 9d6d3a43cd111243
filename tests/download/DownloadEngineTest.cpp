// The download engine through its public interface, against nginx and the in-process fault server.

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "DownloadClient.h"
#include "download/EngineErrors.h"
#include "support/DownloadFaultServer.h"
#include "support/NginxServer.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

using namespace download_testing;
using testing_support::DownloadFaultServer;
using testing_support::FaultKind;
using testing_support::FaultReply;
using testing_support::FaultRequest;
using testing_support::NginxServer;
using testing_support::readFileBytes;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

constexpr size_t kMiB = 1048576;

// GoogleTest builds a new fixture object for each test, so each test here has its own nginx and
// its own target folder, and a file left by one test cannot collide with the download of another.
class NginxDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp returns at once and keeps the test body from running, so a machine
        // without nginx reports skipped tests, not failed ones.
        if (!nginx_.started()) GTEST_SKIP() << "nginx is not available: " << nginx_.reason();
    }
    NginxServer nginx_;
    ScratchFolder target_;
};

TEST_F(NginxDownloadTest, HappyPathIsByteIdenticalAndLeavesOnlyTheTarget) {
    // The extra byte makes the size odd, 10485761, so no even block size divides it and the end of
    // the file has to be handled as a partial block.
    const std::string content = randomBytes(10 * kMiB + 1);
    writeFileBytes(nginx_.root() / "file.bin", content);
    DownloadClient client;
    DownloadProgress progress;
    // A return of 0 means that the download ran to an end, not that it succeeded: the name
    // collision test below also gets 0, with state Failed. The outcome has to be read from
    // progress.state.
    ASSERT_EQ(client.download(inputFor(nginx_.wideUrl("/file.bin"), target_.path(), L"copy.bin"), progress), 0);
    ASSERT_EQ(progress.state, stateOf(DownloadState::Completed)) << client.errorInfo().code;
    EXPECT_EQ(progress.downloadedBytes, content.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both multi-megabyte strings when
    // they differ.
    EXPECT_TRUE(readFileBytes(target_.file("copy.bin")) == content);
    // The listing must match exactly, so a temporary or resume file left beside the finished copy
    // fails the test.
    EXPECT_EQ(folderEntries(target_.path()), std::vector<std::string>{"copy.bin"});
}

TEST_F(NginxDownloadTest, NameTakenFromTheUrlAndAFolderThatIsCreated) {
    const std::string content = randomBytes(3 * kMiB + 17);
    writeFileBytes(nginx_.root() / "named.bin", content);
    DownloadClient client;
    DownloadProgress progress;
    // Two levels, a and then b, are missing below the target folder, so creating just the last one
    // would not be enough.
    const auto folder = target_.file("a/b");
    ASSERT_EQ(client.download(inputFor(nginx_.wideUrl("/named.bin"), folder, L""), progress), 0);
    ASSERT_EQ(progress.state, stateOf(DownloadState::Completed)) << client.errorInfo().code;
    EXPECT_TRUE(readFileBytes(folder / "named.bin") == content);
}

TEST_F(NginxDownloadTest, GzipStreamIsDecodedIntoTheTarget) {
    // One repeated character compresses to far fewer than 300000 bytes, so a target holding the
    // raw gzip body would differ in length as well as in content.
    const std::string plain(300000, 'z');
    writeFileBytes(nginx_.root() / "page.txt", plain);
    // The same text, gzip-compressed by the system's gzip.
    writeFileBytes(nginx_.root() / "page.txt.src", plain);
    // With -c, gzip keeps its input and writes to standard output, which the shell redirects to
    // page.txt.gz beside page.txt. A nonzero exit status ends the test here, before a download
    // that would have no archive to draw on.
    ASSERT_EQ(std::system(("gzip -c " + (nginx_.root() / "page.txt.src").string() + " > " +
                           (nginx_.root() / "page.txt.gz").string())
                              .c_str()),
              0);
    DownloadClient client;
    DownloadInput input = inputFor(nginx_.wideUrl("/page.txt"), target_.path(), L"page.txt");
    // A range cut from the middle of a gzip body cannot be decoded on its own, and the body's
    // length is not the 300000 bytes that end up on disk, so this case uses one stream and no size
    // query.
    input.preference.singleStreamWithoutSizeQuery = true;
    DownloadProgress progress;
    ASSERT_EQ(client.download(input, progress), 0);
    ASSERT_EQ(progress.state, stateOf(DownloadState::Completed)) << client.errorInfo().code;
    EXPECT_TRUE(readFileBytes(target_.file("page.txt")) == plain);
    EXPECT_EQ(folderEntries(target_.path()), std::vector<std::string>{"page.txt"});
}

// A collision does not throw the transfer away: copy.bin keeps its 12 old bytes, while the full 2
// MiB stay beside it under the temporary name.
TEST_F(NginxDownloadTest, NameCollisionEndsWithTargetExistsAndKeepsBothFiles) {
    const std::string content = randomBytes(2 * kMiB);
    writeFileBytes(nginx_.root() / "file.bin", content);
    writeFileBytes(target_.file("copy.bin"), "already here");
    DownloadClient client;
    DownloadProgress progress;
    ASSERT_EQ(client.download(inputFor(nginx_.wideUrl("/file.bin"), target_.path(), L"copy.bin"), progress), 0);
    EXPECT_EQ(progress.state, stateOf(DownloadState::Failed));
    EXPECT_EQ(client.errorInfo().code, download::kErrorTargetExists);
    EXPECT_EQ(readFileBytes(target_.file("copy.bin")), "already here");
    EXPECT_TRUE(readFileBytes(target_.file("copy.bin.dlrsdownload")) == content);
}

// Descriptors of this process open on `path`.
size_t descriptorsOn(const std::filesystem::path& path) {
    // Each entry of /proc/self/fd is a symbolic link to whatever the descriptor is open on, as an
    // absolute path, so `path` has to be absolute too.
    size_t count = 0;
    // With an error code the iterator's constructor does not throw: if the folder cannot be
    // opened, the loop has no entries and the count stays 0.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        // Other threads may close a descriptor between the listing and this read, so a link that
        // cannot be read is passed over instead of ending the test.
        std::error_code unreadable;
        const std::filesystem::path opened = std::filesystem::read_symlink(entry.path(), unreadable);
        // Linux appends " (deleted)" to the link of a file that was unlinked while open. Without
        // the second comparison, a descriptor left on a removed temporary file would go uncounted.
        if (!unreadable && (opened == path || opened.string() == path.string() + " (deleted)")) ++count;
    }
    return count;
}

// A download writes through the descriptor its create step opened: a temporary file left by an earlier run
// (longer than this answer) must still be cut, and no descriptor may outlive the download, finished or
// stopped.
TEST_F(NginxDownloadTest, TemporaryFileOfAnEarlierRunIsRewrittenAndNoDescriptorOutlivesTheDownload) {
    const std::string content = randomBytes(2 * kMiB + 5);
    writeFileBytes(nginx_.root() / "file.bin", content);
    const std::filesystem::path temporary = target_.file("copy.bin.dlrsdownload");
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single ? "single stream without a size query" : "segmented");
        DownloadInput input = inputFor(nginx_.wideUrl("/file.bin"), target_.path(), L"copy.bin");
        input.preference.singleStreamWithoutSizeQuery = single;
        // The leftover is 3145728 bytes and the answer 2097157, so a file that was overwritten but
        // not cut would end in 1048571 stray 'x' bytes and fail the comparison below.
        writeFileBytes(temporary, std::string(3 * kMiB, 'x'));
        DownloadClient client;
        DownloadProgress progress;
        ASSERT_EQ(client.download(input, progress), 0);
        ASSERT_EQ(progress.state, stateOf(DownloadState::Completed)) << client.errorInfo().code;
        EXPECT_TRUE(readFileBytes(target_.file("copy.bin")) == content);
        EXPECT_EQ(folderEntries(target_.path()), std::vector<std::string>{"copy.bin"});
        // The link in /proc follows a rename, so a descriptor opened under the temporary name and
        // never closed would show up under the final name by now.
        EXPECT_EQ(descriptorsOn(target_.file("copy.bin")), 0u);
        EXPECT_EQ(uninitFileDownloader(client.handle()), 0);
        // A copy.bin still in place would make the next download end with the target-exists error.
        std::filesystem::remove(target_.file("copy.bin"));

        ASSERT_EQ(client.begin(input), 0);
        // The stop races with a short local transfer, so it may come before or after the file gets
        // its final name. That is why both names are checked for descriptors.
        EXPECT_EQ(stopFileDownload(client.handle()), 0);
        EXPECT_EQ(descriptorsOn(temporary), 0u) << "after a stop";
        EXPECT_EQ(descriptorsOn(target_.file("copy.bin")), 0u) << "after a stop";
        EXPECT_EQ(uninitFileDownloader(client.handle()), 0);
        // std::filesystem::remove returns false for a missing file and does not throw, so both
        // names can be cleared whichever of them exists.
        std::filesystem::remove(target_.file("copy.bin"));
        std::filesystem::remove(temporary);
    }
}

TEST_F(NginxDownloadTest, MissingFileIsFatalWithNotFound) {
    DownloadClient client;
    DownloadInput input = inputFor(nginx_.wideUrl("/missing.bin"), target_.path(), L"missing.bin");
    // The missing file is noticed while the download is being started: begin itself fails, so
    // there is no end to wait for, and the folder must still be empty.
    EXPECT_EQ(client.begin(input), -1);
    EXPECT_EQ(client.errorInfo().code, download::kErrorNotFound);
    EXPECT_TRUE(folderEntries(target_.path()).empty());
}

// A file just over 4 GiB (5 GiB when memory allows) written sparse, fetched into a tmpfs folder.
TEST_F(NginxDownloadTest, SparseFileBeyondFourGibibytes) {
    const std::filesystem::path shm = "/dev/shm";
    struct statvfs space {};
    // Files on tmpfs live in memory, so two limits apply: the free physical pages of the machine
    // and the space the mount still grants.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const uint64_t available = static_cast<uint64_t>(pages) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    if (statvfs(shm.c_str(), &space) != 0) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const uint64_t shmFree = static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
    const uint64_t gib = 1ull << 30;
    uint64_t size = 5 * gib + 123;
    // The larger size needs 4 GiB of memory beyond the file and 1 GiB of spare room on the mount.
    // With 8 GiB of memory free, 5 GiB + 123 would need just over 9 GiB, so the size drops to 4
    // GiB + 123; that needs just over 6 GiB in the next check, and the test runs.
    if (available < size + 4 * gib || shmFree < size + gib) size = 4 * gib + 123;
    if (available < size + 2 * gib || shmFree < size + gib) {
        GTEST_SKIP() << "not enough memory for a " << size << " byte download on tmpfs";
    }
    // Holes everywhere but a few marked places around the 4 GiB boundary and the end.
    const auto source = nginx_.root() / "sparse.bin";
    // "boundary" starts three bytes below 4 GiB and ends five bytes above it, so an offset cut to
    // 32 bits would put its last part at the start of the file, over "start". The tail mark ends
    // exactly at `size`.
    const std::pair<uint64_t, std::string> marks[] = {
        {0, "start"}, {(4ull << 30) - 3, "boundary"}, {size - 5, "tail!"}};
    {
        // The surrounding block closes the stream, which flushes its buffer before the file is
        // resized.
        std::ofstream file(source, std::ios::binary);
        for (const auto& [offset, text] : marks) {
            file.seekp(static_cast<std::streamoff>(offset));
            file.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
    }
    std::filesystem::resize_file(source, size);

    // Lends its last path part, together with the process id, to the name of the folder in
    // /dev/shm; the download itself does not go here.
    ScratchFolder scratch;
    const auto folder = shm / ("download-test-" + std::to_string(getpid()) + "-" +
                               scratch.path().filename().string());
    std::filesystem::create_directories(folder);
    // Removes the folder on each way out, including the return of a failed ASSERT; otherwise
    // gigabytes of memory would stay taken after the test. It is declared before the client and so
    // destroyed after it, once the client has let go of its files.
    struct Remove {
        std::filesystem::path path;
        ~Remove() { std::filesystem::remove_all(path); }
    } remove{folder};

    DownloadClient client;
    DownloadInput input = inputFor(nginx_.wideUrl("/sparse.bin"), folder, L"sparse.bin", 8, 4194304);
    DownloadProgress progress;
    ASSERT_EQ(client.download(input, progress, std::chrono::minutes(5)), 0);
    ASSERT_EQ(progress.state, stateOf(DownloadState::Completed)) << client.errorInfo().code;
    EXPECT_EQ(std::filesystem::file_size(folder / "sparse.bin"), size);

    std::ifstream left(source, std::ios::binary);
    std::ifstream right(folder / "sparse.bin", std::ios::binary);
    // Comparing block by block keeps memory use at 32 MiB, where reading both files whole would
    // take more than 8 GiB.
    std::vector<char> a(16 * kMiB), b(16 * kMiB);
    uint64_t offset = 0;
    bool identical = true;
    // For 4 GiB + 123 bytes this takes 256 full blocks and one of 123. The last read hits the end
    // of the file and sets the stream's fail bit, so gcount, not the stream state, tells how much
    // there is to compare.
    while (identical && offset < size) {
        left.read(a.data(), static_cast<std::streamsize>(a.size()));
        right.read(b.data(), static_cast<std::streamsize>(b.size()));
        const auto got = left.gcount();
        identical = got == right.gcount() && std::equal(a.begin(), a.begin() + got, b.begin());
        offset += static_cast<uint64_t>(got);
        // With nothing read, `offset` no longer moves and the loop would not end by itself.
        if (got == 0) break;
    }
    EXPECT_TRUE(identical) << "first difference in the 16 MiB block at " << offset;
}

// Keeps the expected bytes beside a server that serves them, so each test sets a rule for how
// requests are answered and then compares the result with content_.
class FaultDownloadTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, not of this list, so content_ has
    // to stay declared before server_, which is built from it.
    FaultDownloadTest() : content_(randomBytes(6 * kMiB + 321)), server_(content_) {}
    void SetUp() override { ASSERT_TRUE(server_.started()); }

    DownloadInput input(uint32_t threads = 4) const {
        return inputFor(server_.url(), target_.path(), L"copy.bin", threads, 1048576);
    }
    // A failed ASSERT returns from this helper and not from the calling test, which then carries
    // on. The bytes are compared with content_, so a test that changes what the server offers has
    // to update content_ as well.
    void expectComplete(DownloadClient& client, const DownloadProgress& progress) {
        ASSERT_EQ(progress.state, stateOf(DownloadState::Completed)) << client.errorInfo().code;
        EXPECT_TRUE(readFileBytes(target_.file("copy.bin")) == content_);
        EXPECT_EQ(folderEntries(target_.path()), std::vector<std::string>{"copy.bin"});
    }

    std::string content_;
    DownloadFaultServer server_;
    ScratchFolder target_;
};

TEST_F(FaultDownloadTest, ServerIgnoringRangesFallsBackToOneStream) {
    // The rule holds for each request, the range probe included, so the engine meets the refusal
    // before it has split the file.
    server_.setRule([](const FaultRequest&) { return FaultReply{FaultKind::IgnoreRange}; });
    DownloadClient client;
    DownloadProgress progress;
    ASSERT_EQ(client.download(input(), progress), 0);
    expectComplete(client, progress);
    // The range probe, then one stream for the whole file.
    EXPECT_EQ(server_.getCount(), 2u);
}

TEST_F(FaultDownloadTest, StreamShorterThanItsKnownSizeIsRetriedNeverCompleted) {
    struct Case {
        const char* name;
        FaultKind kind;
    };
    // The chunked variant is the harder one: such an answer carries no Content-Length and ends in
    // a regular way, so nothing but the size learned earlier shows that half is missing.
    for (const Case& fault :
         {Case{"short length", FaultKind::ShortRange}, Case{"short chunked", FaultKind::ShortRangeChunked}}) {
        SCOPED_TRACE(fault.name);
        // Both cases share the fixture's folder, and the copy.bin of the first would make the
        // second end with the target-exists error.
        std::filesystem::remove_all(target_.path());
        std::filesystem::create_directories(target_.path());
        // The range probe is refused, so one stream follows; its first answer ends, cleanly, after half.
        auto streams = std::make_shared<std::atomic<uint32_t>>(0);
        // The server keeps the rule after this loop pass is over, so the counter is shared by
        // pointer instead of captured by reference; it is atomic because requests may be answered
        // on other threads.
        server_.setRule([kind = fault.kind, streams](const FaultRequest& request) {
            if (request.method != "GET") return FaultReply{};
            if (request.hasRange) return FaultReply{FaultKind::IgnoreRange};
            // The first unranged GET gets the short answer and the second a full one, which gives
            // the count of exactly two streams expected below.
            return ++*streams == 1 ? FaultReply{kind} : FaultReply{};
        });
        DownloadClient client;
        DownloadProgress progress;
        ASSERT_EQ(client.download(input(), progress), 0);
        expectComplete(client, progress);
        EXPECT_EQ(streams->load(), 2u);
    }
}

TEST_F(FaultDownloadTest, RangeAnswersThatAreWrongAreRetriedNeverWritten) {
    struct Case {
        const char* name;
        FaultKind kind;
    };
    // Either answer would damage the file if it were written: the short one leaves a gap in its
    // segment, and the 200 carries the file from its first byte, not from the start of the range.
    for (const Case& fault : {Case{"short 206", FaultKind::ShortBody}, Case{"200 to a range", FaultKind::IgnoreRange}}) {
        SCOPED_TRACE(fault.name);
        std::filesystem::remove_all(target_.path());
        std::filesystem::create_directories(target_.path());
        // The probe passes; then every third segment request gets the faulty answer once.
        server_.setRule([kind = fault.kind](const FaultRequest& request) {
            // Of the numbers these bounds let through, 3, 6 and 9 get the faulty answer; a retry
            // comes under a new number, so it can succeed.
            if (request.number > 1 && request.number % 3 == 0 && request.number < 12) return FaultReply{kind};
            return FaultReply{};
        });
        DownloadClient client;
        DownloadProgress progress;
        ASSERT_EQ(client.download(input(), progress), 0);
        expectComplete(client, progress);
    }
}

TEST_F(FaultDownloadTest, RepeatedBusyAnswersHalveTheActiveThreads) {
    for (const int status : {503, 429}) {
        SCOPED_TRACE(status);
        std::filesystem::remove_all(target_.path());
        std::filesystem::create_directories(target_.path());
        // Fewer refusals than the retry limit, so the download goes on, with fewer connections.
        const uint32_t before = server_.getCount();
        server_.setRule([status, before](const FaultRequest& request) {
            // Request numbers run on from the first status to the second, so they are counted from
            // this case's own start: 1 is answered normally and 2 to 11 are refused, ten refusals
            // in all.
            const uint32_t number = request.number - before;
            if (number > 1 && number < 12) return FaultReply{FaultKind::Status, status};
            return FaultReply{};
        });
        // Slows the transfer enough for the 10 ms polling below to catch the reduced thread count
        // before the file is finished.
        server_.setBytesPerSecond(kMiB);
        DownloadClient client;
        DownloadInput all = input(8);
        // An adaptive download starts with half its workers, here 4 of 8, and would meet the limit
        // of 4 below without a single refusal. With the control off, just the busy answers can
        // bring the number down.
        all.adaptiveThreadControl = false;
        ASSERT_EQ(client.begin(all), 0);
        // Starts above the 8 threads asked for, so the first usable sample replaces it.
        uint32_t fewest = 100;
        DownloadProgress progress;
        while (!isFinalState(progress.state)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            (void)getFileDownloadProgress(client.handle(), progress);
            DownloadStatistics statistics;
            // Samples of zero are left out because they would pass the check below without showing
            // that the threads were halved.
            if (getFileDownloadStatistics(client.handle(), statistics) == 0 && statistics.activeThreads > 0) {
                fewest = std::min(fewest, statistics.activeThreads);
            }
        }
        expectComplete(client, progress);
        // One halving takes 8 to 4; a further one is allowed, hence "at most".
        EXPECT_LE(fewest, 4u);
    }
}

TEST_F(FaultDownloadTest, AdaptiveDownloadStartsWithHalfItsWorkers) {
    // Without a limit the file could be finished before the thread count is sampled.
    server_.setBytesPerSecond(kMiB);
    DownloadClient client;
    ASSERT_EQ(client.begin(input(3)), 0);
    DownloadStatistics statistics;
    // Bounds the wait, so an engine that never gets two threads going fails the check after five
    // seconds instead of hanging the test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The two workers start their jobs one after the other: a sample between them sees one.
    while (statistics.activeThreads < 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(getFileDownloadStatistics(client.handle(), statistics), 0);
    }
    // Three workers, two of them active; the controller adds the third only after several samples.
    EXPECT_EQ(statistics.activeThreads, 2u);
    EXPECT_EQ(stopFileDownload(client.handle()), 0);
}

TEST_F(FaultDownloadTest, StoppedDownloadStartsAgainAndCompletes) {
    server_.setBytesPerSecond(4 * kMiB);
    DownloadClient client;
    ASSERT_EQ(client.begin(input(2)), 0);
    // Waiting for the first MiB makes sure that the stop hits a transfer under way.
    ASSERT_TRUE(client.waitUntil([](const DownloadProgress& p) { return p.downloadedBytes >= kMiB; }));
    ASSERT_EQ(stopFileDownload(client.handle()), 0);
    server_.setBytesPerSecond(0);
    // The same handle starts again without a new initialisation, so a stop has to leave the
    // download's input in place.
    ASSERT_EQ(startFileDownload(client.handle()), 0) << client.errorInfo().code;
    expectComplete(client, client.waitForEnd());
}

TEST_F(FaultDownloadTest, FatalErrorKeepsTheDataUnlessTheServerNamesAnotherETag) {
    struct Case {
        const char* name;
        bool fileChanged;  // else the re-check itself fails
        int32_t code;
        uint32_t action;
    };
    const Case cases[] = {
        {"re-check fails", false, download::kErrorNotFound, 2},
        {"file changed", true, download::kErrorFileChangedOnServer, 4},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(target_.path());
        std::filesystem::create_directories(target_.path());
        // Puts the first ETag back, so a row does not depend on what the row before it left on the
        // server.
        server_.setContent(content_, "\"v1\"");
        // Every segment is "not found"; the ETag re-check that follows fails, or finds a new version.
        auto fatal = std::make_shared<std::atomic<bool>>(false);
        // Requests numbered above 1 get a 404 and raise the flag. A HEAD that comes after that is
        // the re-check, and the row decides whether it fails or finds "v2". The number is tested
        // first, so a HEAD reaches that branch only with a number of at most 1.
        server_.setRule([this, fatal, changed = row.fileChanged](const FaultRequest& request) {
            if (request.number > 1) {
                *fatal = true;
                return FaultReply{FaultKind::Status, 404};
            }
            if (request.method != "HEAD" || !*fatal) return FaultReply{};
            if (!changed) return FaultReply{FaultKind::Status, 503};
            // The bytes stay the same and only the ETag changes, so the tag alone must be enough
            // for the engine to report a changed file.
            server_.setContent(content_, "\"v2\"");
            return FaultReply{};
        });
        DownloadClient client;
        ASSERT_EQ(client.begin(input(2)), 0);
        const DownloadProgress progress = client.waitForEnd();
        EXPECT_EQ(progress.state, stateOf(DownloadState::Fatal));
        EXPECT_EQ(client.errorInfo().code, row.code);
        EXPECT_EQ(client.errorInfo().action, row.action);
        // Data of an unchanged or unverified version can still serve a later resume, so it stays;
        // data of a replaced version must go.
        EXPECT_EQ(std::filesystem::exists(target_.file("copy.bin.dlrsdownload")), !row.fileChanged);
    }
}

TEST_F(FaultDownloadTest, ResumeFetchesOnlyWhatTheResumeFileLacks) {
    server_.setBytesPerSecond(2 * kMiB);
    {
        // The block ends the first client's life before the second one works on the same files, as
        // a second run of a program would.
        DownloadClient first;
        ASSERT_EQ(first.begin(input(2)), 0);
        ASSERT_TRUE(first.waitUntil([](const DownloadProgress& p) { return p.downloadedBytes >= 2 * kMiB; }));
        // Un-initialising keeps the temporary and resume files.
    }
    ASSERT_TRUE(std::filesystem::exists(target_.file("copy.bin.dlrsdownload.dlrs")));
    server_.setBytesPerSecond(0);
    // The server's total runs on across both downloads, so the second one's share is the
    // difference to this value.
    const uint64_t servedBefore = server_.bodyBytesSent();
    DownloadClient second;
    DownloadProgress progress;
    ASSERT_EQ(second.download(input(2), progress), 0);
    expectComplete(second, progress);
    const uint64_t servedAgain = server_.bodyBytesSent() - servedBefore;
    // With 6291777 bytes in the file and at least 2097152 already fetched, the second run may be
    // sent at most 4194627.
    EXPECT_LE(servedAgain, content_.size() - 2 * kMiB + 2) << "the second run fetched what was already on disk";
}

TEST_F(FaultDownloadTest, TemporaryFileCutShortSinceTheLastRunIsDownloadedAfresh) {
    server_.setBytesPerSecond(2 * kMiB);
    {
        DownloadClient first;
        ASSERT_EQ(first.begin(input(2)), 0);
        // At least 3 MiB have to be there, so that the cut to 1 MiB below removes data the first
        // run had already counted.
        ASSERT_TRUE(first.waitUntil([](const DownloadProgress& p) { return p.downloadedBytes >= 3 * kMiB; }));
    }
    // The segments the resume file counts as written are no longer all on disk.
    std::filesystem::resize_file(target_.file("copy.bin.dlrsdownload"), kMiB);
    server_.setBytesPerSecond(0);
    DownloadClient second;
    DownloadProgress progress;
    // Trusting the resume file would leave the cut part as a hole of zero bytes, which the
    // comparison with content_ would catch.
    ASSERT_EQ(second.download(input(2), progress), 0);
    expectComplete(second, progress);
}

TEST_F(FaultDownloadTest, FileChangedBetweenRunsIsDownloadedAfresh) {
    server_.setBytesPerSecond(2 * kMiB);
    {
        DownloadClient first;
        ASSERT_EQ(first.begin(input(2)), 0);
        ASSERT_TRUE(first.waitUntil([](const DownloadProgress& p) { return p.downloadedBytes >= 2 * kMiB; }));
    }
    server_.setBytesPerSecond(0);
    // The new content has the same length as the old, so the size cannot give the change away.
    // Replacing content_ also makes expectComplete ask for the new version.
    content_ = randomBytes(content_.size(), 99);
    server_.setContent(content_, "\"v2\"");
    DownloadClient second;
    DownloadProgress progress;
    ASSERT_EQ(second.download(input(2), progress), 0);
    expectComplete(second, progress);
}

TEST_F(FaultDownloadTest, ChangedFileDuringDownloadIsNeverSplicedWithOldBytes) {
    // Halfway through, the server starts answering with another version and a new ETag.
    const std::string second = randomBytes(content_.size(), 42);
    server_.setRule([&](const FaultRequest& request) {
        // Testing for exactly 4 switches the version once; earlier requests have been answered
        // from the old one, later ones meet the new.
        if (request.number == 4) server_.setContent(second, "\"v2\"");
        return FaultReply{};
    });
    DownloadClient client;
    DownloadProgress progress;
    ASSERT_EQ(client.download(input(2), progress), 0);
    // Which request notices the new ETag depends on timing, so more than one end is accepted: a
    // whole file of either version, or a stopped download with nothing under the final name.
    if (progress.state == stateOf(DownloadState::Completed)) {
        const std::string got = readFileBytes(target_.file("copy.bin"));
        EXPECT_TRUE(got == content_ || got == second);
    } else {
        EXPECT_TRUE(progress.state == stateOf(DownloadState::Fatal) || progress.state == stateOf(DownloadState::Paused))
            << progress.state;
        EXPECT_FALSE(std::filesystem::exists(target_.file("copy.bin")));
    }
}

// Calls the interface by hand, without DownloadClient, because the codes depend on the exact order
// of calls: library, downloader, initialise, start, stop, and the same steps undone in reverse.
TEST(DownloadEngineInterfaceTest, EveryLifecycleCodeThroughThePublicInterface) {
    ScratchFolder target;
    DownloadFaultServer server(randomBytes(4 * kMiB));
    ASSERT_TRUE(server.started());
    // 4 MiB under this limit keep the download running while the calls that must be refused during
    // a run are made.
    server.setBytesPerSecond(kMiB);

    DownloadLibraryRef library = nullptr;
    FileDownloaderHandle handle = nullptr;
    EXPECT_EQ(createFileDownloader(&library, &handle), -3);
    EXPECT_EQ(uninitFileDownloaderLib(&library), -3);
    ASSERT_EQ(initFileDownloaderLib(&library), 0);
    DownloadLibraryRef kept = library;
    // A second call is answered with 30 and must leave the pointer as it was; replacing it would
    // lose the first library. createFileDownloader keeps the same rule below.
    EXPECT_EQ(initFileDownloaderLib(&library), 30);
    EXPECT_EQ(library, kept);
    ASSERT_EQ(createFileDownloader(&library, &handle), 0);
    FileDownloaderHandle same = handle;
    EXPECT_EQ(createFileDownloader(&library, &handle), 30);
    EXPECT_EQ(handle, same);

    DownloadProgress progress;
    // A marker value: the refused call must leave the caller's structure untouched.
    progress.downloadedBytes = 77;
    EXPECT_EQ(getFileDownloadProgress(handle, progress), 10);
    EXPECT_EQ(progress.downloadedBytes, 77u);
    EXPECT_EQ(setFileDownloaderPreference(handle, {}), -4);
    EXPECT_EQ(startFileDownload(handle), -4);
    EXPECT_EQ(stopFileDownload(handle), -4);
    DownloadErrorInfo error;
    // Error information can be had before initialisation, unlike progress, and describes that
    // state itself.
    EXPECT_EQ(getFileDownloadErrorInfo(handle, error), 0);
    EXPECT_EQ(error.code, -10);
    EXPECT_EQ(error.message, L"download yet not initialized");

    DownloadInput bad;
    // A refused input must leave the downloader uninitialised, otherwise the next call would
    // return 30 and not 0.
    EXPECT_EQ(initFileDownloader(handle, bad), -1);
    const DownloadInput input = inputFor(server.url(), target.path(), L"copy.bin", 2);
    ASSERT_EQ(initFileDownloader(handle, input), 0);
    EXPECT_EQ(initFileDownloader(handle, input), 30);
    // Initialised but not started is a state of its own: stop gives 10 here, where it gave -4
    // before initialisation.
    EXPECT_EQ(stopFileDownload(handle), 10);
    EXPECT_EQ(setFileDownloaderPreference(handle, input.preference), 0);
    ASSERT_EQ(startFileDownload(handle), 0);
    EXPECT_EQ(startFileDownload(handle), 30);
    EXPECT_EQ(setFileDownloaderPreference(handle, input.preference), 20);
    // The refused preference call shows up in the error information, although the download itself
    // goes on and still reports Running below.
    EXPECT_EQ(getFileDownloadErrorInfo(handle, error), 0);
    EXPECT_EQ(error.code, -10);
    EXPECT_EQ(error.message, L"download is in running state. Should be paused before any preference can be set");
    EXPECT_EQ(getFileDownloadProgress(handle, progress), 0);
    EXPECT_EQ(progress.state, stateOf(DownloadState::Running));
    EXPECT_EQ(stopFileDownload(handle), 0);
    EXPECT_EQ(getFileDownloadProgress(handle, progress), 0);
    EXPECT_EQ(progress.state, stateOf(DownloadState::Idle));
    EXPECT_TRUE(folderEntries(target.path()).empty()) << "a stop removes the partial download";
    EXPECT_EQ(uninitFileDownloader(handle), 0);

    // The list is built before the loop starts, so all seven calls are made even if an early code
    // is wrong.
    for (auto code : {initFileDownloader(nullptr, input), setFileDownloaderPreference(nullptr, {}),
                      startFileDownload(nullptr), getFileDownloadProgress(nullptr, progress),
                      getFileDownloadErrorInfo(nullptr, error), stopFileDownload(nullptr),
                      uninitFileDownloader(nullptr)}) {
        EXPECT_EQ(code, -3);
    }
    // Takes the address of the handle so that it can set it to null, which is why closing twice
    // gives -3 and does not touch a released object.
    EXPECT_EQ(closeFileDownloader(&handle), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(closeFileDownloader(&handle), -3);
    // The library goes last, after the downloader created from it has been closed.
    EXPECT_EQ(uninitFileDownloaderLib(&library), 0);
    EXPECT_EQ(library, nullptr);
}

TEST(DownloadEngineInterfaceTest, LoggerIsReleasedWithTheLibraryEvenForANullReference) {
    ScratchFolder first;
    ScratchFolder second;
    const char* saved = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer from getenv. The pointer's null check is
    // still needed at the end, to tell an unset variable from an empty one.
    const std::string savedTemp = saved ? saved : "";
    const auto logFileIn = [](const ScratchFolder& folder) {
        return folder.path() / "Skyloft" / "QSL" / "QuillonDownload" / "DLM.log";
    };

    // Has to come before the library is initialised, since the log file is expected in the folder
    // TMPDIR names at that moment.
    setenv("TMPDIR", first.path().c_str(), 1);
    DownloadLibraryRef library = nullptr;
    ASSERT_EQ(initFileDownloaderLib(&library), 0);
    EXPECT_TRUE(std::filesystem::exists(logFileIn(first)));
    EXPECT_EQ(uninitFileDownloaderLib(&library), 0);
    // Its closing line makes a logger again, which the call releases as well.
    EXPECT_EQ(uninitFileDownloaderLib(&library), -3);

    // Changing the folder makes a surviving logger visible: it would go on writing to the first
    // folder, and no log would appear in the second.
    setenv("TMPDIR", second.path().c_str(), 1);
    ASSERT_EQ(initFileDownloaderLib(&library), 0);
    EXPECT_TRUE(std::filesystem::exists(logFileIn(second))) << "the logger of the first folder was still alive";
    EXPECT_EQ(uninitFileDownloaderLib(&library), 0);
    // The environment belongs to the whole process, so later tests would otherwise get a temporary
    // folder that is removed with this test.
    if (saved) {
        setenv("TMPDIR", savedTemp.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

}  // namespace
