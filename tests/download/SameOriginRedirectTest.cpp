// The input's same-origin redirect flag, through the public interface: with it a download follows a
// redirect only to its own scheme, host and port, so its headers (a token) reach no other server; without
// it (the default) a redirect to another server is followed as before.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "DownloadClient.h"
#include "support/TestHttpServer.h"
#include "utils/StringUtils.h"

namespace {

using namespace download_testing;
using testing_support::ScratchFolder;
using testing_support::TestHttpServer;

constexpr char kContent[] = "the thumbnail's bytes";

class SameOriginRedirectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::clearProxyEnvironment();
        other.routes().Get("/data", [this](const httplib::Request& request, httplib::Response& response) {
            otherRequests++;
            otherSawToken = otherSawToken || request.has_header("Authorization");
            response.set_content(kContent, "application/octet-stream");
        });
        ASSERT_TRUE(other.start());
        const std::string elsewhere = other.url("/data");
        own.routes().Get("/elsewhere", [elsewhere](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(elsewhere);
        });
        own.routes().Get("/here", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/data");
        });
        own.routes().Get("/data", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kContent, "application/octet-stream");
        });
        ASSERT_TRUE(own.start());
    }

    // The end state of a single-stream download of `path` on `own`, with a token.
    uint32_t download(const std::string& path, bool sameOriginOnly) {
        DownloadInput input = inputFor(StringUtils::fromUTF8(own.url(path)), folder.path(), L"file.bin", 1);
        input.preference.singleStreamWithoutSizeQuery = true;
        input.preference.extraHeaders = {{L"Authorization", L"Bearer secret"}};
        input.sameOriginRedirectsOnly = sameOriginOnly;
        DownloadClient client;
        DownloadProgress progress;
        EXPECT_EQ(client.download(input, progress), 0);
        return progress.state;
    }

    TestHttpServer own;
    TestHttpServer other;
    std::atomic<int> otherRequests{0};
    std::atomic<bool> otherSawToken{false};
    ScratchFolder folder;
};

TEST_F(SameOriginRedirectTest, WithTheFlagOnlyTheOwnServerIsFollowed) {
    EXPECT_EQ(download("/elsewhere", true), stateOf(DownloadState::Fatal));
    EXPECT_EQ(otherRequests.load(), 0) << "nothing reached the other server";

    EXPECT_EQ(download("/here", true), stateOf(DownloadState::Completed));
    EXPECT_EQ(testing_support::readFileBytes(folder.file("file.bin")), kContent);
}

TEST_F(SameOriginRedirectTest, WithoutTheFlagARedirectElsewhereIsFollowed) {
    EXPECT_EQ(download("/elsewhere", false), stateOf(DownloadState::Completed));
    EXPECT_EQ(otherRequests.load(), 1);
    EXPECT_EQ(testing_support::readFileBytes(folder.file("file.bin")), kContent);
}

}  // namespace
