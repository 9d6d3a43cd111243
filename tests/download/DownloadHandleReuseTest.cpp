// One handle used for several downloads, as a client that keeps its handle does: every new input, and
// every start after a stop, sees the file and the caller's settings as they are now, and nothing of an
// earlier input. Through the public interface against the in-process fault server.

#include <gtest/gtest.h>

#include <thread>

#include "DownloadClient.h"
#include "download/DLRSFileManager.h"
#include "support/DownloadFaultServer.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

using namespace download_testing;
using testing_support::DownloadFaultServer;
using testing_support::FaultRequest;
using testing_support::readFileBytes;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

// Equals the segment length that the resume records below are written with, so the test content of
// 3 MiB + 321 bytes makes four segments, the last of 321 bytes.
constexpr size_t kMiB = 1048576;

class HandleReuseTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so content_ must stay declared
    // above server_, which is built from it.
    HandleReuseTest() : content_(randomBytes(3 * kMiB + 321)), server_(content_) {}
    void SetUp() override { ASSERT_TRUE(server_.started()); }

    DownloadInput input(const std::wstring& name) const { return inputFor(server_.url(), target_.path(), name, 2); }

    // The assertion on the state leaves only this helper, not the calling test. The bytes are
    // compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
    void expectCompleteAs(DownloadClient& client, const DownloadProgress& progress, const std::string& name,
                          const std::string& content) {
        ASSERT_EQ(progress.state, stateOf(DownloadState::Completed)) << client.errorInfo().code;
        EXPECT_TRUE(readFileBytes(target_.file(name)) == content);
    }

    std::string content_;
    DownloadFaultServer server_;
    ScratchFolder target_;
};

// Each row downloads once, changes what the server offers, and downloads again on the same handle.
// A size, version or segment plan kept from the first run would give a short or mixed file.
TEST_F(HandleReuseTest, EveryNewInputOrRestartMeasuresTheFileAfresh) {
    struct Case {
        const char* name;
        bool reinitialise;  // else stop and start again
        const char* eTag;
    };
    const Case cases[] = {
        {"new input, no ETag", true, ""},
        {"new input, ETag", true, "\"v1\""},
        {"restart after stop, no ETag", false, ""},
        {"restart after stop, ETag", false, "\"v1\""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one target folder, so it is emptied first: a first.bin or second.bin left
        // by the row before would already occupy the name.
        std::filesystem::remove_all(target_.path());
        std::filesystem::create_directories(target_.path());
        server_.setContent(content_, row.eTag);
        DownloadClient client;
        DownloadProgress progress;
        ASSERT_EQ(client.download(input(L"first.bin"), progress), 0);
        expectCompleteAs(client, progress, "first.bin", content_);

        // A longer file under another version.
        const std::string longer = randomBytes(content_.size() + 2 * kMiB, 5);
        // A row that began with an ETag gets a different one now. A row without one stays without,
        // so there the new length and bytes are the only signs of a change.
        server_.setContent(longer, *row.eTag ? "\"v2\"" : "");
        if (row.reinitialise) {
            ASSERT_EQ(uninitFileDownloader(client.handle()), 0);
            ASSERT_EQ(client.download(input(L"second.bin"), progress), 0);
        } else {
            ASSERT_EQ(stopFileDownload(client.handle()), 0);
            // The input outlives the stop, so the restart writes first.bin again. Moving the
            // finished file away frees the name and makes sure that the final check reads bytes of
            // the second run.
            std::filesystem::rename(target_.file("first.bin"), target_.file("kept.bin"));
            ASSERT_EQ(startFileDownload(client.handle()), 0) << client.errorInfo().code;
            progress = client.waitForEnd();
        }
        expectCompleteAs(client, progress, row.reinitialise ? "second.bin" : "first.bin", longer);
    }
}

TEST_F(HandleReuseTest, NothingOfAnEarlierInputSurvivesItsUninit) {
    DownloadClient client;
    // The header and the proxy account belong to this input alone. The second input is built
    // afresh by the same helper and sets neither.
    DownloadInput secret = input(L"first.bin");
    secret.preference.extraHeaders = {{L"Authorization", L"Bearer earlier-secret"}};
    secret.preference.proxyUserName = L"earlier-user";
    secret.preference.proxyPassword = L"earlier-password";
    DownloadProgress progress;
    ASSERT_EQ(client.download(secret, progress), 0);
    expectCompleteAs(client, progress, "first.bin", content_);
    // Taken before the uninit, so that the loop below looks at requests of the second download
    // only.
    const size_t before = server_.requestCount();
    ASSERT_EQ(uninitFileDownloader(client.handle()), 0);

    ASSERT_EQ(client.download(input(L"second.bin"), progress), 0);
    expectCompleteAs(client, progress, "second.bin", content_);
    const std::vector<FaultRequest> requests = server_.requests();
    // Without this the loop could run zero times and the test would pass with nothing checked.
    ASSERT_GT(requests.size(), before);
    for (size_t index = before; index < requests.size(); ++index) {
        EXPECT_EQ(requests[index].header("Authorization"), "") << "request " << index;
        EXPECT_EQ(requests[index].header("Proxy-Authorization"), "") << "request " << index;
    }
}

TEST_F(HandleReuseTest, ANewInputLeavesTheResumeRecordOfTheLastOne) {
    // The first download is cut off by its uninit part way; its files stay for a later resume.
    server_.setBytesPerSecond(2 * kMiB);
    DownloadClient client;
    ASSERT_EQ(client.begin(input(L"first.bin")), 0);
    // The reduced rate leaves time to cut the download between its first MiB and its end, when at
    // least some bytes are on disk but the file is not complete.
    ASSERT_TRUE(client.waitUntil([](const DownloadProgress& p) { return p.downloadedBytes >= kMiB; }));
    ASSERT_EQ(uninitFileDownloader(client.handle()), 0);
    server_.setBytesPerSecond(0);
    // The resume record is named after the temporary file, which is itself the target name with a
    // suffix: first.bin, then first.bin.dlrsdownload, then this.
    const std::filesystem::path record = target_.file("first.bin.dlrsdownload.dlrs");
    ASSERT_TRUE(std::filesystem::exists(record));
    // Kept whole, so that the later comparison catches any change to the record and not only its
    // removal.
    const std::string recorded = readFileBytes(record);

    DownloadProgress progress;
    ASSERT_EQ(client.download(input(L"second.bin"), progress), 0);
    expectCompleteAs(client, progress, "second.bin", content_);
    ASSERT_TRUE(std::filesystem::exists(record));
    EXPECT_TRUE(readFileBytes(record) == recorded);

    // And the first download resumes from it.
    const size_t before = server_.requestCount();
    // A second client takes up the files, which shows that the resume depends on what lies on disk
    // and not on state inside the first handle.
    DownloadClient resumed;
    ASSERT_EQ(resumed.download(input(L"first.bin"), progress), 0);
    expectCompleteAs(resumed, progress, "first.bin", content_);
    const std::vector<FaultRequest> requests = server_.requests();
    // rfind with position 0 tests for a prefix, so it returns 0 just when the range starts at the
    // first byte. Asking for byte 0 again would mean that the recorded part was thrown away. A
    // request without a Range header passes.
    for (size_t index = before; index < requests.size(); ++index)
        EXPECT_NE(requests[index].header("Range").rfind("bytes=0-", 0), 0u) << "request " << index << " from 0";
}

TEST_F(HandleReuseTest, StartWithNothingPendingLeavesTheThreadCountAsAsked) {
    // A run cut off by its uninit keeps its temporary and resume files.
    server_.setBytesPerSecond(2 * kMiB);
    {
        // The inner scope ends this client before the test rewrites its temporary and resume
        // files, which the download would otherwise still be using.
        DownloadClient first;
        ASSERT_EQ(first.begin(input(L"copy.bin")), 0);
        ASSERT_TRUE(first.waitUntil([](const DownloadProgress& p) { return p.downloadedBytes >= kMiB; }));
    }
    server_.setBytesPerSecond(0);
    // Every segment is now on disk and recorded as written: the resumed start has nothing to fetch.
    writeFileBytes(target_.file("copy.bin.dlrsdownload"), content_);
    {
        download::DLRSFileManager resume;
        ASSERT_TRUE(resume.initialize(target_.file("copy.bin.dlrsdownload.dlrs").wstring()));
        // The four records add up to the whole content: 3 x 1048576 + 321 = 3146049 bytes. The
        // scope ends the manager before the client below opens the same resume file.
        for (uint32_t index = 0; index < 4; ++index) {
            ASSERT_TRUE(resume.writeSegmentRecord(index, index < 3 ? static_cast<uint32_t>(kMiB) : 321));
        }
    }
    DownloadClient client;
    DownloadProgress progress;
    ASSERT_EQ(client.download(input(L"copy.bin"), progress), 0);
    expectCompleteAs(client, progress, "copy.bin", content_);

    // The next start on the handle has every segment to fetch, and workers to fetch them.
    std::filesystem::remove(target_.file("copy.bin"));
    // This start on the same handle follows one that had no work for its workers. Had that run
    // lowered the stored thread count to zero, nothing would fetch the segments now; the time
    // limit then ends the wait.
    ASSERT_EQ(startFileDownload(client.handle()), 0) << client.errorInfo().code;
    expectCompleteAs(client, client.waitForEnd(std::chrono::milliseconds(20000)), "copy.bin", content_);
}

TEST_F(HandleReuseTest, LaterDownloadsOfOneLibraryReuseItsIdleConnections) {
    // One stream per file, so each download is one GET; the server records the client's port of each.
    const auto downloadOn = [&](DownloadLibraryRef& library, const std::wstring& name) {
        FileDownloaderHandle handle = nullptr;
        EXPECT_EQ(createFileDownloader(&library, &handle), 0);
        DownloadInput single = input(name);
        // With no size query the GET is the last request the server has seen when the download
        // ends, which is what lets requests().back() below stand for this download.
        single.preference.singleStreamWithoutSizeQuery = true;
        EXPECT_EQ(initFileDownloader(handle, single), 0);
        EXPECT_EQ(startFileDownload(handle), 0);
        DownloadProgress progress;
        // The loop relies on a default-constructed progress not being in a final state; otherwise
        // it would return before the first poll.
        while (!isFinalState(progress.state)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            (void)getFileDownloadProgress(handle, progress);
        }
        EXPECT_EQ(progress.state, stateOf(DownloadState::Completed));
        EXPECT_EQ(closeFileDownloader(&handle), 0);
        return server_.requests().back().remotePort;
    };
    DownloadLibraryRef library = nullptr;
    ASSERT_EQ(initFileDownloaderLib(&library), 0);
    const int first = downloadOn(library, L"one.bin");
    // The handle of the first download is already closed here, so a connection that survives must
    // belong to the library reference. The same client port means the same TCP connection.
    EXPECT_EQ(downloadOn(library, L"two.bin"), first) << "the second download opened a new connection";

    DownloadLibraryRef other = nullptr;
    // The first library is still held, so its idle connection keeps its port and a new connection
    // has to use another one. Releasing it earlier would make the comparison below meaningless.
    ASSERT_EQ(initFileDownloaderLib(&other), 0);
    EXPECT_NE(downloadOn(other, L"three.bin"), first) << "another library reference shares no connection";
    EXPECT_EQ(uninitFileDownloaderLib(&other), 0);
    EXPECT_EQ(uninitFileDownloaderLib(&library), 0);
    EXPECT_TRUE(readFileBytes(target_.file("two.bin")) == content_);
}

}  // namespace
