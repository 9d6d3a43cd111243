/*
 * Keeps XML messages in arrival order under one lock: enqueueMessage adds at the back and wakes
 * the consumer, popMessage takes from the front.
 */
#include "engine/MessageQueue.h"

#include <mutex>

#include "utils/XMLParser.h"

MessageQueue::MessageQueue(std::wstring lockId, platform::Event& wakeEvent)
    : lock_(std::move(lockId)), wakeEvent_(wakeEvent) {}

bool MessageQueue::enqueueMessage(const std::wstring& message) {
    XMLParser parser;
    // Empty or malformed messages are refused here, before the lock is taken, so parsing never
    // blocks other callers.
    if (message.empty() || !parser.initWithXMLString(message)) {
        return false;
    }
    std::lock_guard guard(lock_);
    items_.push_back(message);
    // Set after the push, so a woken thread finds the message.
    wakeEvent_.set();
    return true;
}

bool MessageQueue::popMessage(std::wstring& message) {
    std::lock_guard guard(lock_);
    if (items_.empty()) {
        return false;
    }
    message = std::move(items_.front());
    items_.pop_front();
    return true;
}

int32_t MessageQueue::getCount() {
    std::lock_guard guard(lock_);
    return static_cast<int32_t>(items_.size());
}

bool MessageQueue::clear() {
    std::lock_guard guard(lock_);
    items_.clear();
    return false;
}
