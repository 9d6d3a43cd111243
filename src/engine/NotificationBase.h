#pragma once

// The base of every notification object. Every notification is a job, so that one that needs slow work
// (a thumbnail over the network) can queue itself on the jobs manager; NotificationBase joins JobBase in
// this header.

// A unit of work for the jobs manager's pool. Queued jobs are shared-owned: the queue, the running thread
// and the job's other owners each hold a reference, so dropping a job elsewhere never frees it under them.
class JobBase {
  public:
    virtual ~JobBase() = default;

    // The job's work, on a pool thread. The base does nothing and answers false; the pool runs a job once,
    // whatever it answers.
    virtual bool run() { return false; }
};
