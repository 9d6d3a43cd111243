// A TCP relay that limits what each connection receives from the server, for the download benchmark:
// every accepted connection gets its own connection to the target and its own token bucket (a burst of
// at most 64 KiB), however many requests it carries, so an idle keep-alive connection saves no credit.
// Prints the port it listens on, then relays until killed.
//
//   connection_throttle TARGET_PORT BYTES_PER_SECOND   (0: no limit)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBurstBytes = 65536;
constexpr size_t kPieceBytes = 16384;

bool sendAll(int socket, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t sent = ::send(socket, data, length, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

// Copies `from` to `to` until either side ends; paced to `rate` bytes per second when not 0.
void relay(int from, int to, double rate) {
    char buffer[kPieceBytes];
    double tokens = kBurstBytes;
    Clock::time_point last = Clock::now();
    for (;;) {
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        if (rate > 0) {
            const Clock::time_point now = Clock::now();
            tokens = std::min(kBurstBytes, tokens + rate * std::chrono::duration<double>(now - last).count());
            last = now;
            tokens -= static_cast<double>(got);
            if (tokens < 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(-tokens / rate));
                last = Clock::now();
                tokens = 0;
            }
        }
        if (!sendAll(to, buffer, static_cast<size_t>(got))) break;
    }
    ::shutdown(to, SHUT_WR);
    ::shutdown(from, SHUT_RD);
}

int connectTo(uint16_t port) {
    const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (upstream < 0 || ::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (upstream >= 0) ::close(upstream);
        return -1;
    }
    return upstream;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: connection_throttle TARGET_PORT BYTES_PER_SECOND\n");
        return 2;
    }
    const auto target = static_cast<uint16_t>(std::strtoul(argv[1], nullptr, 10));
    const double rate = std::strtod(argv[2], nullptr);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 256) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("connection_throttle");
        return 1;
    }
    std::printf("%u\n", ntohs(address.sin_port));
    std::fflush(stdout);

    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int upstream = connectTo(target);
        if (upstream < 0) {
            ::close(client);
            continue;
        }
        for (const int socket : {client, upstream}) ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::thread([client, upstream, rate] {
            std::thread toServer([client, upstream] { relay(client, upstream, 0); });
            relay(upstream, client, rate);
            toServer.join();
            ::close(client);
            ::close(upstream);
        }).detach();
    }
}
