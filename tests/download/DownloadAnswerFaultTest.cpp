// Answers that are wrong in ways a download must never take for a file: a retried stream that comes back
// shorter, encoded bodies, numbers past 64 bits, a file that changes mid-download. Through the public
// interface against the in-process fault server.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "DownloadClient.h"
#include "download/EngineErrors.h"
#include "support/DownloadFaultServer.h"
#include "support/FileBytes.h"
#include "support/GzipCompress.h"
#include "support/ScratchFolder.h"

namespace {

using namespace download_testing;
using testing_support::DownloadFaultServer;
using testing_support::FaultKind;
using testing_support::FaultReply;
using testing_support::FaultRequest;
using testing_support::gzipCompress;
using testing_support::readFileBytes;
using testing_support::ScratchFolder;

constexpr size_t kMiB = 1048576;

class AnswerFaultTest : public ::testing::Test {
protected:
    AnswerFaultTest() : content_(randomBytes(6 * kMiB + 321)), server_(content_) {}
    void SetUp() override { ASSERT_TRUE(server_.started()); }

    // The thumbnail mode: one stream, no size query.
    DownloadInput streamInput() const {
        DownloadInput input = inputFor(server_.url(), target_.path(), L"copy.bin", 1, 1048576);
        input.preference.singleStreamWithoutSizeQuery = true;
        return input;
    }

    std::string content_;
    DownloadFaultServer server_;
    ScratchFolder target_;
};

TEST_F(AnswerFaultTest, RetriedStreamThatComesBackShorterLeavesNoOldTail) {
    // The first answer breaks off just before its end; by the retry the file has become shorter.
    const std::string shorter = randomBytes(kMiB + 5, 11);
    server_.setContent(content_, "");
    server_.setRule([this, shorter](const FaultRequest& request) {
        if (request.number == 1) {
            FaultReply broken{FaultKind::ShortBody};
            broken.shortBy = 1;
            return broken;
        }
        if (request.number == 2) server_.setContent(shorter, "");
        return FaultReply{};
    });
    DownloadClient client;
    DownloadProgress progress;
    ASSERT_EQ(client.download(streamInput(), progress), 0);
    ASSERT_EQ(progress.state, stateOf(DownloadState::Completed)) << client.errorInfo().code;
    const std::string got = readFileBytes(target_.file("copy.bin"));
    EXPECT_EQ(got.size(), shorter.size());
    EXPECT_TRUE(got == shorter);
}

struct EncodedCase {
    const char* name;
    std::string body;
    std::string encoding;
    bool completes;
    std::string decoded;  // when it completes
};

TEST_F(AnswerFaultTest, EncodedStreamCompletesOnlyWhenEveryByteDecodes) {
    const std::string first = randomBytes(300000, 1);
    const std::string second(200000, 'q');
    // Past the old 64 MiB decode bound, yet small on the wire.
    const std::string large(80 * kMiB, 'z');
    const EncodedCase cases[] = {
        {"two members", gzipCompress(first) + gzipCompress(second), "gzip", true, first + second},
        {"large body", gzipCompress(large), "gzip", true, large},
        {"trailing garbage", gzipCompress(first) + "not gzip at all", "gzip", false, {}},
        {"trailing zeros", gzipCompress(first) + std::string(16, '\0'), "gzip", false, {}},
        {"cut short", gzipCompress(first).substr(0, 1000), "gzip", false, {}},
        {"unknown encoding", first, "br", false, {}},
        {"identity", first, "identity", true, first},
    };
    for (const EncodedCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(target_.path());
        std::filesystem::create_directories(target_.path());
        server_.setContent(row.body, "");
        server_.setRule([encoding = row.encoding](const FaultRequest&) {
            FaultReply reply;
            reply.headers = {{"Content-Encoding", encoding}};
            return reply;
        });
        DownloadClient client;
        DownloadProgress progress;
        ASSERT_EQ(client.download(streamInput(), progress), 0);
        if (row.completes) {
            ASSERT_EQ(progress.state, stateOf(DownloadState::Completed)) << client.errorInfo().code;
            EXPECT_TRUE(readFileBytes(target_.file("copy.bin")) == row.decoded);
        } else {
            EXPECT_EQ(progress.state, stateOf(DownloadState::Failed));
            EXPECT_EQ(client.errorInfo().code, download::kErrorHttp);
            EXPECT_TRUE(folderEntries(target_.path()).empty());
        }
    }
}

TEST_F(AnswerFaultTest, NumbersPastSixtyFourBitsAreMalformedAnswers) {
    struct Case {
        const char* name;
        const char* header;
        const char* value;
        bool ranged;  // the fault is in the range answers, not the size query
    };
    const Case cases[] = {
        {"size query length", "Content-Length", "18446744073709551617", false},
        {"range start", "Content-Range", "bytes 18446744073709551616-1048575/6291777", true},
        {"range end", "Content-Range", "bytes 0-18446744073710600191/6291777", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(target_.path());
        std::filesystem::create_directories(target_.path());
        server_.setRule([row](const FaultRequest& request) {
            FaultReply reply;
            const bool segment = request.number > 1 && request.rangeStart == 0;
            if (row.ranged ? segment : request.method == "HEAD") reply.headers = {{row.header, row.value}};
            return reply;
        });
        DownloadClient client;
        DownloadProgress progress;
        const int32_t started = client.download(inputFor(server_.url(), target_.path(), L"copy.bin", 2), progress,
                                                std::chrono::milliseconds(20000));
        if (!row.ranged) {
            EXPECT_EQ(started, -1);
            EXPECT_EQ(client.errorInfo().code, download::kErrorHttp);
            continue;
        }
        ASSERT_EQ(started, 0);
        // Every answer for the first segment is malformed: the download never completes.
        EXPECT_NE(progress.state, stateOf(DownloadState::Completed));
        EXPECT_FALSE(std::filesystem::exists(target_.file("copy.bin")));
        (void)stopFileDownload(client.handle());
    }
}

TEST_F(AnswerFaultTest, FileChangedMidDownloadEndsWithTheChangedFileResult) {
    // From the third GET on, the server has another version under another ETag, so If-Range fails and
    // every range is answered by the whole new file.
    const std::string changed = randomBytes(content_.size(), 42);
    auto laterAnswers = std::make_shared<std::atomic<uint32_t>>(0);
    server_.setRule([this, changed, laterAnswers](const FaultRequest& request) {
        if (request.number == 3) server_.setContent(changed, "\"v2\"");
        if (request.number >= 3) ++*laterAnswers;
        return FaultReply{};
    });
    server_.setBytesPerSecond(8 * kMiB);
    DownloadClient client;
    DownloadProgress progress;
    ASSERT_EQ(client.download(inputFor(server_.url(), target_.path(), L"copy.bin", 2), progress), 0);
    EXPECT_EQ(progress.state, stateOf(DownloadState::Fatal));
    EXPECT_EQ(client.errorInfo().code, download::kErrorFileChangedOnServer);
    EXPECT_FALSE(std::filesystem::exists(target_.file("copy.bin")));
    EXPECT_FALSE(std::filesystem::exists(target_.file("copy.bin.dlrsdownload")));
    // At most one answer for each segment left; no round of retries against the new version.
    EXPECT_LE(laterAnswers->load(), 6u);
}

}  // namespace
