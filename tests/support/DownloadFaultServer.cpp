/*
 * Runs a small hand-written HTTP server over plain sockets, so that a test controls the exact
 * bytes and the moment a connection ends. The accept thread starts one worker per connection; the
 * worker cuts request heads out of its receive buffer and passes each to answer(), whose result
 * says whether the connection may carry another request. The current rule picks the reply for each
 * request, and the body is sent from a private copy of the content. Content, rule, request record
 * and connection list are shared under lock_, while the stop flag, counters and pacing rate are
 * atomics that workers read without it.
 */
#include "support/DownloadFaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "utils/StringUtils.h"

namespace testing_support {

namespace {

// Loops because send() may take only part of the data. MSG_NOSIGNAL turns a write to a connection
// the client has closed into a false result instead of a SIGPIPE that would end the test program.
bool sendAll(int connection, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t sent = ::send(connection, data, length, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

std::string lower(std::string text) {
    // The unsigned char parameter matters: tolower() is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string statusText(int status) {
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Parses "bytes=a-b" (b may be missing) against a file of `size` bytes.
bool parseRange(const std::string& value, uint64_t size, uint64_t& start, uint64_t& end) {
    if (value.rfind("bytes=", 0) != 0) return false;
    const std::string bounds = value.substr(6);
    const size_t dash = bounds.find('-');
    // A dash at position 0 is the suffix form, such as "bytes=-500", which is not supported and
    // counts as no range.
    if (dash == std::string::npos || dash == 0) return false;
    start = std::stoull(bounds.substr(0, dash));
    // With a size of 1000, "bytes=100-" gives 100 to 999 and "bytes=900-5000" is cut to 900 to
    // 999. "bytes=1000-" fails the last test, since start 1000 lies past end 999. The outputs are
    // written even then, so callers must check the result first.
    end = dash + 1 < bounds.size() ? std::stoull(bounds.substr(dash + 1)) : size - 1;
    if (end >= size) end = size - 1;
    return start <= end && start < size;
}

}  // namespace

std::string FaultRequest::header(const std::string& name) const {
    const std::string wanted = lower(name);
    for (const auto& [key, value] : headers) {
        if (lower(key) == wanted) return value;
    }
    return {};
}

DownloadFaultServer::DownloadFaultServer(std::string content, std::string eTag)
    : content_(std::move(content)), eTag_(std::move(eTag)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so servers running side by side do not collide;
    // getsockname() below reads back the chosen one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        // The value -1 is what started() tests, and it also makes the destructor skip the
        // listener. No thread has been started at this point.
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

DownloadFaultServer::~DownloadFaultServer() {
    // The order matters. The flag comes first so that every loop ends, and the accept thread is
    // joined before workers_ is taken, so no worker can be added afterwards.
    stopping_ = true;
    releaseStalls();
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard guard(lock_);
        // Shutting the sockets down wakes workers blocked in recv() or send(). The descriptors
        // stay open here, because each worker closes its own.
        for (int connection : connections_) ::shutdown(connection, SHUT_RDWR);
        workers.swap(workers_);
    }
    // Joined without lock_, because each worker takes that lock on its way out and would otherwise
    // deadlock with this thread.
    for (std::thread& worker : workers) worker.join();
    if (listener_ >= 0) ::close(listener_);
}

std::wstring DownloadFaultServer::url(const std::string& path) const {
    return StringUtils::fromUTF8("http://127.0.0.1:" + std::to_string(port_) + path);
}

void DownloadFaultServer::setRule(FaultRule rule) {
    std::lock_guard guard(lock_);
    rule_ = std::move(rule);
}

void DownloadFaultServer::setFault(FaultReply reply) {
    setRule([reply](const FaultRequest&) { return reply; });
}

void DownloadFaultServer::setContent(std::string content, std::string eTag) {
    std::lock_guard guard(lock_);
    content_ = std::move(content);
    eTag_ = std::move(eTag);
}

void DownloadFaultServer::setBytesPerSecond(uint64_t rate) { bytesPerSecond_ = rate; }

std::vector<FaultRequest> DownloadFaultServer::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

size_t DownloadFaultServer::requestCount() const {
    std::lock_guard guard(lock_);
    return requests_.size();
}

bool DownloadFaultServer::waitForStall(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock_);
    // The predicate is tested before waiting, so a stall that began before the call returns true
    // at once.
    return stallChanged_.wait_for(guard, limit, [this] { return stalled_ > 0; });
}

void DownloadFaultServer::releaseStalls() {
    {
        std::lock_guard guard(lock_);
        // Nothing sets this back to false, so once released, a server can no longer hold a
        // request.
        stallsReleased_ = true;
    }
    stallChanged_.notify_all();
}

void DownloadFaultServer::stall(int connection) {
    {
        std::lock_guard guard(lock_);
        ++stalled_;
    }
    stallChanged_.notify_all();
    // Wakes at least every 50 ms to look at both flags. The peek leaves any received byte in the
    // socket, and a result of 0 or less ends the stall early because the client has gone.
    while (!stopping_ && !stallsReleased_) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, 50) > 0) {
            char probe;
            if (::recv(connection, &probe, 1, MSG_PEEK) <= 0) break;  // the client closed
        }
    }
    std::lock_guard guard(lock_);
    --stalled_;
}

void DownloadFaultServer::acceptLoop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The timeout lets the loop notice stopping_ even when no client connects.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        int one = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        sockaddr_in peer{};
        socklen_t peerLength = sizeof(peer);
        const int remotePort =
            ::getpeername(connection, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 ? ntohs(peer.sin_port) : 0;
        std::lock_guard guard(lock_);
        // The flag may have been set since the loop test; the new connection is then closed
        // without starting a worker.
        if (stopping_) {
            ::close(connection);
            break;
        }
        // Registered under the same lock that covers the thread's start, so the worker cannot try
        // to remove its connection before it is listed.
        connections_.push_back(connection);
        workers_.emplace_back([this, connection, remotePort] { serve(connection, remotePort); });
    }
}

void DownloadFaultServer::serve(int connection, int remotePort) {
    // Lives as long as the connection: one recv() may bring part of a head or several requests,
    // and what follows a head is kept for the next round. Request bodies are not skipped, so
    // clients must send requests without one.
    std::string buffer;
    char chunk[8192];
    while (!stopping_) {
        const size_t headerEnd = buffer.find("\r\n\r\n");
        if (headerEnd == std::string::npos) {
            const ssize_t received = ::recv(connection, chunk, sizeof(chunk), 0);
            if (received <= 0) break;
            buffer.append(chunk, static_cast<size_t>(received));
            continue;
        }
        const std::string head = buffer.substr(0, headerEnd);
        buffer.erase(0, headerEnd + 4);
        FaultRequest request;
        request.remotePort = remotePort;
        const size_t firstSpace = head.find(' ');
        const size_t secondSpace = head.find(' ', firstSpace + 1);
        request.method = head.substr(0, firstSpace);
        // For "GET /file.bin HTTP/1.1" the spaces are at 3 and 13, so the path is the 9 characters
        // from position 4.
        request.path = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        size_t lineStart = head.find("\r\n");
        while (lineStart != std::string::npos) {
            lineStart += 2;
            const size_t lineEnd = head.find("\r\n", lineStart);
            const std::string line = head.substr(lineStart, lineEnd - lineStart);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                const std::string name = lower(line.substr(0, colon));
                const size_t valueStart = line.find_first_not_of(' ', colon + 1);
                const std::string value = valueStart == std::string::npos ? std::string() : line.substr(valueStart);
                request.headers.emplace_back(line.substr(0, colon), value);
                if (name == "range") request.range = value;
                if (name == "if-range") request.ifRange = value;
            }
            // On the last header line lineEnd is npos, which made substr() take the rest of the
            // head and now ends the loop.
            lineStart = lineEnd;
        }
        if (!answer(connection, request)) break;
    }
    ::shutdown(connection, SHUT_RDWR);
    // Removal and close happen under one lock, so the destructor cannot shut down a descriptor
    // number that has been closed and reused for something else.
    std::lock_guard guard(lock_);
    connections_.erase(std::remove(connections_.begin(), connections_.end(), connection), connections_.end());
    ::close(connection);
}

// Builds and sends one reply. Returns true when the connection can be kept for another request,
// false when serve() must close it, either because sending failed or because the fault calls for
// it.
bool DownloadFaultServer::answer(int connection, const FaultRequest& incoming) {
    FaultRequest request = incoming;
    std::string content;
    std::string eTag;
    FaultReply reply;
    const bool isGet = request.method == "GET";
    FaultRule rule;
    // Called twice: first so that the rule sees the parsed range, then again because the rule may
    // have replaced the content. If it shrinks the file to 500 bytes, "bytes=600-" stops being a
    // valid range and the whole file is sent.
    auto parseRangeOf = [&request](uint64_t size) {
        request.hasRange =
            !request.range.empty() && parseRange(request.range, size, request.rangeStart, request.rangeEnd);
    };
    {
        std::lock_guard guard(lock_);
        rule = rule_;
        if (isGet) request.number = ++getCount_;
        parseRangeOf(content_.size());
    }
    // Outside the lock: a rule may change the server's content.
    if (rule) reply = rule(request);
    {
        std::lock_guard guard(lock_);
        // The copy lets a slow or stalled body be sent without holding lock_, and a later
        // setContent() does not alter a reply already under way.
        content = content_;
        eTag = eTag_;
        parseRangeOf(content.size());
        // Recorded after the rule has run, so getCount() can be one ahead of the list while a rule
        // is still deciding.
        requests_.push_back(request);
    }
    std::string headers;
    std::vector<std::pair<std::string, std::string>> overrides = reply.headers;
    // An override is used up when it replaces a header here, so endHeaders() appends only those
    // that matched nothing.
    auto header = [&](const std::string& name, std::string value) {
        const auto replaced = std::find_if(overrides.begin(), overrides.end(),
                                           [&](const auto& entry) { return lower(entry.first) == lower(name); });
        if (replaced != overrides.end()) {
            value = replaced->second;
            overrides.erase(replaced);
        }
        headers += name + ": " + value + "\r\n";
    };
    auto endHeaders = [&] {
        for (const auto& [name, value] : overrides) headers += name + ": " + value + "\r\n";
        overrides.clear();
    };
    if (!eTag.empty()) header("ETag", eTag);
    header("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT");

    if (reply.kind == FaultKind::Status) {
        if (!reply.retryAfter.empty()) header("Retry-After", reply.retryAfter);
        header("Content-Length", "0");
        endHeaders();
        const std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + statusText(reply.status) +
                                     "\r\n" + headers + "\r\n";
        return sendAll(connection, response.data(), response.size());
    }
    if (reply.kind == FaultKind::Stall && !isGet) {
        stall(connection);
        return false;
    }
    uint64_t start = 0;
    uint64_t length = content.size();
    int status = 200;
    // A validator that no longer names this version turns a range request into one for the whole file.
    const bool validatorHolds = request.ifRange.empty() || request.ifRange == eTag ||
                                request.ifRange == "Mon, 01 Jan 2024 00:00:00 GMT";
    if (request.hasRange && reply.kind != FaultKind::IgnoreRange && validatorHolds) {
        status = 206;
        start = request.rangeStart;
        // The end is inclusive: "bytes=100-199" is 100 bytes.
        length = request.rangeEnd - request.rangeStart + 1;
        // Only the header is shifted: for 100-199 it names 101-200 while the body still holds
        // bytes 100 to 199.
        const uint64_t shift = reply.kind == FaultKind::WrongContentRange ? 1 : 0;
        header("Content-Range", "bytes " + std::to_string(request.rangeStart + shift) + "-" +
                                    std::to_string(request.rangeEnd + shift) + "/" + std::to_string(content.size()));
    }
    // Halved after Content-Range was written, so a request for 100-199 is still labelled as such
    // but carries 50 bytes.
    if (reply.kind == FaultKind::ShortRange || reply.kind == FaultKind::ShortRangeChunked) length /= 2;
    header("Accept-Ranges", "bytes");
    const bool chunked = reply.kind == FaultKind::ShortRangeChunked;
    header(chunked ? "Transfer-Encoding" : "Content-Length", chunked ? "chunked" : std::to_string(length));
    endHeaders();
    const std::string response = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n" + headers + "\r\n";
    if (!sendAll(connection, response.data(), response.size())) return false;
    // A HEAD gets the same headers as a GET, including the length, but no body.
    if (!isGet) return true;
    if (chunked) {
        std::ostringstream size;
        size << std::hex << length;
        // One chunk with its size in hex, then the closing empty chunk: 50 bytes are sent as "32",
        // the data and "0". The transfer ends correctly, so only Content-Range reveals the
        // shortage.
        const std::string body = size.str() + "\r\n" + content.substr(start, length) + "\r\n0\r\n\r\n";
        bodyBytesSent_ += length;
        return sendAll(connection, body.data(), body.size());
    }

    uint64_t toSend = length;
    // The comparison keeps the unsigned subtraction from wrapping; a shortBy of the full length or
    // more sends no body at all.
    if (reply.kind == FaultKind::ShortBody) toSend = length > reply.shortBy ? length - reply.shortBy : 0;
    if (reply.kind == FaultKind::Stall) toSend = length / 2;
    const auto begin = std::chrono::steady_clock::now();
    uint64_t sent = 0;
    while (sent < toSend && !stopping_) {
        // Sending in pieces of at most 64 KiB lets the loop notice stopping_ and a changed rate in
        // between.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(65536, toSend - sent));
        if (!sendAll(connection, content.data() + start + sent, piece)) return false;
        sent += piece;
        bodyBytesSent_ += piece;
        const uint64_t rate = bytesPerSecond_.load();
        if (rate > 0) {
            // The due time is counted from the start of the body, so delays do not add up. At
            // 131072 bytes per second the first 65536 bytes are due after 0.5 s.
            const auto due = begin + std::chrono::microseconds(sent * 1000000 / rate);
            std::this_thread::sleep_until(due);
        }
    }
    if (reply.kind == FaultKind::Stall) {
        stall(connection);
        return false;
    }
    // After a short body the connection has to close, or the client would keep waiting for the
    // announced bytes.
    return reply.kind != FaultKind::ShortBody;
}

}  // namespace testing_support
