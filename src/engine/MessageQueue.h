#pragma once

// Hands notification data from the host's thread to the engine's worker: a first-in first-out queue of XML
// texts under a named lock. Any thread may push; the worker pops. The wake-up event is set inside the lock,
// so the worker cannot miss a message appended before it was woken.

#include <cstdint>
#include <deque>
#include <string>

#include "platform/Event.h"
#include "utils/NamedLock.h"

class MessageQueue {
  public:
    // `wakeEvent` is signalled by every push; it must outlive the queue.
    MessageQueue(std::wstring lockId, platform::Event& wakeEvent);
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Appends the text and wakes the worker; false, queuing nothing, when it is not XML.
    [[nodiscard]] bool enqueueMessage(const std::wstring& message);
    // Moves the oldest text into `message`; false, leaving it untouched, when the queue is empty.
    [[nodiscard]] bool popMessage(std::wstring& message);
    [[nodiscard]] int32_t getCount();
    // Removes every text; false, always.
    bool clear();

    [[nodiscard]] const std::wstring& lockId() const { return lock_.lockId(); }

  private:
    NamedLock lock_;
    platform::Event& wakeEvent_;        // fixed at construction
    std::deque<std::wstring> items_;  // guarded by lock_
};
