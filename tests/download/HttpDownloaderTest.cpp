/*
 * Drives HttpDownloader over real sockets and checks what it sends, what it accepts and how it
 * names each failure. A Download turns a URL into a validated preference and an open session,
 * connect() makes initialised downloaders on them, and readAll() drains a body. An nginx server
 * shows ordinary behaviour, a fault server breaks replies on demand, and small in-process servers
 * cover redirects, secrets and proxy logins. Tests adjust the preference, the session or the
 * server's fault before the request that should feel it, then compare the received bytes, the
 * error record, the log and the requests the server saw.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "download/HttpDownloader.h"
#include "download/HttpSession.h"
#include "download/PreferenceNormaliser.h"
#include "support/CapturingLogger.h"
#include "support/DownloadFaultServer.h"
#include "support/FileBytes.h"
#include "support/NginxServer.h"
#include "support/TestCertificates.h"
#include "support/TestHttpServer.h"
#include "utils/StringUtils.h"

namespace download {
namespace {

namespace fs = std::filesystem;
using testing_support::CapturingLogger;
using testing_support::DownloadFaultServer;
using testing_support::FaultKind;
using testing_support::FaultReply;
using testing_support::NginxServer;

// The seed fixes the sequence, so each run serves the same bytes and a failing comparison can be
// repeated. Random content also makes a range taken from the wrong offset show up, which a
// repeated character would hide.
std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// A session on a preference made from a URL, as the engine makes them.
class Download {
  public:
    // Validation fills the preference from the input, and the session is opened only if that
    // succeeded. A constructor cannot use ASSERT, so the outcome is kept in valid for the tests to
    // check.
    explicit Download(const std::wstring& url,
                      const std::map<std::wstring, std::wstring>& extraHeaders = {}) {
        DownloadInput input;
        input.serverFullPath = url;
        input.targetFileName = L"target.bin";
        input.userAgent = L"EngineTest/1";
        input.preference.extraHeaders = extraHeaders;
        valid = validateInput(preference, input, &logger);
        DownloadErrorInfo error;
        valid = valid && session.openSession(&preference, error);
    }
    // A downloader of this download, initialised (null when init failed).
    std::unique_ptr<HttpDownloader> connect() {
        // The downloader gets pointers to this object's session and preference, so the Download
        // must outlive it. Several downloaders may share one Download, as the segments of one file
        // do.
        auto downloader = std::make_unique<HttpDownloader>(&session, &preference);
        if (!downloader->init(&session, &preference)) downloader.reset();
        return downloader;
    }
    // Reads the whole body, failing on the first failed read.
    ReadResult readAll(HttpDownloader& downloader, std::string& body, uint32_t chunk = 65536) {
        std::string buffer(chunk, '\0');
        for (;;) {
            uint32_t read = 0;
            const ReadResult result =
                downloader.readData(reinterpret_cast<uint8_t*>(buffer.data()), read, chunk);
            // Whatever result is not DataRead ends the loop and is returned as it is: NoMoreData
            // for a complete body, Failure for a broken one. The bytes that came before stay in
            // body, so tests can check how much arrived.
            if (result != ReadResult::DataRead) return result;
            body.append(buffer.data(), read);
        }
    }

    // Declared before session, which holds a pointer to it: members are built in this order and
    // destroyed in reverse, so the logger exists for the session's whole life.
    CapturingLogger logger;
    EffectiveDownloadPreference preference;
    HttpSession session{&logger};
    bool valid = false;
};

class NginxDownloaderTest : public testing::Test {
  protected:
    // Skipping here also skips the test body, so a machine without a usable nginx reports skipped
    // tests and not failures.
    void SetUp() override {
        if (!nginx.started()) GTEST_SKIP() << nginx.reason();
        body = randomBytes(300000, 1);
        testing_support::writeFileBytes(nginx.root() / "file.bin", body);
    }
    NginxServer nginx;
    std::string body;
};

TEST_F(NginxDownloaderTest, HeadGivesSizeETagAndLastModified) {
    Download download(nginx.wideUrl("/file.bin"));
    ASSERT_TRUE(download.valid);
    auto downloader = download.connect();
    ASSERT_TRUE(downloader);
    uint64_t size = 0;
    // This request has to come first, since the header lookups below read from its answer.
    ASSERT_TRUE(downloader->fetchFileSize(size)) << download.logger.dump();
    EXPECT_EQ(size, body.size());
    std::wstring eTag;
    // Asked for in lower case here and as ETag in another test; header names are matched without
    // regard to case.
    ASSERT_TRUE(downloader->retrieveHeaderFromHttpRequest(L"etag", eTag));
    EXPECT_EQ(eTag.front(), L'"') << "nginx sends a strong ETag for a static file";
    std::wstring lastModified;
    EXPECT_TRUE(downloader->retrieveHeaderFromHttpRequest(L"Last-Modified", lastModified));
    // With both validators at hand the strong ETag wins over the date, which has a resolution of
    // one second only.
    EXPECT_EQ(chooseRangeValidator(eTag, lastModified), eTag);
    EXPECT_TRUE(download.logger.contains(orra::LogLevel::Trace, L"the remote file size now is 300000"));
    EXPECT_TRUE(downloader->checkByteRangeAcceptanceByServer(size, false));
}

TEST_F(NginxDownloaderTest, RangeDeliversExactlyItsBytes) {
    Download download(nginx.wideUrl("/file.bin"));
    ASSERT_TRUE(download.valid);
    auto downloader = download.connect();
    ASSERT_TRUE(downloader);
    // Both ends of a range are inclusive, so 1000 to 200999 is 200000 bytes. Read in chunks of
    // 70000, that takes at least three reads, which exercises the joining in readAll.
    ASSERT_TRUE(downloader->getRange(1000, 200999)) << download.logger.dump();
    EXPECT_TRUE(downloader->requestSent());
    std::string received;
    EXPECT_EQ(download.readAll(*downloader, received, 70000), ReadResult::NoMoreData);
    EXPECT_EQ(received, body.substr(1000, 200000));
}

TEST_F(NginxDownloaderTest, IfRangeWithTheCurrentETagStillGetsTheRange) {
    Download download(nginx.wideUrl("/file.bin"));
    ASSERT_TRUE(download.valid);
    {
        // A first downloader learns the ETag and is dropped at the end of the block. The value
        // goes into the shared preference, from where the second downloader takes it for its
        // If-Range header.
        auto head = download.connect();
        ASSERT_TRUE(head);
        uint64_t size = 0;
        ASSERT_TRUE(head->fetchFileSize(size));
        std::wstring eTag;
        ASSERT_TRUE(head->retrieveHeaderFromHttpRequest(L"ETag", eTag));
        download.preference.rangeValidator = eTag;
    }
    auto downloader = download.connect();
    ASSERT_TRUE(downloader);
    ASSERT_TRUE(downloader->getRange(0, 9));
    std::string received;
    EXPECT_EQ(download.readAll(*downloader, received), ReadResult::NoMoreData);
    EXPECT_EQ(received, body.substr(0, 10));
}

TEST_F(NginxDownloaderTest, ChangedFileIsNeverSplicedIntoTheOldOne) {
    Download download(nginx.wideUrl("/file.bin"));
    ASSERT_TRUE(download.valid);
    // A validator that does not match the file makes the server disregard the range and send
    // everything with status 200. Taking that body as bytes 0 to 9 would mix two versions of the
    // file.
    download.preference.rangeValidator = L"\"an-older-version\"";
    auto downloader = download.connect();
    ASSERT_TRUE(downloader);
    EXPECT_FALSE(downloader->getRange(0, 9)) << "nginx answers 200 with the whole new file";
    EXPECT_EQ(downloader->getError().errorType, ErrorType::FileChanged);
    EXPECT_EQ(downloader->getError().systemCode, 200);
    uint32_t read = 0;
    uint8_t buffer[16];
    // After the refusal no body may be read: NotReady keeps the bytes of the 200 answer out of the
    // caller's hands.
    EXPECT_EQ(downloader->readData(buffer, read, sizeof buffer), ReadResult::NotReady);
}

TEST_F(NginxDownloaderTest, GzipBodyArrivesUndecoded) {
    const std::string encoded = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03stand-in gzip bytes";
    testing_support::writeFileBytes(nginx.root() / "page.txt", "plain text");
    testing_support::writeFileBytes(nginx.root() / "page.txt.gz", encoded);
    // The caller asks for gzip itself through the extra headers, which is what entitles the server
    // to answer with page.txt.gz in place of page.txt.
    Download download(nginx.wideUrl("/page.txt"), {{L"Accept-Encoding", L"gzip"}});
    ASSERT_TRUE(download.valid);
    download.preference.isSingleStreamFileDownload = true;
    auto downloader = download.connect();
    ASSERT_TRUE(downloader);
    ASSERT_TRUE(downloader->getWholeFile());
    std::wstring encoding;
    ASSERT_TRUE(downloader->retrieveHeaderFromHttpRequest(L"Content-Encoding", encoding));
    EXPECT_EQ(encoding, L"gzip");
    std::string received;
    EXPECT_EQ(download.readAll(*downloader, received), ReadResult::NoMoreData);
    EXPECT_EQ(received, encoded);
}

TEST_F(NginxDownloaderTest, MissingFileIsNotFound) {
    Download download(nginx.wideUrl("/missing.bin"));
    ASSERT_TRUE(download.valid);
    auto downloader = download.connect();
    ASSERT_TRUE(downloader);
    uint64_t size = 0;
    EXPECT_FALSE(downloader->fetchFileSize(size));
    EXPECT_EQ(downloader->getError().errorType, ErrorType::NotFound);
    EXPECT_EQ(downloader->getError().systemCode, 404);
    EXPECT_TRUE(download.logger.contains(orra::LogLevel::Error,
                                         L"The error has come and the http error code is - 404"));
}

TEST(HttpDownloaderTest, RefusedConnectionIsServerUnreachable) {
    // Nothing listens on this port, so the loopback connection is refused at once and no timeout
    // is involved.
    const uint16_t port = static_cast<uint16_t>(testing_support::unusedPort());
    Download download(L"http://127.0.0.1:" + std::to_wstring(port) + L"/file.bin");
    ASSERT_TRUE(download.valid);
    auto downloader = download.connect();
    ASSERT_TRUE(downloader);
    uint64_t size = 0;
    EXPECT_FALSE(downloader->fetchFileSize(size));
    EXPECT_EQ(downloader->getError().errorType, ErrorType::ServerUnreachable);
    EXPECT_EQ(downloader->getError().systemCode, 12029);
    EXPECT_EQ(downloader->getError().message, L"Unable to connect to server");
    EXPECT_TRUE(download.logger.contains(orra::LogLevel::Trace, L"The windows error code is - 12029"));
    // The transport's own words stand beside the number.
    EXPECT_TRUE(download.logger.contains(orra::LogLevel::Trace, L"network error 12029: Couldn't connect"))
        << download.logger.dump();
    EXPECT_TRUE(download.logger.contains(
        orra::LogLevel::Trace, L"Failed to send the request to server to get the response - 12029"));
}

TEST(HttpDownloaderTest, DownloaderWithoutSessionIsNotInitialised) {
    HttpDownloader downloader;
    EffectiveDownloadPreference preference;
    EXPECT_FALSE(downloader.init(nullptr, &preference));
    EXPECT_EQ(downloader.getError().errorType, ErrorType::NotInitialised);
    // This session exists but openSession was not called on it, so init must refuse it just as it
    // refuses a null one.
    HttpSession closed;
    EXPECT_FALSE(downloader.init(&closed, &preference));
    uint32_t read = 0;
    uint8_t buffer[4];
    EXPECT_EQ(downloader.readData(buffer, read, 4), ReadResult::NotReady);
    // Every request refuses alike, without touching the missing session.
    uint64_t size = 0;
    // Pairs each entry point with its name, so that one loop can demand the same refusal of all
    // six and the trace tells which one broke. They capture the downloader by reference and run
    // only inside the loop.
    for (const auto& [name, refused] : std::initializer_list<std::pair<const char*, std::function<bool()>>>{
             {"getRange", [&] { return downloader.getRange(0, 1); }},
             {"getWholeFile", [&] { return downloader.getWholeFile(); }},
             {"get", [&] { return downloader.get(false, 0, 1); }},
             {"fetchFileSize", [&] { return downloader.fetchFileSize(size); }},
             {"sendAndReceive", [&] { return downloader.sendAndReceive(L"", L"HEAD", L"", false); }},
             {"checkByteRangeAcceptanceByServer",
              [&] { return downloader.checkByteRangeAcceptanceByServer(100, false); }},
         }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(refused());
        EXPECT_EQ(downloader.getError().errorType, ErrorType::NotInitialised);
    }

    HttpSession session;
    DownloadErrorInfo error;
    // A null preference must give an error with a code and a message and must not be dereferenced.
    EXPECT_FALSE(session.openSession(nullptr, error));
    EXPECT_EQ(error.code, -10);
    EXPECT_EQ(error.message, L"Input preference is null");
}

class FaultDownloaderTest : public testing::Test {
  protected:
    // Sets 10000 random bytes as the content; the ranges and lengths in the tests below are
    // reckoned from that size.
    void SetUp() override {
        ASSERT_TRUE(server.started());
        body = randomBytes(10000, 2);
        server.setContent(body, kETag);
    }
    // Returned by pointer because a Download must not move: its session points at its own logger,
    // and its downloaders point at its session and preference.
    std::unique_ptr<Download> download(bool singleStream = false) {
        auto made = std::make_unique<Download>(server.url(),
                                               std::map<std::wstring, std::wstring>{{L"X-Extra", L"1"}});
        // Set after construction, so it overrides whatever validation chose; it must be in place
        // before the request whose status it helps to classify.
        made->preference.isSingleStreamFileDownload = singleStream;
        return made;
    }
    static constexpr const char* kETag = "\"fault-server-1\"";
    DownloadFaultServer server{"", kETag};
    std::string body;
};

TEST_F(FaultDownloaderTest, RangeRequestCarriesItsHeadersOnTheWire) {
    auto made = download();
    made->preference.rangeValidator = L"\"fault-server-1\"";
    auto downloader = made->connect();
    ASSERT_TRUE(downloader);
    ASSERT_TRUE(downloader->getRange(1000, 1999)) << made->logger.dump();
    std::string received;
    EXPECT_EQ(made->readAll(*downloader, received), ReadResult::NoMoreData);
    EXPECT_EQ(received, body.substr(1000, 1000));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Range"), "bytes=1000-1999");
    EXPECT_EQ(requests[0].header("If-Range"), "\"fault-server-1\"");
    EXPECT_EQ(requests[0].header("X-Extra"), "1");
    // The test sets no Referer of its own, so this value is one the engine supplies.
    EXPECT_EQ(requests[0].header("Referer"), "Quillon.referer");
    EXPECT_EQ(requests[0].header("User-Agent"), "EngineTest/1");
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "") << "nothing asks for an encoding here";
}

TEST_F(FaultDownloaderTest, GetIsSentOncePerInit) {
    auto made = download();
    auto downloader = made->connect();
    ASSERT_TRUE(downloader);
    ASSERT_TRUE(downloader->getRange(0, 99));
    // The second call reports success but sends nothing, as the count of one request shows. A new
    // request needs a new init, which connect() provides by making another downloader.
    EXPECT_TRUE(downloader->getRange(0, 99));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(FaultDownloaderTest, SegmentsOfOneDownloadShareConnections) {
    auto made = download();
    for (int segment = 0; segment < 5; ++segment) {
        auto downloader = made->connect();
        ASSERT_TRUE(downloader);
        // Segment 2, for example, asks for bytes 2000 to 2999 and must get body.substr(2000,
        // 1000).
        ASSERT_TRUE(downloader->getRange(segment * 1000, segment * 1000 + 999));
        std::string received;
        ASSERT_EQ(made->readAll(*downloader, received), ReadResult::NoMoreData);
        ASSERT_EQ(received, body.substr(segment * 1000, 1000));
        // The body has been read to its end by now, so the connection is free and the next segment
        // can take it over from the session.
        downloader->closeRequest();
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    // The client's port identifies the TCP connection, so five requests from the same port
    // travelled over one connection.
    for (const auto& request : requests)
        EXPECT_EQ(request.remotePort, requests[0].remotePort) << "one connection";
}

// One way of answering a range wrongly, with the stage at which the downloader must notice it.
struct RangeFaultCase {
    const char* name;
    FaultKind fault;
    bool failsAtSend;  // else the read fails
};

TEST_F(FaultDownloaderTest, RangeAnswerIsAcceptedOnlyWhenExact) {
    // The first three are refused by getRange, before the caller sees a byte. A chunked reply
    // carries no Content-Length, so its shortfall shows only when the body ends early, and the
    // read must fail then and not report NoMoreData.
    const RangeFaultCase cases[] = {
        {"range ignored with 200", FaultKind::IgnoreRange, true},
        {"wrong Content-Range", FaultKind::WrongContentRange, true},
        {"short 206", FaultKind::ShortRange, true},
        {"short chunked 206", FaultKind::ShortRangeChunked, false},
    };
    for (const RangeFaultCase& row : cases) {
        SCOPED_TRACE(row.name);
        server.setFault({row.fault});
        auto made = download();
        auto downloader = made->connect();
        ASSERT_TRUE(downloader);
        // The range 2000 to 5999 asks for 4000 bytes, which is the length the received text is
        // compared with below.
        const bool sent = downloader->getRange(2000, 5999);
        EXPECT_EQ(sent, !row.failsAtSend);
        if (sent) {
            std::string received;
            EXPECT_EQ(made->readAll(*downloader, received), ReadResult::Failure);
            EXPECT_LT(received.size(), 4000u);
        }
        // Both stages must end in the same error type, so the later handling does not depend on
        // when the fault was noticed.
        EXPECT_EQ(downloader->getError().errorType, ErrorType::InvalidServerResponse);
    }
}

TEST_F(FaultDownloaderTest, ConnectionClosedMidBodyIsAConnectionReset) {
    FaultReply closeMidBody{FaultKind::ShortBody};
    closeMidBody.shortBy = 5000;  // announces the whole length, sends half, closes the connection
    server.setFault(closeMidBody);
    auto made = download();
    auto downloader = made->connect();
    ASSERT_TRUE(downloader);
    ASSERT_TRUE(downloader->getRange(0, 9999));
    std::string received;
    EXPECT_EQ(made->readAll(*downloader, received), ReadResult::Failure);
    // The 5000 bytes that came before the break are still delivered, and only then does the read
    // fail. The missing half is reported as a lost connection and not as an invalid answer.
    EXPECT_EQ(received, body.substr(0, 5000));
    EXPECT_EQ(downloader->getError().errorType, ErrorType::ConnectionReset);
    EXPECT_EQ(downloader->getError().systemCode, 12030);
    EXPECT_TRUE(made->logger.contains(orra::LogLevel::Error, L"Error 12030 in WinHttpReadData.\n"));
}

TEST_F(FaultDownloaderTest, StalledBodyTimesOut) {
    server.setFault({FaultKind::Stall});
    auto made = download();
    // Only the last of the three timeouts is cut to 300 ms; the other two stay at 5 seconds, so
    // they cannot be what ends the wait.
    made->session.setTimeouts(
        {std::chrono::milliseconds(5000), std::chrono::milliseconds(5000), std::chrono::milliseconds(300)});
    auto downloader = made->connect();
    ASSERT_TRUE(downloader);
    ASSERT_TRUE(downloader->getRange(0, 9999));
    std::string received;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(made->readAll(*downloader, received), ReadResult::Failure);
    // Finishing in under 5 seconds shows that the 300 ms limit ended the read and not one of the
    // longer ones.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(received.size(), 5000u);
    EXPECT_EQ(downloader->getError().errorType, ErrorType::Timeout);
    EXPECT_EQ(downloader->getError().systemCode, 12002);
    // The server is still holding its half-sent reply after the client has given up, so it is let
    // go before the fixture is torn down.
    server.releaseStalls();
}

// One row of the classification table: what the server answers, how the download is set up, and
// the error expected. retryAfter is the header text as sent, retryAfterSeconds the number that
// should be read from it.
struct StatusCase {
    int status;
    std::string retryAfter;
    bool singleStream;
    bool noRetry;
    ErrorType type;
    // Compared only in the BackOff rows and in the row with 120; the zeros in the other rows are
    // not checked.
    uint32_t retryAfterSeconds;
};

TEST_F(FaultDownloaderTest, StatusesAreClassifiedByTheTable) {
    // The same status means different things by setup. A 503 with Retry-After 7 is
    // IntermittentServer for a segment, BackOff with 7 seconds for a single stream, and
    // OtherHttpOrSystem when noRetryActive is set. With 120 seconds even a single stream gives up,
    // because the limit is 60.
    const StatusCase cases[] = {
        {503, "7", false, false, ErrorType::IntermittentServer, 0},
        {504, "", false, false, ErrorType::IntermittentServer, 0},
        {503, "7", true, false, ErrorType::BackOff, 7},
        {503, "", true, false, ErrorType::BackOff, 0},
        {503, "7", false, true, ErrorType::OtherHttpOrSystem, 0},
        {503, "120", true, false, ErrorType::OtherHttpOrSystem, 120},
        {429, "5", true, false, ErrorType::BackOff, 5},
        {429, "5", false, false, ErrorType::IntermittentServer, 0},
        {429, "5", false, true, ErrorType::OtherHttpOrSystem, 0},
        {429, "5", true, true, ErrorType::OtherHttpOrSystem, 0},
        {408, "", false, false, ErrorType::Timeout, 0},
        {408, "", true, false, ErrorType::BackOff, 0},
        {408, "", false, true, ErrorType::OtherHttpOrSystem, 0},
        {416, "", false, false, ErrorType::OtherHttpOrSystem, 0},
        {401, "", false, false, ErrorType::Unauthorised, 0},
        {404, "", true, false, ErrorType::NotFound, 0},
        {500, "", false, false, ErrorType::OtherHttpOrSystem, 0},
    };
    for (const StatusCase& row : cases) {
        SCOPED_TRACE(testing::Message() << row.status << " retry-after " << row.retryAfter << " single "
                                        << row.singleStream << " no-retry " << row.noRetry);
        server.setFault({FaultKind::Status, row.status, row.retryAfter});
        auto made = download(row.singleStream);
        made->preference.noRetryActive = row.noRetry;
        auto downloader = made->connect();
        ASSERT_TRUE(downloader);
        // A single stream asks for the whole file and a segmented download for a range, so each
        // row goes through the call that fits its setup.
        EXPECT_FALSE(row.singleStream ? downloader->getWholeFile() : downloader->getRange(0, 99));
        const ErrorRecord error = downloader->getError();
        EXPECT_EQ(error.errorType, row.type);
        EXPECT_EQ(error.systemCode, row.status);
        if (row.type == ErrorType::BackOff || row.retryAfterSeconds == 120) {
            EXPECT_EQ(error.retryAfterSeconds, row.retryAfterSeconds);
        }
        if (row.retryAfterSeconds == 120) {
            EXPECT_TRUE(made->logger.contains(
                orra::LogLevel::Info,
                L"Value in Retry-After Header (120) is greater than the Maximum Retryable "
                L"value (60). Treating it as a Fatal error."));
        }
    }
}

TEST_F(FaultDownloaderTest, ByteRangeCheck) {
    auto made = download();
    {
        auto downloader = made->connect();
        ASSERT_TRUE(downloader);
        // With true as second argument a HEAD goes out first. The probe then asks for the last two
        // bytes, which for 10000 bytes is 9998 to 9999.
        EXPECT_TRUE(downloader->checkByteRangeAcceptanceByServer(body.size(), true));
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, "HEAD");
        EXPECT_EQ(requests[1].header("Range"), "bytes=9998-9999");
    }
    {
        server.setFault({FaultKind::IgnoreRange});
        // The probe asks for two bytes, so this length alone would look right; the status has to
        // be judged as well.
        server.setContent("xy", kETag);  // a 200 with Content-Length 2 is still no range support
        auto downloader = made->connect();
        ASSERT_TRUE(downloader);
        EXPECT_FALSE(downloader->checkByteRangeAcceptanceByServer(10000, false));
        EXPECT_TRUE(
            made->logger.contains(L"Status Code: 200 and Content-Length: 2 does not match the criteria"));
    }
    {
        // The server's count runs on through the whole test, so the last block measures against
        // its value at this point. The one request it adds is the HEAD.
        const size_t before = server.requestCount();
        auto downloader = made->connect();
        ASSERT_TRUE(downloader);
        EXPECT_TRUE(downloader->checkByteRangeAcceptanceByServer(1, true))
            << "a 1-byte file needs no range request";
        EXPECT_EQ(server.requestCount(), before + 1);
    }
}

TEST_F(FaultDownloaderTest, ByteRangeCheckRetriesIntermittentErrorsFiveTimes) {
    server.setFault({FaultKind::Status, 503});
    auto made = download();
    auto downloader = made->connect();
    ASSERT_TRUE(downloader);
    uint64_t size = 0;
    server.setFault({});
    ASSERT_TRUE(downloader->fetchFileSize(size));
    server.setFault({FaultKind::Status, 503});
    EXPECT_FALSE(downloader->checkByteRangeAcceptanceByServer(size, false));
    // One HEAD from fetchFileSize and five probes. Passing false means that the check sends no
    // HEAD of its own.
    EXPECT_EQ(server.requestCount(), 1u + 5u);
    // Five attempts give four of these messages, because the fifth ends in the warnings checked
    // next.
    EXPECT_EQ(made->logger.count(L"Byte-Range Call: some intermittent error while fetching remote file size"),
              4u);
    EXPECT_TRUE(made->logger.contains(
        orra::LogLevel::Warn,
        L"Byte-Range Call: Retry Count: 5 reached for byte and total time taken in seconds is 0"));
    EXPECT_TRUE(made->logger.contains(orra::LogLevel::Warn,
                                      L"Byte-Range Call: failed to check byte range for network"));
}

TEST_F(FaultDownloaderTest, HeadWithoutContentLengthGivesSizeZero) {
    testing_support::TestHttpServer plain;
    // httplib serves HEAD through its Get routes, so fetchFileSize reaches this handler. A chunked
    // reply has no Content-Length, which is the case wanted here.
    plain.routes().Get("/nolength", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            sink.write("abc", 3);
            sink.done();
            return true;
        });
    });
    ASSERT_TRUE(plain.start());
    auto made = std::make_unique<Download>(StringUtils::fromUTF8(plain.url("/nolength")));
    auto downloader = made->connect();
    ASSERT_TRUE(downloader);
    // Starting at 77 proves that the call writes 0 itself when the length is absent; the call
    // still counts as a success.
    uint64_t size = 77;
    ASSERT_TRUE(downloader->fetchFileSize(size));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(made->logger.contains(L"content - length field was not found in header."));
}

TEST_F(FaultDownloaderTest, SecretHeadersAreMaskedInLogs) {
    // The handler runs on a server thread while the test body reads the string, hence the lock on
    // both sides.
    std::mutex mutex;
    std::string authorization;  // guarded by mutex
    testing_support::TestHttpServer plain;
    plain.routes().Get("/secret", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            authorization = request.get_header_value("Authorization");
        }
        response.set_header("Set-Cookie", "session=top-secret-cookie");
        response.set_header("X-Api-Key", "top-secret-key");
        response.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(plain.start());
    auto made = std::make_unique<Download>(
        StringUtils::fromUTF8(plain.url("/secret")),
        std::map<std::wstring, std::wstring>{{L"Authorization", L"Bearer top-secret-token"}});
    auto downloader = made->connect();
    ASSERT_TRUE(downloader);
    uint64_t size = 0;
    ASSERT_TRUE(downloader->fetchFileSize(size));
    // Logs the headers of the answer just received, which brings the cookie and the key set by the
    // server into play beside the token sent by the caller.
    downloader->logResponseHeaders();
    {
        std::lock_guard lock(mutex);
        // Masking concerns the log alone: the server must still get the full credential.
        EXPECT_EQ(authorization, "Bearer top-secret-token");
    }
    EXPECT_TRUE(made->logger.contains(L"Set-Cookie: ****"));
    // The token, the cookie and the key all contain this text, so a single count covers the three
    // of them.
    EXPECT_EQ(made->logger.count(L"top-secret"), 0u) << made->logger.dump();
}

// A bearer token sent to an https address must never travel in the clear after a redirect.
TEST_F(FaultDownloaderTest, RedirectFromHttpsToHttpIsRefused) {
    testing_support::TestCertificates certificates;
    ASSERT_TRUE(certificates.valid());
    testing_support::TestHttpServer secure(certificates);
    // The redirect target is the fixture's plain http server, whose request count shows at the end
    // whether the client followed.
    const std::string plainUrl = StringUtils::toUTF8(server.url());
    secure.routes().Get("/file", [plainUrl](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(plainUrl);
    });
    ASSERT_TRUE(secure.start());
    // Needed only while Download is built, because the session is opened inside its constructor.
    // Unsetting it straight after keeps it from reaching other tests in this process.
    setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
    Download made(StringUtils::fromUTF8(secure.url("/file")), {{L"Authorization", L"Bearer secret"}});
    unsetenv("LOBBY_CA_BUNDLE");
    ASSERT_TRUE(made.valid);
    EXPECT_TRUE(made.preference.isHttps);
    auto downloader = made.connect();
    ASSERT_TRUE(downloader);
    uint64_t size = 0;
    EXPECT_FALSE(downloader->fetchFileSize(size));
    EXPECT_EQ(downloader->getError().systemCode, 12156);
    EXPECT_EQ(downloader->getError().errorType, ErrorType::OtherHttpOrSystem);
    EXPECT_EQ(server.requestCount(), 0u) << "nothing reached the plain-text server";
}

TEST(MaskSecretHeadersTest, MasksCredentialValuesOnly) {
    // Header names are matched without regard to case, as the lower-case cookie shows, and are
    // kept as written; only the value is replaced. Other lines, the line breaks and the closing
    // blank line come through unchanged.
    EXPECT_EQ(maskSecretHeaders(L"HTTP/1.1 200 OK\r\nAuthorization: Bearer abc\r\nContent-Length: 5\r\n"
                                L"cookie: a=b\r\nX-Auth-Token: t\r\nProxy-Authorization: Basic x\r\n\r\n"),
              L"HTTP/1.1 200 OK\r\nAuthorization: ****\r\nContent-Length: 5\r\ncookie: ****\r\nX-Auth-Token: "
              L"****\r\n"
              L"Proxy-Authorization: ****\r\n\r\n");
    EXPECT_EQ(maskSecretHeaders(L"a:1\r\nb:2\r\n"), L"a:1\r\nb:2\r\n");
    // A weak ETag does not promise identical bytes, so it cannot guard a range and the date is
    // taken in its place. With neither at hand the result is empty.
    EXPECT_EQ(chooseRangeValidator(L"W/\"weak\"", L"Tue, 01 Oct 2024"), L"Tue, 01 Oct 2024");
    EXPECT_EQ(chooseRangeValidator(L"", L""), L"");
}

// A forward proxy that wants Basic credentials.
class ProxyAuthenticationTest : public testing::Test {
  protected:
    void SetUp() override {
        // The pattern matches every target, since a proxy is asked for other hosts' addresses.
        // Each request's credentials are recorded before the verdict, so refused attempts are
        // listed too, in order of arrival.
        proxy.routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            authorizations.push_back(request.get_header_value("Proxy-Authorization"));
            if (request.get_header_value("Proxy-Authorization") ==
                "Basic dXNlcjpzM2NyM3QtcHc=") {  // user:s3cr3t-pw
                response.set_content("through the proxy", "text/plain");
                return;
            }
            response.status = 407;
            // Each challenge goes out as a header of its own, which lets a test offer several
            // schemes in one 407.
            for (const std::string& challenge : challenges) response.set_header("Proxy-Authenticate", challenge);
            response.set_content("denied", "text/plain");
        });
        ASSERT_TRUE(proxy.start());
        // Copied into a string before the variable is changed, because the pointer from getenv may
        // not survive setenv. An empty optional means that the variable did not exist.
        saved =
            std::getenv("http_proxy") ? std::optional<std::string>(std::getenv("http_proxy")) : std::nullopt;
        setenv("http_proxy", proxy.url("").c_str(), 1);
        setenv("no_proxy", "", 1);
    }
    // A variable that was absent is removed again and not left empty, so later tests find
    // http_proxy as it was.
    void TearDown() override {
        if (saved) {
            setenv("http_proxy", saved->c_str(), 1);
        } else {
            unsetenv("http_proxy");
        }
    }
    testing_support::TestHttpServer proxy;
    std::mutex mutex;
    std::vector<std::string> authorizations;  // guarded by mutex
    std::vector<std::string> challenges{"Basic realm=\"test\""};  // set before the first request
    std::optional<std::string> saved;
};

TEST_F(ProxyAuthenticationTest, ChallengeIsAnsweredOnceWithTheCallersCredentials) {
    // The .test domain is reserved and resolves nowhere, so an answer can come only through the
    // proxy.
    Download made(L"http://files.example.test/file.bin");
    made.preference.proxyUserName = L"user";
    made.preference.proxyPassword = L"s3cr3t-pw";
    auto downloader = made.connect();
    ASSERT_TRUE(downloader);
    ASSERT_TRUE(downloader->getWholeFile()) << made.logger.dump();
    std::string received;
    EXPECT_EQ(made.readAll(*downloader, received), ReadResult::NoMoreData);
    EXPECT_EQ(received, "through the proxy");
    std::lock_guard lock(mutex);
    // The first request goes out without credentials, and they follow only after the 407. Exactly
    // two entries also show that the challenge was answered once.
    EXPECT_EQ(authorizations, (std::vector<std::string>{"", "Basic dXNlcjpzM2NyM3QtcHc="}));
    EXPECT_TRUE(made.logger.contains(
        L"Trying to authenticate Proxy using latest set preferences  - username(****) and password(****)"));
    EXPECT_EQ(made.logger.count(L"s3cr3t"), 0u) << made.logger.dump();
}

TEST_F(ProxyAuthenticationTest, NegotiateOfferIsPassedOverForASchemeThatCarriesTheCredentials) {
    // Negotiate is offered first, so taking the first scheme in the list would fail. A user name
    // and password fit Basic, and the two recorded requests show that no attempt was spent on
    // Negotiate.
    challenges = {"Negotiate", "Basic realm=\"test\""};
    Download made(L"http://files.example.test/file.bin");
    made.preference.proxyUserName = L"user";
    made.preference.proxyPassword = L"s3cr3t-pw";
    auto downloader = made.connect();
    ASSERT_TRUE(downloader);
    ASSERT_TRUE(downloader->getWholeFile()) << made.logger.dump();
    std::lock_guard lock(mutex);
    EXPECT_EQ(authorizations, (std::vector<std::string>{"", "Basic dXNlcjpzM2NyM3QtcHc="}));
}

TEST_F(ProxyAuthenticationTest, SecondChallengeFailsAfterExactlyTwoRequests) {
    Download made(L"http://files.example.test/file.bin");
    made.preference.proxyUserName = L"user";
    made.preference.proxyPassword = L"wrong";
    auto downloader = made.connect();
    ASSERT_TRUE(downloader);
    // One request without credentials and one with the wrong password both get 407. The second
    // refusal is final: repeating the same credentials could not succeed and would go on without
    // end.
    EXPECT_FALSE(downloader->getWholeFile());
    EXPECT_EQ(downloader->getError().errorType, ErrorType::ProxyAuthenticationRequired);
    std::lock_guard lock(mutex);
    EXPECT_EQ(authorizations.size(), 2u);
}

}  // namespace
}  // namespace download
