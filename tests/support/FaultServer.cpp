/*
 * Serves a single body at /file through httplib and bends the answers according to a fault plan.
 * For each request the handler records it and copies the body, validators and plan in one locked
 * step, then builds the response from those copies without the lock. Setters can therefore be
 * called while the server runs and affect later requests only. Faults that break off or hold a
 * body are content providers, which httplib calls after the handler has returned.
 */
#include "support/FaultServer.h"

#include <algorithm>

#include "utils/StringUtils.h"

namespace testing_support {

std::string RecordedRequest::header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

// Accepts only a range with both bounds: "bytes=10-19" gives 10 and 19, while "bytes=10-" and
// "bytes=-5" return false. The outputs may already be changed when the result is false.
bool parseByteRange(const std::string& header, uint64_t& start, uint64_t& end) {
    if (header.rfind("bytes=", 0) != 0) return false;
    const size_t dash = header.find('-', 6);
    if (dash == std::string::npos || dash == 6 || dash + 1 == header.size()) return false;
    try {
        // stoull() throws on text that is not a number and on values too large for its type; both
        // count as no range.
        start = std::stoull(header.substr(6, dash - 6));
        end = std::stoull(header.substr(dash + 1));
    } catch (const std::exception&) {
        return false;
    }
    return start <= end;
}

FaultServer::FaultServer() {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    server_.routes().Get("/file", handler);
    // httplib closes a connection after this many requests, so the high limit keeps that from
    // disturbing tests that watch connection reuse.
    server_.routes().set_keep_alive_max_count(100000);
    started_ = server_.start();
}

FaultServer::~FaultServer() {
    // A Stall provider may still be waiting in holdUntilReleased(), so it is let go before the
    // members are destroyed.
    server_.release();
}

std::wstring FaultServer::wideUrl(const std::string& path) const {
    return StringUtils::fromUTF8(url(path));
}

void FaultServer::setBody(std::string body) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
}

void FaultServer::setETag(std::string eTag) {
    std::lock_guard lock(mutex_);
    eTag_ = std::move(eTag);
}

void FaultServer::setLastModified(std::string lastModified) {
    std::lock_guard lock(mutex_);
    lastModified_ = std::move(lastModified);
}

void FaultServer::setFault(FaultPlan plan) {
    std::lock_guard lock(mutex_);
    plan_ = std::move(plan);
}

std::vector<RecordedRequest> FaultServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t FaultServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// The caller must hold mutex_. With times at 2, two requests get the plan and the third gets the
// default one; with times at 0 it stays until setFault() replaces it.
FaultPlan FaultServer::takeFault() {
    FaultPlan plan = plan_;
    if (plan_.times > 0 && --plan_.times == 0) plan_ = {};
    return plan;
}

void FaultServer::handle(const httplib::Request& request, httplib::Response& response) {
    // The answer is exactly the one asked for: the library's own range handling must not touch it.
    const_cast<httplib::Request&>(request).ranges.clear();

    std::string body;
    std::string eTag;
    std::string lastModified;
    FaultPlan plan;
    {
        // Recording and taking the plan under one lock means that counted faults are used up in
        // the order of requests_.
        std::lock_guard lock(mutex_);
        requests_.push_back({request.method,
                             request.path,
                             {request.headers.begin(), request.headers.end()},
                             request.remote_port});
        body = body_;
        eTag = eTag_;
        lastModified = lastModified_;
        plan = takeFault();
    }
    if (!eTag.empty()) response.set_header("ETag", eTag);
    if (!lastModified.empty()) response.set_header("Last-Modified", lastModified);
    response.set_header("Accept-Ranges", "bytes");
    constexpr const char* kType = "application/octet-stream";

    if (plan.fault == Fault::Status) {
        response.status = plan.status;
        if (!plan.retryAfter.empty()) response.set_header("Retry-After", plan.retryAfter);
        response.set_content("fault", "text/plain");
        return;
    }

    uint64_t start = 0;
    uint64_t end = 0;
    // When any of these tests fails, the whole body goes out with 200, even for a start past the
    // end. An empty body is never ranged, so the size minus 1 below cannot wrap there.
    const bool ranged = request.has_header("Range") &&
                        parseByteRange(request.get_header_value("Range"), start, end) &&
                        plan.fault != Fault::IgnoreRange && start < body.size();
    // For a 50-byte body, "bytes=10-99" is cut to 10-49, which makes a part of 40 bytes.
    end = ranged ? std::min<uint64_t>(end, body.size() - 1) : (body.empty() ? 0 : body.size() - 1);
    const std::string part = ranged ? body.substr(start, end - start + 1) : body;
    const std::string total = "/" + std::to_string(body.size());
    response.status = ranged ? 206 : 200;
    if (ranged) {
        // Moves only the announced positions; the part itself keeps the requested bytes.
        const uint64_t shift = plan.fault == Fault::WrongContentRange ? 1 : 0;
        response.set_header("Content-Range", "bytes " + std::to_string(start + shift) + "-" +
                                                 std::to_string(end + shift) + total);
    }

    switch (plan.fault) {
        case Fault::ShortRange:
            // The length is announced as the half that is sent, so the response is complete as
            // HTTP and only Content-Range disagrees.
            response.set_content(part.substr(0, part.size() / 2), kType);
            return;
        case Fault::ShortRangeChunked: {
            const std::string shortPart = part.substr(0, part.size() / 2);
            // The lambda owns a copy of the data because it runs after this method's locals are
            // gone. done() ends the chunked body normally.
            response.set_chunked_content_provider(kType, [shortPart](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) sink.write(shortPart.data(), shortPart.size());
                sink.done();
                return true;
            });
            return;
        }
        case Fault::CloseMidBody:
            // Announces the full size but writes half: for 100 bytes the first call writes 50, and
            // the next, at offset 50, returns false.
            response.set_content_provider(part.size(), kType,
                                          [part](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) sink.write(part.data(), part.size() / 2);
                                              return offset == 0;  // false closes the connection
                                          });
            return;
        case Fault::Stall:
            response.set_content_provider(part.size(), kType,
                                          [this, part](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The first call sends up to 100 bytes, and the next
                                              // blocks its server thread until release and then
                                              // drops the connection. The part must exceed 100
                                              // bytes, or the body is complete before anything
                                              // stalls.
                                              if (offset == 0) {
                                                  sink.write(part.data(), std::min<size_t>(100, part.size()));
                                                  return true;
                                              }
                                              server_.holdUntilReleased();
                                              return false;
                                          });
            return;
        default:
            response.set_content(part, kType);
            return;
    }
}

}  // namespace testing_support
