#include "download/ChunkPool.h"

#include <new>

namespace download {
namespace {

// Spares beyond this are freed: more than the chunks of a busy download has in flight at once.
constexpr size_t kMostSpares = 64;

}  // namespace

ChunkPool::ChunkPool(uint32_t chunkSize) : chunkSize_(chunkSize) {}

std::unique_ptr<uint8_t[]> ChunkPool::take() {
    {
        std::lock_guard guard(lock_);
        if (!spares_.empty()) {
            std::unique_ptr<uint8_t[]> chunk = std::move(spares_.back());
            spares_.pop_back();
            return chunk;
        }
    }
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[chunkSize_]);
}

void ChunkPool::give(std::unique_ptr<uint8_t[]> chunk) {
    if (!chunk) return;
    std::lock_guard guard(lock_);
    if (spares_.size() >= kMostSpares) return;
    if (spares_.capacity() == 0) {
        try {
            spares_.reserve(kMostSpares);
        } catch (const std::bad_alloc&) {
            return;  // the chunk is freed instead
        }
    }
    spares_.push_back(std::move(chunk));
}

}  // namespace download
