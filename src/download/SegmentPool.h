#pragma once

// The segments of one download by index. Every operation that touches a slot takes the pool's
// re-entrant lock, so download jobs and the serializer may take and free segments from any thread;
// `createNextSegmentInPool` is called only by the single job of a single-stream download. A pointer
// handed out stays valid until its slot is freed or reused, or the pool is emptied.

#include <cstdint>
#include <memory>

#include "download/ChunkPool.h"
#include "download/Segment.h"
#include "platform/CriticalSection.h"

namespace orra {
class AbstractLogger;
}

namespace download {

class SegmentPool {
  public:
    explicit SegmentPool(orra::AbstractLogger* logger = nullptr);
    ~SegmentPool();
    SegmentPool(const SegmentPool&) = delete;
    SegmentPool& operator=(const SegmentPool&) = delete;

    // Releases every segment, then makes `count` empty slots.
    [[nodiscard]] bool initialize(uint32_t count);
    // Replaces the slot's segment by a new empty one (start 0, length 0, index 0) for the caller to set.
    [[nodiscard]] bool createAndGetSegmentFromPool(uint32_t index, Segment** segment);
    // As above, growing the pool to twice its slots when `index` lies beyond them.
    [[nodiscard]] bool createNextSegmentInPool(uint32_t index, Segment** segment);
    [[nodiscard]] bool freeSegmentInPool(uint32_t index);
    void freeAll();

    [[nodiscard]] uint32_t slotCount() const;
    // The segment in the slot, or null for an empty slot or an index out of bounds.
    [[nodiscard]] Segment* segmentAt(uint32_t index) const;

  private:
    [[nodiscard]] bool grow(uint32_t newCount);
    [[nodiscard]] bool replaceSlot(uint32_t index, Segment** segment);

    orra::AbstractLogger* const logger_;
    ChunkPool chunks_{kSegmentChunkSize};  // outlives every segment, which gives its chunks back here

    mutable platform::CriticalSection lock_;
    // Guarded by lock_.
    uint32_t slotCount_ = 0;
    std::unique_ptr<std::unique_ptr<Segment>[]> slots_;
};

}  // namespace download
