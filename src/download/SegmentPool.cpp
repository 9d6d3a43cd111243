#include "download/SegmentPool.h"

#include <mutex>
#include <new>

#include "download/EngineLog.h"

namespace download {
namespace {

using Slots = std::unique_ptr<std::unique_ptr<Segment>[]>;

Slots allocateSlots(uint32_t count) {
    return Slots(new (std::nothrow) std::unique_ptr<Segment>[count]);
}

}  // namespace

SegmentPool::SegmentPool(orra::AbstractLogger* logger) : logger_(logger) {}

SegmentPool::~SegmentPool() {
    freeAll();
}

bool SegmentPool::initialize(uint32_t count) {
    std::lock_guard guard(lock_);
    freeAll();
    if (count == 0) return true;
    Slots slots = allocateSlots(count);
    if (!slots) {
        logWarn(logger_, L"failed to allocate memory of size (%d) in the segment Pool", count);
        return false;
    }
    slots_ = std::move(slots);
    slotCount_ = count;
    return true;
}

bool SegmentPool::createAndGetSegmentFromPool(uint32_t index, Segment** segment) {
    std::lock_guard guard(lock_);
    if (index >= slotCount_) {
        logWarn(logger_, L"createAndGetSegmentFromPool : index (%d) out of bound (%d)", index, slotCount_);
        return false;
    }
    if (!segment) {
        logWarn(logger_, L"createAndGetSegmentFromPool: null param");
        return false;
    }
    return replaceSlot(index, segment);
}

bool SegmentPool::createNextSegmentInPool(uint32_t index, Segment** segment) {
    std::lock_guard guard(lock_);
    if (index >= slotCount_ && slotCount_ > 0 && !grow(slotCount_ * 2)) return false;
    if (index >= slotCount_) {
        logWarn(logger_, L"too big index for a basic pool");
        return false;
    }
    if (!segment) {
        logWarn(logger_, L"createNextSegmentInPool: null param");
        return false;
    }
    return replaceSlot(index, segment);
}

bool SegmentPool::replaceSlot(uint32_t index, Segment** segment) {
    slots_[index].reset(new (std::nothrow) Segment(0, 0, 0, &chunks_));
    *segment = slots_[index].get();
    return *segment != nullptr;
}

bool SegmentPool::grow(uint32_t newCount) {
    Slots slots = allocateSlots(newCount);
    if (!slots) {
        logWarn(logger_, L"failed to allocate memory of size (%d) in the segment Pool", newCount);
        return false;
    }
    for (uint32_t index = 0; index < slotCount_; ++index) slots[index] = std::move(slots_[index]);
    slots_ = std::move(slots);
    slotCount_ = newCount;
    return true;
}

bool SegmentPool::freeSegmentInPool(uint32_t index) {
    std::lock_guard guard(lock_);
    if (index >= slotCount_) {
        logWarn(logger_, L"freeSegmentInPool : index (%d) out of bound (%d)", index, slotCount_);
        return false;
    }
    slots_[index].reset();
    return true;
}

void SegmentPool::freeAll() {
    std::lock_guard guard(lock_);
    slots_.reset();
    slotCount_ = 0;
}

uint32_t SegmentPool::slotCount() const {
    std::lock_guard guard(lock_);
    return slotCount_;
}

Segment* SegmentPool::segmentAt(uint32_t index) const {
    std::lock_guard guard(lock_);
    return index < slotCount_ ? slots_[index].get() : nullptr;
}

}  // namespace download
