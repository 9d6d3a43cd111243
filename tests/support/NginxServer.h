#pragma once

// A real nginx on 127.0.0.1 for one test: its own configuration, logs, pid and temporary folders in a
// fresh folder, a free port, in the foreground as a child of the test (never a daemon). It serves the
// files of `root()` with nginx's own HEAD, ETag, Last-Modified, Range and gzip handling; `.gz`
// siblings are sent with Content-Encoding gzip to a request that accepts it. Stopped and reaped when
// the object goes. `started()` is false (with `reason()`) when nginx is missing or would not start.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/FileBytes.h"
#include "support/ScratchFolder.h"
#include "support/TestHttpServer.h"

namespace testing_support {

struct NginxOptions {
    // Extra directives inside the server block (for example a location with limit_rate).
    std::string serverDirectives;
};

class NginxServer {
  public:
    explicit NginxServer(NginxOptions options = {});
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    [[nodiscard]] bool started() const { return child_ > 0; }
    [[nodiscard]] const std::string& reason() const { return reason_; }
    [[nodiscard]] uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by `path` (which starts with "/").
    [[nodiscard]] std::string url(std::string_view path) const;
    [[nodiscard]] std::wstring wideUrl(std::string_view path) const;
    // Where the served files go; put them there before or after the start.
    [[nodiscard]] std::filesystem::path root() const { return folder_.file("root"); }

  private:
    bool startOnce(const NginxOptions& options);
    void stop();

    ScratchFolder folder_;
    pid_t child_ = -1;
    uint16_t port_ = 0;
    std::string reason_;
};

}  // namespace testing_support
