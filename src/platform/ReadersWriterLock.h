#pragma once

// A readers-writer lock that lets a waiting writer in before new readers, so that threads that read
// without pause cannot keep a writer out for ever. Not recursive: a thread must not take it twice.
// Satisfies SharedLockable, so std::shared_lock and std::unique_lock work on it.

#include <pthread.h>

namespace platform {

class ReadersWriterLock {
  public:
    ReadersWriterLock();
    ~ReadersWriterLock();
    ReadersWriterLock(const ReadersWriterLock&) = delete;
    ReadersWriterLock& operator=(const ReadersWriterLock&) = delete;

    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

  private:
    pthread_rwlock_t lock_;
};

}  // namespace platform
