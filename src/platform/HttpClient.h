#pragma once

// The settings shared by the HTTP requests of one user of the layer (a connector call, a download): user
// agent, proxy, time-outs, redirects and the trusted certificates, plus caches that several connections
// share safely (resolved names, TLS sessions). Fixed after construction; any number of threads may run
// `HttpConnection`s on one client at once. The client must outlive its connections.
//
// Certificates: the system's bundle, plus the PEM file that `LOBBY_CA_BUNDLE` names when it is set
// (read when the client is made, and parsed only when the text differs from the last client's). Redirects are followed up to 10 times, never from https to http; with
// `SameOrigin` only to the same scheme, host and port.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Zero means no limit. Name resolution counts within `connect`. `send` and `receive` bound the time
// without progress while the request goes out and while the answer comes in, once connected.
struct HttpTimeouts {
    std::chrono::milliseconds connect{0};
    std::chrono::milliseconds send{0};
    std::chrono::milliseconds receive{0};
};

enum class HttpProxyMode {
    Environment,  // http_proxy / https_proxy / no_proxy, read at each request
    Named,        // `HttpProxy::list`: "host:port" or "http=host:port;https=host:port"; no_proxy applies
    Direct,       // no proxy
};

struct HttpProxy {
    HttpProxyMode mode = HttpProxyMode::Environment;
    std::string list;
};

enum class HttpRedirects { Follow, Refuse, SameOrigin };

struct HttpClientOptions {
    std::string userAgent;
    HttpProxy proxy;
    HttpTimeouts timeouts;
    HttpRedirects redirects = HttpRedirects::Follow;
};

class HttpClient {
  public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // False when the shared caches could not be made; connections of such a client fail to send.
    [[nodiscard]] bool valid() const;
    [[nodiscard]] const HttpClientOptions& options() const { return options_; }

    // Test seam, process-wide: "HOST:PORT:CONNECT-HOST:CONNECT-PORT" rules that make requests for
    // HOST:PORT connect elsewhere (names, TLS and headers unchanged). Empty by default.
    static void setConnectRoutes(std::vector<std::string> routes);

    // Inside the layer only (platform/HttpClientShared.h).
    struct Shared;

  private:
    friend class HttpConnection;

    const HttpClientOptions options_;
    const std::unique_ptr<Shared> shared_;  // thread-safe by its own locks
};

}  // namespace platform
