#include "support/TestConnectProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace testing_support {
namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void writeAll(int socketHandle, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count =
            ::send(socketHandle, text.data() + written, text.size() - written, MSG_NOSIGNAL);
        if (count <= 0) return;
        written += static_cast<size_t>(count);
    }
}

}  // namespace

TestConnectProxy::TestConnectProxy(int tunnelPort, std::string requiredAuthorization)
    : tunnelPort_(tunnelPort), requiredAuthorization_(std::move(requiredAuthorization)) {}

TestConnectProxy::~TestConnectProxy() {
    if (thread_.joinable()) {
        const char wake = 1;
        (void)::write(wakeWrite_, &wake, 1);
        thread_.join();
    }
    for (int handle : {listener_, wakeRead_, wakeWrite_}) {
        if (handle >= 0) ::close(handle);
    }
}

bool TestConnectProxy::start() {
    int pipeHandles[2];
    if (::pipe(pipeHandles) != 0) return false;
    wakeRead_ = pipeHandles[0];
    wakeWrite_ = pipeHandles[1];
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
    return true;
}

std::vector<std::string> TestConnectProxy::authorizations() const {
    std::lock_guard lock(mutex_);
    return authorizations_;
}

void TestConnectProxy::serve() {
    while (true) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN)) return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        handle(client);
        ::close(client);
    }
}

void TestConnectProxy::handle(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd waits[2] = {{client, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(waits, 2, 10000) <= 0 || (waits[1].revents & POLLIN)) return;
        const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
        if (count <= 0) return;
        request.append(buffer, static_cast<size_t>(count));
    }
    std::string authorization;
    const std::string lowered = lowerCase(request);
    if (const size_t at = lowered.find("\r\nproxy-authorization:"); at != std::string::npos) {
        size_t start = at + 22;
        while (start < request.size() && request[start] == ' ') ++start;
        authorization = request.substr(start, request.find("\r\n", start) - start);
    }
    {
        std::lock_guard lock(mutex_);
        authorizations_.push_back(authorization);
    }
    if (!request.starts_with("CONNECT ")) {
        writeAll(client, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    if (!requiredAuthorization_.empty() && authorization != requiredAuthorization_) {
        writeAll(client,
                 "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"lobby\"\r\n"
                 "Content-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const int target = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(tunnelPort_));
    if (target < 0 || ::connect(target, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        writeAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        if (target >= 0) ::close(target);
        return;
    }
    writeAll(client, "HTTP/1.1 200 Connection established\r\n\r\n");
    tunnel(client, target);
    ::close(target);
}

void TestConnectProxy::tunnel(int client, int target) {
    char buffer[16384];
    while (true) {
        pollfd waits[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(waits, 3, 30000) <= 0 || (waits[2].revents & POLLIN)) return;
        for (int side = 0; side < 2; ++side) {
            if (!(waits[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t count = ::recv(waits[side].fd, buffer, sizeof buffer, 0);
            if (count <= 0) return;
            writeAll(waits[1 - side].fd, std::string(buffer, static_cast<size_t>(count)));
        }
    }
}

}  // namespace testing_support
