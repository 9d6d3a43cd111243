#include "download/Segment.h"

#include <algorithm>
#include <new>

#include "download/ChunkPool.h"
#include "download/EngineLog.h"

namespace download {

Segment::Segment(uint64_t start, uint32_t length, uint32_t index, ChunkPool* chunks) : pool_(chunks) {
    setRange(start, length, index);
}

Segment::~Segment() {
    clear();
}

void Segment::setRange(uint64_t start, uint32_t length, uint32_t index) {
    start_ = start;
    index_ = index;
    setLength(length);
}

void Segment::setLength(uint32_t length) {
    length_ = length;
    end_ = length == 0 ? 0 : start_ + length - 1;
}

bool Segment::allocateBuffer(uint32_t size, orra::AbstractLogger* logger) {
    if (hasBuffer_) return true;
    if (size == 0) size = length_;
    if (size == 0) size = 1;
    try {
        chunks_.resize((static_cast<size_t>(size) + kSegmentChunkSize - 1) / kSegmentChunkSize);
    } catch (const std::bad_alloc&) {
        logError(logger, L"failed to allocate memory for segment buffer of size - %d", size);
        return false;
    }
    hasBuffer_ = true;
    bufferSize_ = size;
    return true;
}

uint32_t Segment::chunkEnd(size_t chunk) const {
    return static_cast<uint32_t>(std::min<uint64_t>((chunk + 1) * uint64_t{kSegmentChunkSize}, bufferSize_));
}

uint8_t* Segment::writableAt(uint32_t offset, orra::AbstractLogger* logger) {
    if (offset >= bufferSize_) return nullptr;
    const size_t chunk = offset / kSegmentChunkSize;
    std::unique_ptr<uint8_t[]>& bytes = chunks_[chunk];
    if (!bytes) {
        bytes =
            pool_ ? pool_->take() : std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kSegmentChunkSize]);
        if (!bytes) {
            logError(logger, L"failed to allocate memory for segment buffer of size - %d", kSegmentChunkSize);
            return nullptr;
        }
    }
    return bytes.get() + offset % kSegmentChunkSize;
}

uint32_t Segment::roomAt(uint32_t offset) const {
    if (offset >= bufferSize_) return 0;
    return chunkEnd(offset / kSegmentChunkSize) - offset;
}

bool Segment::forEachPiece(uint32_t offset, uint32_t length, bool allocate,
                           const std::function<bool(uint32_t, uint8_t*, uint32_t)>& visit) {
    const uint64_t end = uint64_t{offset} + length;
    if (end > bufferSize_) return false;
    while (offset < end) {
        const uint32_t piece = std::min<uint32_t>(roomAt(offset), static_cast<uint32_t>(end - offset));
        uint8_t* bytes = nullptr;
        if (allocate) {
            bytes = writableAt(offset);
        } else if (chunks_[offset / kSegmentChunkSize]) {
            bytes = chunks_[offset / kSegmentChunkSize].get() + offset % kSegmentChunkSize;
        }
        if (!bytes || !visit(offset, bytes, piece)) return false;
        offset += piece;
    }
    return true;
}

void Segment::releaseChunksBelow(uint32_t offset) {
    for (size_t chunk = 0; chunk < chunks_.size() && chunkEnd(chunk) <= offset; ++chunk) releaseChunk(chunk);
}

void Segment::releaseChunk(size_t chunk) {
    if (pool_) {
        pool_->give(std::move(chunks_[chunk]));
    } else {
        chunks_[chunk].reset();
    }
}

const uint8_t* Segment::firstChunk() const {
    return chunks_.empty() ? nullptr : chunks_.front().get();
}

void Segment::clear() {
    downloaded_ = 0;
    for (size_t chunk = 0; chunk < chunks_.size(); ++chunk) releaseChunk(chunk);
    chunks_.clear();
    hasBuffer_ = false;
    bufferSize_ = 0;
}

void Segment::resetProgress() {
    downloaded_ = 0;
}

}  // namespace download
