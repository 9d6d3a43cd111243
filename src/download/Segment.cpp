#include "download/Segment.h"

#include <new>

#include "download/EngineLog.h"

namespace download {

Segment::Segment(uint64_t start, uint32_t length, uint32_t index) {
    setRange(start, length, index);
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
    if (buffer_) return true;
    if (size == 0) size = length_;
    buffer_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
    if (!buffer_) {
        logError(logger, L"failed to allocate memory for segment buffer of size - %d", size);
        return false;
    }
    bufferSize_ = size;
    return true;
}

void Segment::clear() {
    downloaded_ = 0;
    buffer_.reset();
    bufferSize_ = 0;
}

void Segment::resetProgress() {
    downloaded_ = 0;
}

}  // namespace download
