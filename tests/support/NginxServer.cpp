/*
 * Writes an nginx configuration into a scratch folder, spawns nginx with it and polls a private
 * address until this very instance answers. The constructor makes up to five attempts, each with a
 * newly picked port, and stops a child that did not become ready before it tries again. The
 * child's process id is the shared state: it is positive while a child is owned, which is also
 * what counts as started, and it goes back to -1 once the child is reaped.
 */
#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/FileBytes.h"
#include "utils/StringUtils.h"

extern char** environ;

namespace testing_support {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

// Answers only from this instance: another server that took the port meanwhile does not know it.
std::string readinessToken(const std::filesystem::path& prefix) {
    return prefix.filename().string();
}

std::string configuration(const std::filesystem::path& prefix, uint16_t port, const NginxOptions& options) {
    const std::string base = prefix.string();
    std::string text;
    // A folder from mkdtemp is open to its owner only, so under root nginx has to stay root to
    // read it.
    if (geteuid() == 0) text += "user root;\n";
    // With no daemon and no master, the spawned process is the server itself, so its id is the one
    // to wait for and signal.
    text += "daemon off;\nmaster_process off;\nworker_processes 1;\n";
    text += "error_log " + base + "/error.log warn;\npid " + base + "/nginx.pid;\n";
    text += "events { worker_connections 256; }\n";
    text += "http {\n";
    text += "  access_log off;\n";
    text += "  client_body_temp_path " + base + "/body;\n";
    text += "  proxy_temp_path " + base + "/proxy;\n";
    text += "  fastcgi_temp_path " + base + "/fastcgi;\n";
    text += "  uwsgi_temp_path " + base + "/uwsgi;\n";
    text += "  scgi_temp_path " + base + "/scgi;\n";
    text += "  default_type application/octet-stream;\n";
    text += "  keepalive_requests 100000;\n";
    text += "  server {\n";
    text += "    listen 127.0.0.1:" + std::to_string(port) + ";\n";
    text += "    root " + base + "/root;\n";
    text += "    gzip_static on;\n";
    text += "    location = /.lobby-ready { return 200 \"" + readinessToken(prefix) + "\"; }\n";
    text += options.serverDirectives + "\n";
    text += "  }\n}\n";
    return text;
}

}  // namespace

namespace {

// True when the server on the port is this instance; a stranger's silence ends the wait in 500 ms.
bool answersWithToken(uint16_t port, const std::string& token) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const timeval limit{0, 500000};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::string answer;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // HTTP/1.0 without keep-alive makes the server close after its answer, which ends the read
        // loop below.
        const std::string request = "GET /.lobby-ready HTTP/1.0\r\n\r\n";
        if (::send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[1024];
            ssize_t got = 0;
            while ((got = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(socket);
    // The body must be exactly the token: for a folder /tmp/lobby-test-Ab12Cd the answer ends with
    // the blank line and then lobby-test-Ab12Cd.
    return answer.rfind("HTTP/1.1 200", 0) == 0 && answer.ends_with("\r\n\r\n" + token);
}

}  // namespace

NginxServer::NginxServer(NginxOptions options) {
    std::filesystem::create_directories(root());
    if (::access(kNginx, X_OK) != 0) {
        reason_ = "nginx is not installed at /usr/sbin/nginx (package nginx-light)";
        return;
    }
    // Another test may take the port between picking and binding: try a few.
    for (int attempt = 0; attempt < 5 && !started(); ++attempt) {
        // A child that timed out still runs and must go before its id is overwritten; for one that
        // has already ended this does nothing.
        if (!startOnce(options)) stop();
    }
    // A reason set by a failed spawn is kept; otherwise nginx's own log explains the failure.
    if (!started() && reason_.empty())
        reason_ = "nginx did not start: " + readFileBytes(folder_.file("error.log"));
}

NginxServer::~NginxServer() {
    stop();
}

bool NginxServer::startOnce(const NginxOptions& options) {
    port_ = static_cast<uint16_t>(unusedPort());
    const std::filesystem::path configPath = folder_.file("nginx.conf");
    writeFileBytes(configPath, configuration(folder_.path(), port_, options));
    const std::string prefix = folder_.path().string() + "/";
    const std::string config = configPath.string();
    // Passed with -e as well, so errors from before the configuration is read land in the same
    // file.
    const std::string errorLog = folder_.file("error.log").string();
    // posix_spawn takes mutable, null-terminated strings, so the arguments live in this array
    // until the call returns.
    std::string arguments[] = {kNginx, "-p", prefix, "-c", config, "-e", errorLog};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data(),
                    arguments[4].data(), arguments[5].data(), arguments[6].data(), nullptr};
    pid_t child = -1;
    if (::posix_spawn(&child, kNginx, nullptr, nullptr, argv, environ) != 0) {
        reason_ = "nginx could not be started";
        return false;
    }
    child_ = child;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // This call also reaps an ended child, so the id is cleared at once and stop() cannot
        // signal a process that reuses it.
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;  // it ended: most likely the port was taken meanwhile
            return false;
        }
        if (answersWithToken(port_, readinessToken(folder_.path()))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void NginxServer::stop() {
    if (child_ <= 0) return;
    ::kill(child_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // WNOHANG gives 0 while the child runs; any other result ends the wait. After five seconds
    // SIGKILL and a blocking wait finish it.
    while (::waitpid(child_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    child_ = -1;
}

std::string NginxServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::wstring NginxServer::wideUrl(std::string_view path) const {
    return StringUtils::fromUTF8(url(path));
}

}  // namespace testing_support
