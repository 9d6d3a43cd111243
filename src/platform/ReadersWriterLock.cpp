#include "platform/ReadersWriterLock.h"

namespace platform {

ReadersWriterLock::ReadersWriterLock() {
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&lock_, &attributes);
    pthread_rwlockattr_destroy(&attributes);
}

ReadersWriterLock::~ReadersWriterLock() {
    pthread_rwlock_destroy(&lock_);
}

void ReadersWriterLock::lock() {
    pthread_rwlock_wrlock(&lock_);
}
void ReadersWriterLock::unlock() {
    pthread_rwlock_unlock(&lock_);
}
void ReadersWriterLock::lock_shared() {
    pthread_rwlock_rdlock(&lock_);
}
void ReadersWriterLock::unlock_shared() {
    pthread_rwlock_unlock(&lock_);
}

}  // namespace platform
