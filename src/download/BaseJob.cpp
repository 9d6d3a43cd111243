#include "download/BaseJob.h"

#include "download/EngineLog.h"

namespace download {

BaseJob::BaseJob(uint32_t id, orra::AbstractLogger* logger) : logger_(logger), id_(id) {}

bool BaseJob::isStoppedOrStopping(JobState state) const {
    return state == JobState::Stopped || state == JobState::StopRequested || state == JobState::Completed;
}

bool BaseJob::pauseJob() {
    JobState current = state();
    for (;;) {
        if (isStoppedOrStopping(current)) {
            logInfo(logger_, L"BaseJob::pauseJob: job is either stopped or getting stopped");
            return false;
        }
        const JobState next = current == JobState::Running ? JobState::PauseRequested : JobState::Idle;
        if (state_.compare_exchange_weak(current, next, std::memory_order_acq_rel)) return true;
    }
}

bool BaseJob::resumeJob() {
    JobState current = state();
    for (;;) {
        if (isStoppedOrStopping(current)) {
            logInfo(logger_, L"BaseJob::resumeJob : job is either stopped or getting stopped");
            return false;
        }
        if (state_.compare_exchange_weak(current, JobState::Running, std::memory_order_acq_rel)) return true;
    }
}

bool BaseJob::stopJob() {
    JobState current = state();
    for (;;) {
        const JobState next =
            current == JobState::Completed || current == JobState::Stopped ? JobState::Stopped : JobState::StopRequested;
        if (state_.compare_exchange_weak(current, next, std::memory_order_acq_rel)) return true;
    }
}

}  // namespace download
