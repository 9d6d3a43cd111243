#include "download/HttpConnectionShelf.h"

namespace download {
namespace {

// More than the workers of a few downloads at once are never needed.
constexpr size_t kMostIdleConnections = 64;

}  // namespace

HttpConnectionShelf::Connections HttpConnectionShelf::take(const platform::HttpClientOptions& options) {
    std::lock_guard guard(lock_);
    Connections& kept = shelves_[{options.userAgent, options.redirects}];
    if (!kept.client) kept.client = std::make_shared<platform::HttpClient>(options);
    Connections taken;
    taken.client = kept.client;
    taken.idle.swap(kept.idle);
    return taken;
}

void HttpConnectionShelf::putBack(Connections connections) {
    if (!connections.client) return;
    std::lock_guard guard(lock_);
    const platform::HttpClientOptions& options = connections.client->options();
    Connections& kept = shelves_[{options.userAgent, options.redirects}];
    if (kept.client != connections.client) return;  // the leftovers go with `connections`, unlocked
    while (!connections.idle.empty() && kept.idle.size() < kMostIdleConnections) {
        kept.idle.push_back(std::move(connections.idle.back()));
        connections.idle.pop_back();
    }
}

}  // namespace download
