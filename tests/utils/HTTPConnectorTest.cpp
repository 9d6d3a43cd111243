#include "utils/HTTPConnector.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/HttpClient.h"
#include "support/GzipCompress.h"
#include "support/LogCapture.h"
#include "support/TestCertificates.h"
#include "support/TestConnectProxy.h"
#include "support/TestHttpServer.h"

namespace {

using testing_support::clearProxyEnvironment;
using testing_support::LogCapture;
using testing_support::TestHttpServer;

struct Answer {
    int32_t result = -1;
    std::wstring body;
    HTTPHeaderMap headers;
};

class HTTPConnectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clearProxyEnvironment();
        server.routes().Get("/ok", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("done \xC3\xA9", "text/plain");
        });
        server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html>no such page</html>", "text/html");
        });
        server.routes().Get(R"(/status/(\d+))",
                            [](const httplib::Request& request, httplib::Response& response) {
                                response.status = std::stoi(request.matches[1]);
                                response.set_content("status page", "text/plain");
                            });
        server.routes().Get(
            R"(/sized/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
                response.set_content(std::string(std::stoul(request.matches[1]), 'b'), "text/plain");
            });
        server.routes().Get("/huge", [](const httplib::Request&, httplib::Response& response) {
            // 72 MiB, past the connector's bound.
            response.set_content_provider(72u * 1024 * 1024, "text/plain",
                                          [](size_t, size_t length, httplib::DataSink& sink) {
                                              static const std::string block(1024 * 1024, 'h');
                                              return sink.write(block.data(), std::min(length, block.size()));
                                          });
        });
        server.routes().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            server.holdUntilReleased();
            response.set_content("late", "text/plain");
        });
        server.routes().Get("/trickle", [](const httplib::Request&, httplib::Response& response) {
            // A byte every 200 ms for 12 s: never idle for as long as the receive limit.
            response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 60) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return sink.write("t", 1);
            });
        });
        server.routes().Get("/cut", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(100000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("partial", 7);
                return false;
            });
        });
        const auto record = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            received.push_back(request);
            response.set_content("recorded", "text/plain");
        };
        server.routes().Get("/record", record);
        server.routes().Put("/record", record);
        server.routes().set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response& response) {
                if (request.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
                std::lock_guard lock(mutex);
                received.push_back(request);
                response.set_header("Content-Location", "  https://assets.example/rendition");
                return httplib::Server::HandlerResponse::Handled;
            });
        addRoutes();
        ASSERT_TRUE(server.start());
    }

    virtual void addRoutes() {}

    HTTPRequestData requestFor(const std::wstring& path, const std::wstring& verb = L"GET") const {
        HTTPRequestData request;
        request.server = L"http://127.0.0.1";
        request.port = static_cast<uint32_t>(server.port());
        request.objectName = path;
        request.verb = verb;
        request.timeoutSeconds = 10;
        return request;
    }

    Answer send(const HTTPRequestData& request, HTTPConnector& connector, bool withHeaders = true) {
        Answer answer;
        answer.result =
            connector.SendHTTPRequest(request, withHeaders ? &answer.headers : nullptr, answer.body);
        return answer;
    }
    Answer send(const HTTPRequestData& request, bool withHeaders = true) {
        HTTPConnector connector;
        return send(request, connector, withHeaders);
    }

    std::vector<httplib::Request> requests() {
        std::lock_guard lock(mutex);
        return received;
    }

    LogCapture capture;
    TestHttpServer server;
    std::mutex mutex;
    std::vector<httplib::Request> received;  // guarded by mutex
};

TEST_F(HTTPConnectorTest, AnswersBecomeTheirResultCodes) {
    struct Case {
        std::wstring path;
        int32_t result;
        std::wstring body;
    };
    const Case cases[] = {
        {L"/ok", 0, L"done \u00e9"},
        {L"/status/201", 0, L"status page"},
        {L"/status/302", 0, L"status page"},
        {L"/missing", 404, L"<html>no such page</html>"},
        {L"/status/400", 400, L"status page"},
        {L"/status/500", 500, L"status page"},
        {L"/status/503", 503, L"status page"},
        {L"/status/599", 599, L"status page"},
        {L"/status/600", 0, L"status page"},
        {L"/sized/8191", 0, std::wstring(8191, L'b')},
        {L"/sized/16383", 0, std::wstring(16383, L'b')},
        {L"/sized/300000", 0, std::wstring(300000, L'b')},
    };
    for (const Case& testCase : cases) {
        const Answer answer = send(requestFor(testCase.path));
        EXPECT_EQ(answer.result, testCase.result) << testCase.path;
        EXPECT_EQ(answer.body, testCase.body) << testCase.path;
    }
    EXPECT_TRUE(capture.contains(L"The http request returned HTTP_Status:404 HttpCommunicator error:404 "));
    EXPECT_TRUE(capture.contains(L"HTTP Request Status code 404."));
}

TEST_F(HTTPConnectorTest, AnAnswerBodyPastTheBoundFailsAsOutOfMemory) {
    const Answer answer = send(requestFor(L"/huge"));
    EXPECT_EQ(answer.result, kHTTPOutOfMemory);
    EXPECT_TRUE(answer.body.empty());
    EXPECT_TRUE(capture.contains(L"Response body exceeds 67108864 bytes"));
    EXPECT_TRUE(capture.contains(L"The http request returned HTTP_Status:200 HttpCommunicator error:162 "));
}

TEST_F(HTTPConnectorTest, EmptyServerPathOrVerbIsRefusedUnsent) {
    for (auto clear : {&HTTPRequestData::server, &HTTPRequestData::objectName, &HTTPRequestData::verb}) {
        HTTPRequestData request = requestFor(L"/record");
        request.*clear = L"";
        Answer answer;
        answer.body = L"left over";
        HTTPConnector connector;
        EXPECT_EQ(connector.SendHTTPRequest(request, &answer.headers, answer.body), kHTTPInvalidArguments);
    }
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(capture.contains(L"Invalid arguments to SendHTTPRequest"));
}

TEST_F(HTTPConnectorTest, DefaultHeadersGoOutUnlessTheCallerSetsThem) {
    HTTPRequestData plain = requestFor(L"/record");
    EXPECT_EQ(send(plain).result, 0);

    HTTPRequestData custom = requestFor(L"/record", L"PUT");
    custom.acceptEncoding = true;
    custom.headers[L"content-type"] = L"application/json";
    custom.headers[L"Authorization"] = L"Bearer eyJhbGciOi.eyJzdWIiOi.sig";
    custom.body = L"{\"count\":\"\u00e9\"}";
    EXPECT_EQ(send(custom).result, 0);

    const auto seen = requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].get_header_value("User-Agent"), "Skyloft");
    EXPECT_EQ(seen[0].get_header_value("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(seen[0].get_header_value("Connection"), "close");
    EXPECT_FALSE(seen[0].has_header("Accept-Encoding"));
    EXPECT_EQ(seen[0].body, "");

    EXPECT_EQ(seen[1].get_header_value_count("Content-Type"), 1u);
    EXPECT_EQ(seen[1].get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].get_header_value("Accept-Encoding"), "compress, gzip");
    EXPECT_EQ(seen[1].get_header_value("Authorization"), "Bearer eyJhbGciOi.eyJzdWIiOi.sig");
    EXPECT_EQ(seen[1].body, "{\"count\":\"\xC3\xA9\"}");

    // Nothing of the request's or the answer's content reaches the log.
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.text.find(L"eyJ"), std::wstring::npos) << line.text;
        EXPECT_EQ(line.text.find(L"count"), std::wstring::npos) << line.text;
        EXPECT_EQ(line.text.find(L"recorded"), std::wstring::npos) << line.text;
        EXPECT_EQ(line.text.find(L"Content-Length"), std::wstring::npos) << line.text;
    }
    EXPECT_TRUE(capture.contains(L"Response Message - \n (8 characters)"));
}

TEST_F(HTTPConnectorTest, GetAndHeadSendNoBody) {
    HTTPRequestData get = requestFor(L"/record");
    get.body = L"<test/>";
    EXPECT_EQ(send(get).result, 0);

    HTTPRequestData head = requestFor(L"/resolve?id=asset", L"HEAD");
    head.body = L"test";
    const Answer answer = send(head);
    EXPECT_EQ(answer.result, 0);
    ASSERT_EQ(answer.headers.count(L"content-location"), 1u);
    EXPECT_EQ(answer.headers.at(L"Content-Location"), L"   https://assets.example/rendition");  // as sent

    const auto seen = requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, "");
    EXPECT_FALSE(seen[0].has_header("Content-Length"));
    EXPECT_EQ(seen[1].method, "HEAD");
    EXPECT_EQ(seen[1].target, "/resolve?id=asset");
    EXPECT_EQ(seen[1].body, "");
}

class HTTPConnectorAnswerTest : public HTTPConnectorTest {
  protected:
    void addRoutes() override {
        const std::string text = "compressed text \xE2\x82\xAC";
        server.routes().Get("/gzip", [text](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(testing_support::gzipCompress(text), "application/octet-stream");
        });
        server.routes().Get("/gzip-lower", [text](const httplib::Request&, httplib::Response& response) {
            response.set_header("content-encoding", "gzip");
            response.set_content(testing_support::gzipCompress(text), "application/octet-stream");
        });
        server.routes().Get("/not-gzip", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content("plain after all", "application/octet-stream");
        });
        server.routes().Get("/repeats", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Repeat", "first");
            response.set_header("X-Repeat", "second");
            response.set_content("", "text/plain");
        });
    }
};

TEST_F(HTTPConnectorAnswerTest, GzipBodiesAreDecodedWhateverTheHeaderNamesCase) {
    for (const wchar_t* path : {L"/gzip", L"/gzip-lower"}) {
        const Answer answer = send(requestFor(path));
        EXPECT_EQ(answer.result, 0);
        EXPECT_EQ(answer.body, L"compressed text \u20ac") << path;
    }
    const Answer withoutMap = send(requestFor(L"/gzip"), false);
    EXPECT_NE(withoutMap.body, L"compressed text \u20ac");

    const Answer broken = send(requestFor(L"/not-gzip"));
    EXPECT_EQ(broken.result, 0);
    EXPECT_EQ(broken.body, L"plain after all");
    EXPECT_TRUE(capture.contains(L"Some error occured in unzip"));
}

TEST_F(HTTPConnectorAnswerTest, ResponseHeaderMapKeepsTheFirstOfRepeatsAndLeadingBlanks) {
    const Answer answer = send(requestFor(L"/repeats"));
    EXPECT_EQ(answer.result, 0);
    ASSERT_EQ(answer.headers.count(L"x-repeat"), 1u);
    EXPECT_EQ(answer.headers.at(L"X-Repeat"), L" first");
    EXPECT_EQ(answer.headers.count(L"rootCACertCN"), 0u);

    HTTPHeaderMap map{{L"Keep", L"mine"}};
    HTTPConnector::createWinHttpResponseHeader(&map, L"HTTP/1.1 200 OK\r\nkeep: theirs\r\nNew:value\r\n\r\n");
    EXPECT_EQ(map.at(L"Keep"), L"mine");
    EXPECT_EQ(map.at(L"New"), L"value");
    EXPECT_EQ(map.size(), 2u);
    HTTPConnector::createWinHttpResponseHeader(nullptr, L"A: b");
    EXPECT_TRUE(capture.contains(L"invalid arguments to createWinHttpResponseHeader"));
}

TEST_F(HTTPConnectorTest, NetworkFailuresBecomeTheirResultCodes) {
    HTTPRequestData refused = requestFor(L"/ok");
    refused.port = static_cast<uint32_t>(testing_support::unusedPort());
    HTTPRequestData unresolved = requestFor(L"/ok");
    unresolved.server = L"lobby-test-host.invalid";
    unresolved.port = 80;
    HTTPRequestData badPath = requestFor(L"/a b");
    HTTPRequestData badHost = requestFor(L"/ok");
    badHost.server = L"evil.example@127.0.0.1";

    struct Case {
        const char* what;
        HTTPRequestData request;
        int32_t result;
    };
    const Case cases[] = {
        {"refused", refused, kHTTPNetworkFailure},
        {"unresolved", unresolved, kHTTPNameNotResolved},
        {"invalid path", badPath, kHTTPInvalidURL},
        {"connection cut", requestFor(L"/cut"), kHTTPNetworkFailure},
        {"host with user part", badHost, kHTTPLocalStepFailed},
    };
    for (const Case& testCase : cases) {
        const Answer answer = send(testCase.request);
        EXPECT_EQ(answer.result, testCase.result) << testCase.what;
        EXPECT_EQ(answer.body, L"") << testCase.what;
    }
    EXPECT_TRUE(capture.contains(L"WINHTTP_CALLBACK_STATUS_REQUEST_ERROR..."));
    EXPECT_TRUE(capture.contains(L"Failed to connect to server, in HttpSend"));
}

TEST_F(HTTPConnectorTest, AStalledAnswerTimesOutWithinTheBound) {
    struct Case {
        int32_t timeoutSeconds;
        std::chrono::milliseconds atLeast;
        std::chrono::milliseconds below;
    };
    // With a time-out the receive limit ends it; without one, the wait of five seconds does.
    const Case cases[] = {
        {1, std::chrono::milliseconds(900), std::chrono::milliseconds(6000)},
        {0, std::chrono::milliseconds(4900), std::chrono::milliseconds(8000)},
    };
    for (const Case& testCase : cases) {
        HTTPRequestData request = requestFor(L"/held");
        request.timeoutSeconds = testCase.timeoutSeconds;
        const auto started = std::chrono::steady_clock::now();
        const Answer answer = send(request);
        const auto elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(answer.result, kHTTPTimedOut) << testCase.timeoutSeconds;
        EXPECT_EQ(answer.body, L"");
        EXPECT_GE(elapsed, testCase.atLeast) << testCase.timeoutSeconds;
        EXPECT_LT(elapsed, testCase.below) << testCase.timeoutSeconds;
    }
    EXPECT_TRUE(capture.contains(L"Send timed out - So callback will free the memory"));
}

TEST_F(HTTPConnectorTest, AnAnswerStillArrivingEndsAtTheWaitBound) {
    HTTPRequestData request = requestFor(L"/trickle");
    request.timeoutSeconds = 1;
    const auto started = std::chrono::steady_clock::now();
    const Answer answer = send(request);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(answer.result, kHTTPTimedOut);
    EXPECT_EQ(answer.body, L"");
    // The time-out and five seconds more.
    EXPECT_GE(elapsed, std::chrono::milliseconds(5900));
    EXPECT_LT(elapsed, std::chrono::milliseconds(9000));
}

TEST(HTTPConnectorRulesTest, AuthSchemesByPreference) {
    EXPECT_EQ(HTTPConnector::chooseAuthScheme(1 | 2 | 4 | 8 | 16), 16u);
    EXPECT_EQ(HTTPConnector::chooseAuthScheme(1 | 2 | 8), 2u);
    EXPECT_EQ(HTTPConnector::chooseAuthScheme(1 | 4 | 8), 4u);
    EXPECT_EQ(HTTPConnector::chooseAuthScheme(1 | 8), 8u);
    EXPECT_EQ(HTTPConnector::chooseAuthScheme(1), 1u);
    EXPECT_EQ(HTTPConnector::chooseAuthScheme(32), 0u);
    EXPECT_EQ(HTTPConnector::authSchemeName(1), L"WINHTTP_AUTH_SCHEME_BASIC");
    EXPECT_EQ(HTTPConnector::authSchemeName(16), L"WINHTTP_AUTH_SCHEME_NEGOTIATE");
    EXPECT_EQ(HTTPConnector::authSchemeName(3), L"No Auth scheme is selected");
}

TEST(HTTPConnectorRulesTest, NativeErrorsMapToResultCodes) {
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, 0},      {12002, 2},  {12005, 177}, {12007, 178}, {12175, 70}, {12001, 68}, {12029, 68},
        {12030, 68}, {12185, 68}, {12186, 161}, {12000, 161}, {8, 162},    {5, 161},
    };
    for (const auto& [error, result] : cases)
        EXPECT_EQ(HTTPConnector::mapWinHttpError(error), result) << error;
}

TEST(HTTPConnectorRulesTest, ProxyCredentialsNeedAUserName) {
    LogCapture capture;
    HTTPConnector connector;
    EXPECT_FALSE(connector.setProxyCredentials("", "secret"));
    EXPECT_TRUE(capture.contains(L"Empty userName while setting proxy credentials for HTTP request"));
    EXPECT_TRUE(connector.setProxyCredentials("user", "secret"));
}

class HTTPConnectorProxyTest : public HTTPConnectorTest {
  protected:
    void addRoutes() override {
        proxy.routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            proxied.push_back(request.get_header_value("Proxy-Authorization"));
            if (proxied.back() != "Basic dXNlcjpzZWNyZXQ=") {
                response.status = 407;
                for (const std::string& challenge : challenges)
                    response.set_header("Proxy-Authenticate", challenge);
                response.set_content("proxy says no", "text/plain");
                return;
            }
            response.set_content("via proxy", "text/plain");
        });
        ASSERT_TRUE(proxy.start());
        setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    }

    std::vector<std::string> proxyRequests() {
        std::lock_guard lock(mutex);
        return proxied;
    }

    TestHttpServer proxy;
    std::vector<std::string> challenges{"Basic realm=\"lobby\""};  // set before requests
    std::vector<std::string> proxied;  // guarded by mutex: the Proxy-Authorization of each request
};

TEST_F(HTTPConnectorProxyTest, A407WithoutCredentialsIsReportedAtOnce) {
    const Answer answer = send(requestFor(L"/ok"));
    EXPECT_EQ(answer.result, kHTTPProxyAuthenticationRequired);
    EXPECT_EQ(answer.body, L"");
    EXPECT_EQ(proxyRequests(), std::vector<std::string>{""});
    EXPECT_TRUE(capture.contains(L"HTTP Request Status code:407. The proxy requires authentication."));
}

TEST_F(HTTPConnectorProxyTest, A407IsAnsweredOnceWithTheSuppliedBasicCredentials) {
    HTTPConnector connector;
    ASSERT_TRUE(connector.setProxyCredentials("user", "secret"));
    const Answer answer = send(requestFor(L"/ok"), connector);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.body, L"via proxy");
    EXPECT_EQ(proxyRequests(), (std::vector<std::string>{"", "Basic dXNlcjpzZWNyZXQ="}));
    EXPECT_TRUE(capture.contains(L"Proxy Authentication type: WINHTTP_AUTH_SCHEME_BASIC"));
    EXPECT_TRUE(capture.contains(L"Using user name and password provided for proxy authentication."));
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.text.find(L"secret"), std::wstring::npos) << line.text;
        EXPECT_EQ(line.text.find(L"dXNlcjpzZWNyZXQ"), std::wstring::npos) << line.text;
    }
}

TEST_F(HTTPConnectorProxyTest, RefusedCredentialsAreNotRetriedAgain) {
    HTTPConnector connector;
    ASSERT_TRUE(connector.setProxyCredentials("user", "wrong"));
    const Answer answer = send(requestFor(L"/ok"), connector);
    EXPECT_EQ(answer.result, kHTTPProxyAuthenticationRefused);
    EXPECT_EQ(proxyRequests().size(), 2u);
}

TEST_F(HTTPConnectorProxyTest, A407ThatOffersNoSchemeIsALocalFailure) {
    challenges.clear();
    HTTPConnector connector;
    ASSERT_TRUE(connector.setProxyCredentials("user", "secret"));
    EXPECT_EQ(send(requestFor(L"/ok"), connector).result, kHTTPLocalStepFailed);
    EXPECT_TRUE(capture.contains(L"Error occured while fetching proxy authentication type 12150"));
    EXPECT_EQ(proxyRequests().size(), 1u);
}

// Negotiate would answer with the signed-in user's own login, never with the supplied credentials.
TEST_F(HTTPConnectorProxyTest, NegotiateIsPassedOverForASchemeThatTakesTheSuppliedCredentials) {
    challenges = {"Negotiate", "Basic realm=\"lobby\""};
    HTTPConnector connector;
    ASSERT_TRUE(connector.setProxyCredentials("user", "secret"));
    const Answer answer = send(requestFor(L"/ok"), connector);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.body, L"via proxy");
    EXPECT_TRUE(capture.contains(L"Proxy Authentication type: WINHTTP_AUTH_SCHEME_BASIC"));
    EXPECT_EQ(proxyRequests(), (std::vector<std::string>{"", "Basic dXNlcjpzZWNyZXQ="}));
}

TEST_F(HTTPConnectorProxyTest, A407WithoutAnAnswerableSchemeIsReportedUnanswered) {
    for (const std::vector<std::string>& offered :
         {std::vector<std::string>{"Negotiate"}, std::vector<std::string>{"Bearer realm=\"lobby\""}}) {
        challenges = offered;
        HTTPConnector connector;
        ASSERT_TRUE(connector.setProxyCredentials("user", "secret"));
        EXPECT_EQ(send(requestFor(L"/ok"), connector).result, kHTTPProxyAuthenticationRequired) << offered[0];
    }
    EXPECT_EQ(proxyRequests().size(), 2u);
}

class HTTPConnectorSecureTest : public HTTPConnectorTest {
  protected:
    void addRoutes() override {
        ASSERT_TRUE(certificates.valid());
        secureServer = std::make_unique<TestHttpServer>(certificates);
        secureServer->routes().Get("/badge", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("cleared", "text/plain");
        });
        ASSERT_TRUE(secureServer->start());
        // Requests for the test host on port 443 reach the test server.
        platform::HttpClient::setConnectRoutes({std::string(testing_support::kTestServerHost) +
                                                ":443:127.0.0.1:" + std::to_string(secureServer->port())});
    }
    void TearDown() override { platform::HttpClient::setConnectRoutes({}); }

    HTTPRequestData secureRequest(const std::wstring& server) const {
        HTTPRequestData request = requestFor(L"/badge");
        request.server = server;
        request.port = 0;
        return request;
    }

    testing_support::TestCertificates certificates;
    std::unique_ptr<TestHttpServer> secureServer;
};

TEST_F(HTTPConnectorSecureTest, PortZeroIsHttpsAndNamesTheRootCertificate) {
    setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
    for (const wchar_t* server : {L"lobby.test", L"https://lobby.test"}) {
        HTTPRequestData request = secureRequest(server);
        request.collectRootCACertCN = true;
        const Answer answer = send(request);
        EXPECT_EQ(answer.result, 0) << server;
        EXPECT_EQ(answer.body, L"cleared") << server;
        ASSERT_EQ(answer.headers.count(L"rootCACertCN"), 1u) << server;
        EXPECT_EQ(answer.headers.at(L"rootCACertCN"), L"Lobby Test Root CA");
    }
    const Answer notAsked = send(secureRequest(L"lobby.test"));
    EXPECT_EQ(notAsked.result, 0);
    EXPECT_EQ(notAsked.headers.count(L"rootCACertCN"), 0u);
}

TEST_F(HTTPConnectorSecureTest, AServerNamedWithHttpsUsesTlsOnItsOwnPort) {
    setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
    HTTPRequestData request = requestFor(L"/badge?x=1");
    request.server = L"https://127.0.0.1";
    request.port = static_cast<uint32_t>(secureServer->port());
    const Answer answer = send(request);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.body, L"cleared");
}

TEST_F(HTTPConnectorSecureTest, TheSchemeDecidesTlsNeverThePort) {
    setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
    HTTPRequestData plainToSecure = requestFor(L"/badge");  // the plain server's own port, made the TLS one's
    plainToSecure.port = static_cast<uint32_t>(secureServer->port());
    EXPECT_NE(send(plainToSecure).result, 0) << "http:// stays plain on a TLS server's port";

    HTTPRequestData bareToPlain = requestFor(L"/ok");
    bareToPlain.server = L"127.0.0.1";
    EXPECT_NE(send(bareToPlain).result, 0) << "a bare host name is https, whatever its port";

    // Port 0 of http:// is 80: routed to the plain server, it answers there.
    platform::HttpClient::setConnectRoutes(
        {std::string(testing_support::kTestServerHost) + ":80:127.0.0.1:" + std::to_string(server.port())});
    HTTPRequestData plainRequest = secureRequest(L"http://lobby.test");
    plainRequest.objectName = L"/ok";
    const Answer plainPortZero = send(plainRequest);
    EXPECT_EQ(plainPortZero.result, 0);
    EXPECT_EQ(plainPortZero.headers.count(L"rootCACertCN"), 0u);
}

TEST_F(HTTPConnectorSecureTest, AnUntrustedServerIsASecureChannelFailure) {
    const Answer answer = send(secureRequest(L"lobby.test"));
    EXPECT_EQ(answer.result, kHTTPSecureChannelFailure);
    EXPECT_TRUE(capture.contains(L"windows secure failure: 8"));
}

TEST_F(HTTPConnectorSecureTest, AProxyTunnelThatWantsCredentialsGetsThemOnce) {
    setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
    testing_support::TestConnectProxy tunnel(secureServer->port(), "Basic dXNlcjpzZWNyZXQ=");
    ASSERT_TRUE(tunnel.start());
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(tunnel.port())).c_str(), 1);

    EXPECT_EQ(send(secureRequest(L"lobby.test")).result, kHTTPProxyAuthenticationRequired);
    EXPECT_EQ(tunnel.authorizations(), std::vector<std::string>{""});

    HTTPConnector connector;
    ASSERT_TRUE(connector.setProxyCredentials("user", "secret"));
    HTTPRequestData request = secureRequest(L"lobby.test");
    request.collectRootCACertCN = true;
    const Answer answer = send(request, connector);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.body, L"cleared");
    EXPECT_EQ(answer.headers.at(L"rootCACertCN"), L"Lobby Test Root CA");
    EXPECT_EQ(tunnel.authorizations(), (std::vector<std::string>{"", "", "Basic dXNlcjpzZWNyZXQ="}));
}

// A cancel that finds no call waiting is not lost: it ends the next call before anything is sent, and
// only that one.
TEST_F(HTTPConnectorTest, ACancelBetweenCallsEndsTheNextCallUnsent) {
    HTTPConnector connector;
    connector.cancel();
    const Answer cancelled = send(requestFor(L"/record"), connector);
    EXPECT_EQ(cancelled.result, kHTTPCancelled);
    EXPECT_EQ(cancelled.body, L"");
    EXPECT_TRUE(requests().empty());

    const Answer next = send(requestFor(L"/record"), connector);
    EXPECT_EQ(next.result, kHTTPSuccess);
    EXPECT_EQ(next.body, L"recorded");
    EXPECT_EQ(requests().size(), 1u);
}

class HTTPConnectorThreadTest : public HTTPConnectorTest {};

TEST_F(HTTPConnectorThreadTest, TheCancelEventEndsTheWaitAtOnce) {
    HTTPConnector connector;
    std::thread canceller([&] {
        ASSERT_TRUE(server.waitForHold());
        connector.cancel();
    });
    HTTPRequestData request = requestFor(L"/held");
    request.timeoutSeconds = 30;
    const auto started = std::chrono::steady_clock::now();
    const Answer answer = send(request, connector);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    canceller.join();
    EXPECT_EQ(answer.result, kHTTPCancelled);
    EXPECT_EQ(answer.body, L"");
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // The cancel was that call's own.
    EXPECT_EQ(send(requestFor(L"/ok"), connector).result, kHTTPSuccess);
}

}  // namespace

namespace {

// Redirects to the test's server and to another one.
class HTTPConnectorRedirectTest : public HTTPConnectorTest {
  protected:
    void addRoutes() override {
        other.routes().Get("/record", [this](const httplib::Request&, httplib::Response& response) {
            ++reached;
            response.set_content("elsewhere", "text/plain");
        });
        ASSERT_TRUE(other.start());
        const std::string elsewhere = other.url("/record");
        server.routes().Get("/away", [elsewhere](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(elsewhere);
        });
        server.routes().Get("/home", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/record");
        });
    }

    TestHttpServer other;
    std::atomic<int> reached{0};
};

// A request that asks for it follows redirects only to its own server, so its headers reach no other.
TEST_F(HTTPConnectorRedirectTest, ASameOriginRequestFollowsNoRedirectToAnotherServer) {
    HTTPRequestData request = requestFor(L"/away");
    request.sameOriginRedirectsOnly = true;
    EXPECT_NE(send(request).result, kHTTPSuccess);
    EXPECT_EQ(reached.load(), 0);
    request.objectName = L"/home";
    const Answer home = send(request);
    EXPECT_EQ(home.result, kHTTPSuccess);
    EXPECT_EQ(home.body, L"recorded");

    request = requestFor(L"/away");
    EXPECT_EQ(send(request).result, kHTTPSuccess);
    EXPECT_EQ(reached.load(), 1);
}

}  // namespace
