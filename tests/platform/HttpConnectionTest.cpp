/*
 * Drives HttpConnection against small HTTP servers running in the test process. A test adds its
 * routes, starts the server, builds an HttpClient from options and sends requests over a
 * connection of that client; send() returns once the answer's headers are there, and read() then
 * pulls the body piece by piece. Handlers run on server threads, so what they record is guarded by
 * a mutex. Proxy and certificate settings come from environment variables, which have to be set
 * before the client that should use them is made.
 */
#include "platform/HttpConnection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/HttpErrors.h"
#include "support/TestCertificates.h"
#include "support/TestHttpServer.h"

namespace {

using platform::HttpClient;
using platform::HttpClientOptions;
using platform::HttpConnection;
using platform::HttpReadResult;
using platform::HttpRequest;
using testing_support::clearProxyEnvironment;
using testing_support::TestHttpServer;

// Reads until something other than Data comes back and stores that result in last, if given. The
// body so far is returned even after a failure, so a caller that cares must check last to tell End
// from Failed.
std::string readAll(HttpConnection& connection, size_t chunk = 4096, HttpReadResult* last = nullptr) {
    std::string body;
    std::vector<char> buffer(chunk);
    while (true) {
        size_t count = 0;
        const HttpReadResult result = connection.read(buffer, count);
        if (result != HttpReadResult::Data) {
            if (last) *last = result;
            return body;
        }
        // Only count bytes are valid; a read may fill less than the buffer.
        body.append(buffer.data(), count);
    }
}

// The list is used by the Named mode; Direct takes an empty one.
HttpClientOptions withProxy(platform::HttpProxyMode mode, std::string list) {
    HttpClientOptions options;
    options.proxy = {mode, std::move(list)};
    return options;
}

// Bytes a server route serves by pointer: shared with the route, since a send can still be reading them
// after the client has every byte and the test has returned.
std::shared_ptr<const std::string> patternedBytes(size_t size, int period) {
    std::string bytes(size, '\0');
    // The periods used, 251 and 249, are odd and so do not divide block sizes that are powers of
    // two. With 251, byte 65536 holds 25 and not 0, so a lost or repeated 64 KiB block shows up in
    // a comparison.
    for (size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>(index % period);
    return std::make_shared<const std::string>(std::move(bytes));
}

// A request with nothing but its address; the method and the headers keep their defaults.
HttpRequest get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

// The server is built but not started, so that a test can add its routes before the first request
// can arrive.
class HttpConnectionTest : public ::testing::Test {
  protected:
    // Proxy variables of the machine running the tests would otherwise divert the requests.
    void SetUp() override { clearProxyEnvironment(); }

    TestHttpServer server;
};

TEST_F(HttpConnectionTest, GetDeliversStatusHeadersAndTheWholeBodyInPieces) {
    // The second term shifts the pattern as it goes on: byte 0 holds 0, while byte 256 holds 1
    // (1792 + 1, cut to eight bits). A plain multiple of the index would repeat every 256 bytes
    // and hide a misplaced block.
    std::string payload(1 << 20, '\0');
    for (size_t index = 0; index < payload.size(); ++index)
        payload[index] = static_cast<char>(index * 7 + index / 251);
    server.routes().Get("/file", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("ETag", "\"v1\"");
        response.set_content(payload, "application/octet-stream");
    });
    ASSERT_TRUE(server.start());

    HttpClient client;
    HttpConnection connection(client);
    ASSERT_TRUE(connection.send(get(server.url("/file"))));
    EXPECT_EQ(connection.statusCode(), 200);
    // Header names are looked up without regard to case, and an absent header gives an empty
    // optional instead of an empty string.
    EXPECT_EQ(connection.header("content-length"), std::to_string(payload.size()));
    EXPECT_EQ(connection.header("ETAG"), "\"v1\"");
    EXPECT_FALSE(connection.header("Retry-After").has_value());
    // The raw block runs from the status line up to and including the blank line that ends the
    // headers.
    EXPECT_TRUE(connection.rawHeaders().starts_with("HTTP/1.1 200"));
    EXPECT_TRUE(connection.rawHeaders().ends_with("\r\n\r\n"));
    HttpReadResult last{};
    // With 1000 bytes at a time, the 1048576 bytes take at least 1049 reads.
    EXPECT_EQ(readAll(connection, 1000, &last), payload);
    EXPECT_EQ(last, HttpReadResult::End);
    EXPECT_EQ(connection.error(), 0u);
}

TEST_F(HttpConnectionTest, SendsExactlyTheGivenHeadersAndARange) {
    // The handler writes the headers on a server thread and the test reads them on its own, so
    // both take this lock.
    std::mutex mutex;
    httplib::Headers received;
    server.routes().Get("/range", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        received = request.headers;
        response.set_content(std::string(5000, 'r'),
                             "application/octet-stream");  // the server cuts the range
    });
    ASSERT_TRUE(server.start());

    HttpClientOptions options;
    options.userAgent = "AgentOfTheClient";
    HttpClient client(options);
    HttpConnection connection(client);
    HttpRequest request = get(server.url("/range"));
    // Two lines are set at once and one of them is then replaced under another spelling, so
    // X-Extra has to arrive once, with the value two.
    request.headers.setLines("Range: bytes=1000-1999\r\nX-Extra: one\r\n");
    request.headers.set("x-extra", "two");  // replaces, whatever the case
    ASSERT_TRUE(connection.send(request));
    EXPECT_EQ(connection.statusCode(), 206);
    // Both ends of a range are included, so 1000-1999 is 1000 bytes.
    EXPECT_EQ(connection.header("Content-Range"), "bytes 1000-1999/5000");
    EXPECT_EQ(readAll(connection).size(), 1000u);

    std::lock_guard lock(mutex);
    EXPECT_EQ(received.find("Range")->second, "bytes=1000-1999");
    EXPECT_EQ(received.count("X-Extra"), 1u);
    EXPECT_EQ(received.find("X-Extra")->second, "two");
    EXPECT_EQ(received.find("User-Agent")->second, "AgentOfTheClient");
    // libcurl adds an Accept header of its own accord unless told not to; nothing may go out that
    // the caller did not ask for.
    EXPECT_EQ(received.count("Accept"), 0u);
    EXPECT_EQ(received.count("Accept-Encoding"), 0u);
}

TEST_F(HttpConnectionTest, HeadAndBodiesByMethod) {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> seen;  // method, body
    const auto record = [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        seen.emplace_back(request.method, request.body);
        response.set_content("answer", "text/plain");
    };
    server.routes().Get("/m", record);
    server.routes().Put("/m", record);
    server.routes().Post("/m", record);
    // HEAD is answered here, before routing. The answer announces 6 bytes and carries none, which
    // is how a HEAD answer looks.
    server.routes().set_pre_routing_handler(
        [&](const httplib::Request& request, httplib::Response& response) {
            if (request.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
            std::lock_guard lock(mutex);
            seen.emplace_back(request.method, request.body);
            response.set_header("Content-Length", "6");
            return httplib::Server::HandlerResponse::Handled;
        });
    ASSERT_TRUE(server.start());

    HttpClient client;
    HttpConnection connection(client);
    struct Case {
        std::string method;
        std::optional<std::string> body;
        std::string expectedBody;
        std::string expectedAnswer;
    };
    // The HEAD case is given a body, yet both the recorded body and the answer are expected to be
    // empty.
    const Case cases[] = {
        {"HEAD", std::string("test"), "", ""},
        {"PUT", std::string("{\"count\":0}"), "{\"count\":0}", "answer"},
        {"POST", std::string(5000, 'p'), std::string(5000, 'p'), "answer"},
        {"GET", std::nullopt, "", "answer"},
    };
    // One connection carries all four requests in turn, so the 6 bytes announced for HEAD must not
    // be waited for or taken from the next answer.
    for (const Case& testCase : cases) {
        HttpRequest request = get(server.url("/m"));
        request.method = testCase.method;
        request.body = testCase.body;
        ASSERT_TRUE(connection.send(request)) << testCase.method;
        EXPECT_EQ(connection.statusCode(), 200);
        EXPECT_EQ(readAll(connection), testCase.expectedAnswer) << testCase.method;
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t index = 0; index < seen.size(); ++index) {
        EXPECT_EQ(seen[index].first, cases[index].method);
        EXPECT_EQ(seen[index].second, cases[index].expectedBody) << cases[index].method;
    }
}

TEST_F(HttpConnectionTest, ContentIsPassedOnUndecoded) {
    // The length is given because the fourth byte is a zero, where a plain C string would end: 4
    // bytes and 15 characters make 19.
    const std::string encoded("\x1f\x8b\x08\x00not really gzip", 19);
    server.routes().Get("/z", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content(encoded, "application/octet-stream");  // a type the server never compresses
    });
    ASSERT_TRUE(server.start());

    HttpClient client;
    HttpConnection connection(client);
    HttpRequest request = get(server.url("/z"));
    // Asking for gzip by header must not switch on decoding. The bytes are not a real gzip stream,
    // so an attempt to unpack them could not give them back unchanged.
    request.headers.set("Accept-Encoding", "gzip");
    ASSERT_TRUE(connection.send(request));
    EXPECT_EQ(connection.header("Content-Encoding"), "gzip");
    EXPECT_EQ(readAll(connection), encoded);
}

TEST_F(HttpConnectionTest, ConsecutiveRequestsReuseTheConnection) {
    std::mutex mutex;
    std::vector<int> clientPorts;
    server.routes().Get("/segment", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        // The client's port stands for its TCP connection: the same port on the next request means
        // that the connection was kept.
        clientPorts.push_back(request.remote_port);
        response.set_content(std::string(64 * 1024, 's'), "application/octet-stream");
    });
    ASSERT_TRUE(server.start());

    HttpClient client;
    HttpConnection connection(client);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(connection.send(get(server.url("/segment"))));
        // The body is read to its end before the next request, which leaves the connection free to
        // be used again.
        EXPECT_EQ(readAll(connection).size(), 64u * 1024);
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(clientPorts.size(), 3u);
    EXPECT_EQ(clientPorts[1], clientPorts[0]);
    EXPECT_EQ(clientPorts[2], clientPorts[0]);
}

TEST_F(HttpConnectionTest, FailuresCarryTheirNativeErrorNumbers) {
    server.routes().Get("/cut", [](const httplib::Request&, httplib::Response& response) {
        // The answer promises 100000 bytes, delivers 13 and then breaks off.
        response.set_content_provider(100000, "application/octet-stream",
                                      [](size_t, size_t, httplib::DataSink& sink) {
                                          sink.write("only a little", 13);
                                          return false;  // drops the connection
                                      });
    });
    server.routes().Get("/empty", [](const httplib::Request&, httplib::Response&) {});
    ASSERT_TRUE(server.start());
    // A port with nobody listening, for the refused connection.
    const int closedPort = testing_support::unusedPort();

    struct Case {
        std::string url;
        uint32_t error;
    };
    // Most of these fail before any HTTP exchange. A space makes the address invalid, names under
    // .invalid are reserved and do not resolve, and the last case starts TLS with a server that
    // speaks plain HTTP.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", platform::kHttpErrorCannotConnect},
        {"http://127.0.0.1:" + std::to_string(server.port()) + "/a b", platform::kHttpErrorInvalidUrl},
        {"no scheme at all", platform::kHttpErrorInvalidUrl},
        {"ftp://127.0.0.1/", platform::kHttpErrorUnrecognizedScheme},
        {"http://lobby-test-host.invalid/", platform::kHttpErrorNameNotResolved},
        {"https://127.0.0.1:" + std::to_string(server.port()) + "/", platform::kHttpErrorSecureFailure},
    };
    HttpClient client;
    for (const Case& testCase : cases) {
        HttpConnection connection(client);
        EXPECT_FALSE(connection.send(get(testCase.url))) << testCase.url;
        EXPECT_EQ(connection.error(), testCase.error) << testCase.url;
        // With no answer received the status is -1, not a value left at 0.
        EXPECT_EQ(connection.statusCode(), -1) << testCase.url;
    }

    HttpConnection connection(client);
    // The headers arrive, so send() succeeds, and the failure surfaces only while reading, after
    // the 13 bytes have been handed over.
    ASSERT_TRUE(connection.send(get(server.url("/cut"))));
    HttpReadResult last{};
    EXPECT_EQ(readAll(connection, 4096, &last), "only a little");
    EXPECT_EQ(last, HttpReadResult::Failed);
    EXPECT_EQ(connection.error(), platform::kHttpErrorConnectionError);

    HttpRequest badHeader = get(server.url("/empty"));
    // A line break inside a value would start another header line, so the request is refused.
    badHeader.headers.set("X-Injected", "a\r\nX-Other: b");
    EXPECT_FALSE(connection.send(badHeader));
    EXPECT_EQ(connection.error(), platform::kHttpErrorInvalidHeader);
}

TEST_F(HttpConnectionTest, AnAnswerThatStallsTimesOutAfterTheReceiveLimit) {
    server.routes().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        // The handler sends nothing at all while it is held, so the client waits for the first
        // byte of the answer.
        server.holdUntilReleased();
        response.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server.start());

    HttpClientOptions options;
    options.timeouts.receive = std::chrono::milliseconds(300);
    HttpClient client(options);
    HttpConnection connection(client);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(connection.send(get(server.url("/slow"))));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(connection.error(), platform::kHttpErrorTimeout);
    // The lower bound leaves 50 ms of slack under the 300 ms limit and shows that the client
    // really waited; the generous upper bound keeps a busy machine from failing the test.
    EXPECT_GE(elapsed, std::chrono::milliseconds(250));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_F(HttpConnectionTest, BodyThatOutrunsTheReaderArrivesIntact) {
    // 6 MiB is far more than one read of 100 KiB takes, so data that arrives ahead of the reader
    // has to be kept in order until it is asked for.
    std::string payload(6 << 20, '\0');
    for (size_t index = 0; index < payload.size(); ++index) payload[index] = static_cast<char>(index % 253);
    server.routes().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(payload, "application/octet-stream");
    });
    ASSERT_TRUE(server.start());

    HttpClient client;
    HttpConnection connection(client);
    ASSERT_TRUE(connection.send(get(server.url("/big"))));
    EXPECT_EQ(readAll(connection, 100 * 1024), payload);
}

TEST_F(HttpConnectionTest, BodyArrivesIntactAndInOrderWhateverTheReadSizes) {
    // Sizes below, at and past one hand-over of the transfer library and past what is buffered ahead,
    // so reads are filled directly, from what was held over, and from both.
    constexpr size_t kReadSizes[] = {1, 16 * 1024 + 1, 300 * 1024, 7, 64 * 1024, 1 << 20, 4095};
    // The division keeps the pattern from repeating every 256 bytes: byte 0 holds 0, byte 512
    // holds 1.
    std::string payload(5 << 20, '\0');
    for (size_t index = 0; index < payload.size(); ++index)
        payload[index] = static_cast<char>(index * 13 + index / 257);
    server.routes().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(payload, "application/octet-stream");
    });
    ASSERT_TRUE(server.start());

    HttpClient client;
    HttpConnection connection(client);
    // The second request shows that nothing held over from the first body leaks into the next one.
    for (int request = 0; request < 2; ++request) {
        ASSERT_TRUE(connection.send(get(server.url("/big"))));
        std::string body;
        HttpReadResult result = HttpReadResult::Data;
        // The sizes are taken in turn and start again with a single byte after the seventh read.
        for (size_t turn = 0; result == HttpReadResult::Data; ++turn) {
            std::vector<char> buffer(kReadSizes[turn % std::size(kReadSizes)]);
            size_t count = 0;
            result = connection.read(buffer, count);
            ASSERT_LE(count, buffer.size());
            // This runs for the ending read too, so a count left over beside End would make the
            // body longer than the payload.
            body.append(buffer.data(), count);
        }
        EXPECT_EQ(result, HttpReadResult::End);
        EXPECT_EQ(body, payload) << "request " << request;
    }
}

TEST_F(HttpConnectionTest, ABodyThatTricklesInIsNeverTakenForAStall) {
    // Pieces far smaller than what a read of a long body gathers, each well within the receive limit of the
    // one before, then the rest at once.
    constexpr size_t kBodySize = 512 * 1024;
    constexpr size_t kPiece = 700;
    // The first 5600 bytes go out in eight pieces.
    constexpr size_t kTrickled = 8 * kPiece;
    const auto payload = patternedBytes(kBodySize, 251);
    // The route holds its own share of the bytes, so they stay alive while a send is still reading
    // them.
    server.routes().Get("/trickle", [payload](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(kBodySize, "application/octet-stream",
                                      [payload](size_t offset, size_t length, httplib::DataSink& sink) {
                                          // Here length is all that remains, 518688 bytes of the
                                          // 524288, and it goes out in one call.
                                          if (offset >= kTrickled) return sink.write(payload->data() + offset, length);
                                          // Eight pauses of 150 ms add up to 1200 ms, twice the
                                          // receive limit set below. The transfer can succeed only
                                          // if the limit measures the silence between arrivals and
                                          // not the time a read takes as a whole.
                                          std::this_thread::sleep_for(std::chrono::milliseconds(150));
                                          return sink.write(payload->data() + offset, kPiece);
                                      });
    });
    ASSERT_TRUE(server.start());

    HttpClientOptions options;
    options.timeouts.receive = std::chrono::milliseconds(600);
    HttpClient client(options);
    HttpConnection connection(client);
    ASSERT_TRUE(connection.send(get(server.url("/trickle"))));
    HttpReadResult last{};
    // One read asks for far more than has trickled in, so it may be gathering across several
    // pieces.
    const std::string body = readAll(connection, 256 * 1024, &last);
    EXPECT_EQ(last, HttpReadResult::End);
    EXPECT_EQ(connection.error(), platform::kHttpErrorNone);
    EXPECT_TRUE(body == *payload) << body.size() << " of " << payload->size() << " bytes";
}

TEST_F(HttpConnectionTest, AfterALongBodyTheKeptConnectionWakesForTheFirstByteOfTheNextAnswer) {
    const auto payload = patternedBytes(2 << 20, 249);
    std::mutex mutex;
    std::vector<int> clientPorts;
    // In pieces with pauses between them, so the reader catches up and waits for more.
    server.routes().Get("/long", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            clientPorts.push_back(request.remote_port);
        }
        response.set_content_provider(payload->size(), "application/octet-stream",
                                      [payload](size_t offset, size_t length, httplib::DataSink& sink) {
                                          std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                          // At most 64 KiB goes out per call, so the 2 MiB body
                                          // takes at least 32 pieces.
                                          return sink.write(payload->data() + offset, std::min<size_t>(length, 64 * 1024));
                                      });
    });
    ASSERT_TRUE(server.start());

    // The receive low-water marks of this process's sockets connected to the server.
    const auto clientLowWaterMarks = [&] {
        std::vector<int> marks;
        // Descriptors are simply tried by number: getpeername fails for those that are closed, are
        // not sockets or have no peer, and these are skipped. The server's own ends live in this
        // process as well, but their peer port is the client's, so the port check leaves them out.
        for (int socket = 0; socket < 1024; ++socket) {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            int mark = 0;
            socklen_t markLength = sizeof mark;
            if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
                ntohs(peer.sin_port) == server.port() &&
                getsockopt(socket, SOL_SOCKET, SO_RCVLOWAT, &mark, &markLength) == 0) {
                marks.push_back(mark);
            }
        }
        return marks;
    };

    HttpClient client;
    HttpConnection connection(client);
    for (int request = 0; request < 2; ++request) {
        ASSERT_TRUE(connection.send(get(server.url("/long"))));
        HttpReadResult last{};
        const std::string body = readAll(connection, 256 * 1024, &last);
        EXPECT_EQ(last, HttpReadResult::End);
        EXPECT_TRUE(body == *payload) << "request " << request << ": " << body.size() << " bytes";
        // Exactly one connection, with its mark back at 1. A higher mark left behind would let a
        // short next answer sit in the socket without waking the reader.
        EXPECT_EQ(clientLowWaterMarks(), std::vector<int>{1}) << "request " << request;
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(clientPorts.size(), 2u);
    // Both requests used the same connection, so the second one really ran on a socket that had
    // carried a long body.
    EXPECT_EQ(clientPorts[1], clientPorts[0]);
}

TEST_F(HttpConnectionTest, RedirectsAreFollowedButNeverFromHttpsToHttp) {
    testing_support::TestCertificates certificates;
    ASSERT_TRUE(certificates.valid());
    TestHttpServer secureServer(certificates);
    server.routes().Get("/target", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("arrived", "text/plain");
    });
    server.routes().Get("/hop", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/target");
    });
    // The absolute plain address that the https server redirects to.
    const std::string plainTarget = server.url("/target");
    secureServer.routes().Get("/down", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(plainTarget);
    });
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(secureServer.start());
    // Set before the client is made, as the client takes its bundle at that point. Without it the
    // https request below would fail on its certificate and never get as far as the redirect.
    setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);

    HttpClient client;
    HttpConnection connection(client);
    ASSERT_TRUE(connection.send(get(server.url("/hop"))));
    EXPECT_EQ(connection.statusCode(), 200);
    EXPECT_EQ(readAll(connection), "arrived");

    // The certificate is accepted and the redirect is answered, but going on to plain HTTP is
    // refused, which send() reports as a failure.
    EXPECT_FALSE(connection.send(get(secureServer.url("/down"))));
    EXPECT_EQ(connection.error(), platform::kHttpErrorRedirectFailed);

    HttpClientOptions options;
    // Not following is no error: the 302 itself becomes the answer, with its Location as the
    // server wrote it.
    options.redirects = platform::HttpRedirects::Refuse;
    HttpClient refusing(options);
    HttpConnection notFollowing(refusing);
    ASSERT_TRUE(notFollowing.send(get(server.url("/hop"))));
    EXPECT_EQ(notFollowing.statusCode(), 302);
    EXPECT_EQ(notFollowing.header("Location"), "/target");
}

TEST_F(HttpConnectionTest, HttpsVerifiesAgainstTheExtraBundleAndNamesTheRoot) {
    testing_support::TestCertificates certificates;
    ASSERT_TRUE(certificates.valid());
    TestHttpServer secureServer(certificates);
    secureServer.routes().Get("/secure", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("sealed", "text/plain");
    });
    ASSERT_TRUE(secureServer.start());
    // Connections meant for port 443 of the test host go to the local server's port instead. The
    // URL can then carry the name the certificate was issued for, with no name lookup and no
    // privileged port.
    HttpClient::setConnectRoutes({std::string(testing_support::kTestServerHost) +
                                  ":443:127.0.0.1:" + std::to_string(secureServer.port())});
    const std::string url = std::string("https://") + testing_support::kTestServerHost + "/secure";

    {
        HttpClient untrusting;  // made before the bundle is named
        HttpConnection connection(untrusting);
        EXPECT_FALSE(connection.send(get(url)));
        EXPECT_EQ(connection.error(), platform::kHttpErrorSecureFailure);
        // The flags tell an unknown issuer from a wrong name, which share one error number.
        EXPECT_EQ(connection.secureFailureFlags(), platform::kSecureFailureInvalidCa);
    }

    setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
    HttpClient client;
    HttpConnection connection(client);
    HttpRequest request = get(url);
    // Asks for the server's chain to be kept, from which the name of the root is read after the
    // answer.
    request.collectCertificates = true;
    ASSERT_TRUE(connection.send(request)) << connection.error();
    EXPECT_EQ(readAll(connection), "sealed");
    EXPECT_EQ(connection.rootCertificateName(), testing_support::kTestRootName);

    HttpConnection wrongName(client);
    // The same client trusts the issuer, but localhost is not a name this certificate covers, so
    // only the name flag is set.
    EXPECT_FALSE(wrongName.send(get("https://localhost:" + std::to_string(secureServer.port()) + "/secure")));
    EXPECT_EQ(wrongName.error(), platform::kHttpErrorSecureFailure);
    EXPECT_EQ(wrongName.secureFailureFlags(), platform::kSecureFailureNameMismatch);
    // The routes belong to the class and not to one client, so they are cleared for the tests that
    // follow.
    HttpClient::setConnectRoutes({});
}

// The certificates are parsed once and shared, yet each client trusts what its own bundle held when it
// was made, and an intermediate alone ends a chain as it does for libcurl. A plain request, which
// leaves the certificates unparsed, trusts the same once it is sent on to https, before and after its
// client's first TLS connection.
TEST_F(HttpConnectionTest, EachClientTrustsTheBundleItWasMadeWith) {
    testing_support::TestCertificates certificates;
    // A second, unrelated set, whose root did not sign the server's certificate.
    testing_support::TestCertificates strangers;
    ASSERT_TRUE(certificates.valid() && strangers.valid());
    TestHttpServer secureServer(certificates);
    secureServer.routes().Get("/secure", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("sealed", "text/plain");
    });
    server.routes().Get("/up", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(secureServer.url("/secure"));
    });
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(secureServer.start());
    // The plain address redirects to https. Each address comes twice, so both ways of reaching TLS
    // are tried before and after the client's first secure connection.
    const std::string urls[] = {server.url("/up"), secureServer.url("/secure"), server.url("/up"),
                                secureServer.url("/secure")};

    // This client's bundle holds only the intermediate certificate, with no root above it.
    setenv("LOBBY_CA_BUNDLE", certificates.intermediatePath().c_str(), 1);
    HttpClient trusting;
    // The variable changes after the first client is made, and that client must go on trusting
    // what it had.
    setenv("LOBBY_CA_BUNDLE", strangers.rootPath().c_str(), 1);
    HttpClient untrusting;
    for (const std::string& url : urls) {
        // New connections each time over the same two clients, so whatever is remembered between
        // rounds is kept by the client or shared more widely.
        HttpConnection trusted(trusting);
        ASSERT_TRUE(trusted.send(get(url))) << url << ": " << trusted.error();
        EXPECT_EQ(readAll(trusted), "sealed") << url;
        HttpConnection refused(untrusting);
        EXPECT_FALSE(refused.send(get(url))) << url;
        EXPECT_EQ(refused.error(), platform::kHttpErrorSecureFailure) << url;
        EXPECT_EQ(refused.secureFailureFlags(), platform::kSecureFailureInvalidCa) << url;
    }
}

// Sets up two servers that answer differently, direct from the target and via proxy from the
// proxy, so the body alone tells which way a request went. The proxy also records each request's
// target and credentials.
class HttpProxyTest : public HttpConnectionTest {
  protected:
    void SetUp() override {
        HttpConnectionTest::SetUp();
        server.routes().Get("/direct", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("direct", "text/plain");
        });
        // A forward proxy: any absolute address; Basic credentials "user:secret" unless open.
        proxy.routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            // A client that goes through a proxy sends the whole address as its target; the path
            // alone is the fallback when no target was recorded.
            targets.push_back(request.target.empty() ? request.path : request.target);
            authorizations.push_back(request.get_header_value("Proxy-Authorization"));
            if (requireCredentials && authorizations.back() != "Basic dXNlcjpzZWNyZXQ=") {
                // 407 is the proxy's own demand for credentials, and the header names the scheme
                // it accepts.
                response.status = 407;
                if (offerBasic) response.set_header("Proxy-Authenticate", "Basic realm=\"lobby\"");
                return;
            }
            response.set_content("via proxy", "text/plain");
        });
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(proxy.start());
    }

    std::string proxyAddress() const { return "http://127.0.0.1:" + std::to_string(proxy.port()); }

    TestHttpServer proxy;
    std::mutex mutex;
    bool requireCredentials = false;  // set before requests, read on the proxy's threads after
    // When false, the 407 comes without naming a scheme.
    bool offerBasic = true;
    std::vector<std::string> targets;         // guarded by mutex
    std::vector<std::string> authorizations;  // guarded by mutex
};

TEST_F(HttpProxyTest, EnvironmentProxyOfEitherCaseCarriesHttpRequests) {
    for (const char* variable : {"http_proxy", "HTTP_PROXY"}) {
        // Clears the variable of the round before, so each spelling has to work alone.
        clearProxyEnvironment();
        setenv(variable, proxyAddress().c_str(), 1);
        HttpClient client;
        HttpConnection connection(client);
        ASSERT_TRUE(connection.send(get(server.url("/direct"))));
        EXPECT_EQ(readAll(connection), "via proxy") << variable;
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(targets.size(), 2u);
    // The proxy was given the full address, not only the path.
    EXPECT_EQ(targets[0], server.url("/direct"));
}

TEST_F(HttpProxyTest, NoProxyAndDirectModeBypassTheProxy) {
    setenv("http_proxy", proxyAddress().c_str(), 1);
    // The target's address is exempted from proxying, and this holds both for the proxy from the
    // environment and for the one named in the options.
    setenv("NO_PROXY", "127.0.0.1", 1);
    HttpClient environment;
    HttpConnection viaEnvironment(environment);
    ASSERT_TRUE(viaEnvironment.send(get(server.url("/direct"))));
    EXPECT_EQ(readAll(viaEnvironment), "direct");

    HttpClient named(withProxy(platform::HttpProxyMode::Named, "127.0.0.1:" + std::to_string(proxy.port())));
    HttpConnection viaNamed(named);
    ASSERT_TRUE(viaNamed.send(get(server.url("/direct"))));
    EXPECT_EQ(readAll(viaNamed), "direct");

    // With the exemption gone and http_proxy still set, only the Direct mode can explain that the
    // proxy is passed by.
    unsetenv("NO_PROXY");
    HttpClient direct(withProxy(platform::HttpProxyMode::Direct, ""));
    HttpConnection viaDirect(direct);
    ASSERT_TRUE(viaDirect.send(get(server.url("/direct"))));
    EXPECT_EQ(readAll(viaDirect), "direct");
    std::lock_guard lock(mutex);
    // The proxy's own record confirms that none of the three requests touched it.
    EXPECT_TRUE(targets.empty());
}

// The https entry points at port 1, so picking the wrong entry would show as something other than
// the proxy's answer.
TEST_F(HttpProxyTest, NamedProxyListPicksTheEntryForTheScheme) {
    HttpClient client(withProxy(platform::HttpProxyMode::Named,
                                "https=127.0.0.1:1;http=127.0.0.1:" + std::to_string(proxy.port())));
    HttpConnection connection(client);
    ASSERT_TRUE(connection.send(get(server.url("/direct"))));
    EXPECT_EQ(readAll(connection), "via proxy");
}

TEST_F(HttpProxyTest, ProxyChallengeIsReportedAndAnsweredWithCredentials) {
    requireCredentials = true;
    setenv("http_proxy", proxyAddress().c_str(), 1);
    HttpClient client;
    HttpConnection connection(client);
    // A 407 is an answer like any other: send() succeeds, and the status tells the caller to try
    // again with credentials.
    ASSERT_TRUE(connection.send(get(server.url("/direct"))));
    EXPECT_EQ(connection.statusCode(), 407);
    EXPECT_EQ(connection.offeredProxyAuthSchemes(), platform::kHttpAuthBasic);
    // Takes the rest of the refused answer off the connection before it is used again.
    readAll(connection);

    HttpRequest request = get(server.url("/direct"));
    request.proxyCredentials = {"user", "secret", platform::kHttpAuthBasic};
    ASSERT_TRUE(connection.send(request));
    EXPECT_EQ(connection.statusCode(), 200);
    EXPECT_EQ(readAll(connection), "via proxy");

    request.proxyCredentials = {"user", "wrong", platform::kHttpAuthBasic};
    // Wrong credentials bring another 407, and the connection does not retry by itself.
    ASSERT_TRUE(connection.send(request));
    EXPECT_EQ(connection.statusCode(), 407);

    std::lock_guard lock(mutex);
    // Three sends made exactly three requests, so credentials go along on the first try without an
    // unauthenticated attempt before them.
    ASSERT_EQ(authorizations.size(), 3u);
    EXPECT_EQ(authorizations[0], "");
    EXPECT_EQ(authorizations[1], "Basic dXNlcjpzZWNyZXQ=");
}

TEST_F(HttpProxyTest, ProxyCredentialsGoOnlyWithSchemesThatCarryThem) {
    requireCredentials = true;
    setenv("http_proxy", proxyAddress().c_str(), 1);
    HttpClient client;
    // Neither scheme carries a plain user name and password here. The request is refused as an
    // invalid option before anything is sent, and the empty record at the end proves it.
    for (const uint32_t scheme : {platform::kHttpAuthNegotiate, platform::kHttpAuthPassport}) {
        HttpConnection connection(client);
        HttpRequest request = get(server.url("/direct"));
        request.proxyCredentials = {"user", "secret", scheme};
        EXPECT_FALSE(connection.send(request)) << scheme;
        EXPECT_EQ(connection.error(), platform::kHttpErrorInvalidOption) << scheme;
    }
    std::lock_guard lock(mutex);
    EXPECT_TRUE(authorizations.empty());
}

// Adds routes that stop at a known point, before any answer or in the middle of a body, so a test
// can act while the client is surely waiting.
class HttpConnectionThreadTest : public HttpConnectionTest {
  protected:
    void SetUp() override {
        HttpConnectionTest::SetUp();
        server.routes().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            server.holdUntilReleased();
            response.set_content("late", "text/plain");
        });
        server.routes().Get("/trickle", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain",
                                                  [this](size_t offset, httplib::DataSink& sink) {
                                                      // The first call sends five bytes; the next one
                                                      // blocks until the server is released and then ends
                                                      // the body.
                                                      if (offset == 0) {
                                                          sink.write("first", 5);
                                                          return true;
                                                      }
                                                      server.holdUntilReleased();
                                                      sink.done();
                                                      return true;
                                                  });
        });
        server.routes().Get("/small", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(10000, 'x'), "text/plain");
        });
        ASSERT_TRUE(server.start());
    }
};

TEST_F(HttpConnectionThreadTest, CancelFromAnotherThreadEndsAWaitForTheAnswerAtOnce) {
    HttpClient client;
    HttpConnection connection(client);
    // The canceller waits until the server holds the request, so the cancel lands while send() is
    // waiting for the answer and not before it started.
    std::thread canceller([&] {
        ASSERT_TRUE(server.waitForHold());
        connection.cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(connection.send(get(server.url("/held"))));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // Joined before the checks, so cancel() has returned by the time the connection is used again.
    canceller.join();
    EXPECT_EQ(connection.error(), platform::kHttpErrorOperationCancelled);
    EXPECT_LT(elapsed, std::chrono::seconds(5));

    // Sticky: the next request fails the same way without going out.
    EXPECT_FALSE(connection.send(get(server.url("/held"))));
    EXPECT_EQ(connection.error(), platform::kHttpErrorOperationCancelled);
}

TEST_F(HttpConnectionThreadTest, CancelEndsAReadOfABodyUnderWay) {
    HttpClient client;
    HttpConnection connection(client);
    ASSERT_TRUE(connection.send(get(server.url("/trickle"))));
    char buffer[64];
    size_t count = 0;
    // The read returns with the five bytes that are there instead of waiting to fill all 64.
    ASSERT_EQ(connection.read(buffer, count), HttpReadResult::Data);
    EXPECT_EQ(std::string(buffer, count), "first");
    // By the time the server is holding, the first piece is used up and the second read has
    // nothing to return, so only the cancel can end it.
    std::thread canceller([&] {
        ASSERT_TRUE(server.waitForHold());
        connection.cancel();
    });
    EXPECT_EQ(connection.read(buffer, count), HttpReadResult::Failed);
    canceller.join();
    EXPECT_EQ(connection.error(), platform::kHttpErrorOperationCancelled);
}

TEST_F(HttpConnectionThreadTest, ConnectionsOfOneClientRunOnSeveralThreads) {
    HttpClient client;
    std::vector<std::thread> workers;
    std::atomic<int> successes{0};
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&] {
            // The client is shared by all workers, but each has a connection of its own.
            HttpConnection connection(client);
            for (int round = 0; round < 5; ++round) {
                // A failed request is not reported here; it leaves the total below 20 and so fails
                // the test at the end.
                if (!connection.send(get(server.url("/small")))) continue;
                std::string body;
                char buffer[4096];
                size_t count = 0;
                while (connection.read(buffer, count) == HttpReadResult::Data) body.append(buffer, count);
                if (body.size() == 10000) ++successes;
            }
        });
    }
    // The workers refer to the client and the counter on this stack, so all must finish before
    // either is read or destroyed.
    for (std::thread& worker : workers) worker.join();
    // Four workers with five rounds each, every body complete.
    EXPECT_EQ(successes.load(), 20);
}

}  // namespace
