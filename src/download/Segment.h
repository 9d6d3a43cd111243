#pragma once

// One byte range of the remote file with its buffer. A download job fills the buffer from the front while
// serializer jobs write the parts already handed over; the segment pool owns the segment. Not locked by
// itself: its owner (the pool's lock, or the job holding it) keeps two threads off the same bytes. The
// buffer is held in chunks, each allocated when the job first writes into it and released once written,
// so a segment holds only the bytes on their way to disk; two threads may touch different chunks at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orra {
class AbstractLogger;
}

namespace download {

class ChunkPool;

inline constexpr uint32_t kSegmentChunkSize = 262144;

class Segment {
  public:
    // Chunks come from `chunks` and go back to it when given; else they are allocated and freed here.
    Segment(uint64_t start, uint32_t length, uint32_t index, ChunkPool* chunks = nullptr);
    ~Segment();
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    // Keeps the buffer and the restored byte count.
    void setRange(uint64_t start, uint32_t length, uint32_t index);
    // Size 0 means the segment's length; a buffer already present is kept. Chunks come later, as they are
    // written (`writableAt`). Never throws.
    [[nodiscard]] bool allocateBuffer(uint32_t size = 0, orra::AbstractLogger* logger = nullptr);
    void clear();          // restored bytes := 0, buffer released
    void resetProgress();  // restored bytes := 0, buffer kept

    [[nodiscard]] uint32_t length() const { return length_; }
    [[nodiscard]] uint32_t index() const { return index_; }
    [[nodiscard]] uint64_t start() const { return start_; }
    // start + length - 1; 0 for length 0, which marks the open-ended segment of a single stream.
    [[nodiscard]] uint64_t end() const { return end_; }
    [[nodiscard]] uint64_t downloaded() const { return downloaded_; }
    void setDownloaded(uint64_t bytes) { downloaded_ = bytes; }
    // Truncates the segment to what a single stream actually delivered; the buffer stays as it is.
    void setLength(uint32_t length);

    // The byte at `offset` of the buffer, its chunk allocated if absent; null past the buffer or when out
    // of memory. The bytes from there to `roomAt(offset)` are contiguous.
    [[nodiscard]] uint8_t* writableAt(uint32_t offset, orra::AbstractLogger* logger = nullptr);
    // Bytes from `offset` to the end of its chunk; 0 past the buffer.
    [[nodiscard]] uint32_t roomAt(uint32_t offset) const;
    // The bytes [offset, offset + length) in contiguous pieces (offset in the buffer, bytes, length); false
    // when a piece is missing (or cannot be allocated with `allocate`) or `visit` returns false.
    [[nodiscard]] bool forEachPiece(uint32_t offset, uint32_t length, bool allocate,
                                    const std::function<bool(uint32_t, uint8_t*, uint32_t)>& visit);
    // Frees every chunk that ends at or before `offset`: its bytes are on disk.
    void releaseChunksBelow(uint32_t offset);
    // The first chunk's bytes, or null when it is not held (already written, or never filled).
    [[nodiscard]] const uint8_t* firstChunk() const;
    [[nodiscard]] uint32_t bufferSize() const { return bufferSize_; }

  private:
    [[nodiscard]] uint32_t chunkEnd(size_t chunk) const;
    void releaseChunk(size_t chunk);

    ChunkPool* const pool_;
    uint32_t length_ = 0;
    uint32_t index_ = 0;
    std::vector<std::unique_ptr<uint8_t[]>> chunks_;  // sized by allocateBuffer, never resized after
    bool hasBuffer_ = false;
    uint32_t bufferSize_ = 0;
    uint64_t start_ = 0;
    uint64_t end_ = 0;
    uint64_t downloaded_ = 0;
};

}  // namespace download
