#pragma once

// One byte range of the remote file with its buffer. A download job fills the buffer from the front while
// serializer jobs write the parts already handed over; the segment pool owns the segment. Not locked by
// itself: its owner (the pool's lock, or the job holding it) keeps two threads off the same bytes.

#include <cstdint>
#include <memory>

namespace orra {
class AbstractLogger;
}

namespace download {

class Segment {
  public:
    Segment(uint64_t start, uint32_t length, uint32_t index);
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    // Keeps the buffer and the restored byte count.
    void setRange(uint64_t start, uint32_t length, uint32_t index);
    // Size 0 means the segment's length; a buffer already present is kept. Never throws.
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

    [[nodiscard]] uint8_t* buffer() { return buffer_.get(); }
    [[nodiscard]] const uint8_t* buffer() const { return buffer_.get(); }
    [[nodiscard]] uint32_t bufferSize() const { return bufferSize_; }

  private:
    uint32_t length_ = 0;
    uint32_t index_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    uint32_t bufferSize_ = 0;
    uint64_t start_ = 0;
    uint64_t end_ = 0;
    uint64_t downloaded_ = 0;
};

}  // namespace download
