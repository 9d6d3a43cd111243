#pragma once

// Buffer chunks of one download, kept for reuse once written, so a long download does not allocate and
// fault in fresh memory for every chunk. Any thread may take or give; the pool keeps at most a bounded
// number of spare chunks and frees the rest (and all spares when it goes).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace download {

class ChunkPool {
  public:
    explicit ChunkPool(uint32_t chunkSize);
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    // A chunk of `chunkSize` bytes, a spare one when there is one; null when out of memory.
    [[nodiscard]] std::unique_ptr<uint8_t[]> take();
    void give(std::unique_ptr<uint8_t[]> chunk);

  private:
    const uint32_t chunkSize_;
    std::mutex lock_;
    std::vector<std::unique_ptr<uint8_t[]>> spares_;  // guarded by lock_
};

}  // namespace download
