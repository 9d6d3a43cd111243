/*
 * Turns a byte counter into advice to excite, damp or leave the system as it is. addSample feeds a
 * ring of transfer rates and a second ring of their moving averages, from which it derives a
 * variance. decide then uses those figures: a long serialization queue damps at once, a high
 * variance postpones the decision, and otherwise the moving average is compared with that of the
 * last full decision. The outcome drives a small state machine, which also probes in alternate
 * directions when nothing changes. Sample before deciding, since decide measures nothing but the
 * queue.
 */
#include "download/AdaptiveThreadController.h"

#include <algorithm>

#include "download/EngineLog.h"

namespace download {

namespace {

// The values matter: applyTransition adds 1 to get a table column from 0 to 2.
enum Divergence { Negative = -1, Equal = 0, Positive = 1 };

}  // namespace

const wchar_t* controllerStateName(ControllerState state) {
    switch (state) {
    case ControllerState::Damp: return L"DAMP";
    case ControllerState::Excite: return L"EXCITE";
    case ControllerState::ProbeExcite: return L"PROBE_EXCITE";
    case ControllerState::ProbeDamp: return L"PROBE_DAMP";
    case ControllerState::Nop: break;
    }
    // Also reached by a value outside the enumeration.
    return L"NOP";
}

AdaptiveThreadController::AdaptiveThreadController(Inputs inputs, orra::AbstractLogger* logger)
    : inputs_(std::move(inputs)), logger_(logger) {
    // Every sample needs a clock; the other two inputs may stay unset and then read as 0.
    if (!inputs_.clock) inputs_.clock = [] { return std::chrono::steady_clock::now(); };
}

void AdaptiveThreadController::addSample() {
    // Advancing first makes index_ the oldest slot once the ring is full. The count is at least 1
    // from here on, so the divisions below are defined.
    index_ = (index_ + 1) % kRingSize;
    sampleCount_ = std::min(sampleCount_ + 1, kRingSize);
    const uint64_t count = sampleCount_;

    const auto now = inputs_.clock();
    const uint64_t bytes = inputs_.receivedBytes ? inputs_.receivedBytes() : 0;
    uint64_t rate = 0;
    // The first call only sets the baseline and records a rate of 0.
    if (!sampled_) {
        sampled_ = true;
        lastSampleTime_ = now;
        lastBytes_ = bytes;
    } else {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastSampleTime_).count();
        // Under a millisecond the baseline stays, so these bytes count in the next sample. 500,000
        // bytes in 250 ms give 2000. The counter must not fall, as the difference is unsigned.
        if (elapsed > 0) {
            rate = (bytes - lastBytes_) / static_cast<uint64_t>(elapsed);  // bytes per ms = kB per s
            lastSampleTime_ = now;
            lastBytes_ = bytes;
        }
    }

    // Swaps the outgoing rate for the new one, which avoids summing the ring again. The slot may
    // be overwritten only afterwards.
    rateSum_ = rateSum_ - rates_[index_] + rate;
    rates_[index_] = rate;
    movingAverage_ = rateSum_ / count;

    const uint64_t old = averages_[index_];
    averageSum_ = averageSum_ - old + movingAverage_;
    averageSquareSum_ = averageSquareSum_ - old * old + movingAverage_ * movingAverage_;
    averages_[index_] = movingAverage_;
    meanOfAverages_ = averageSum_ / count;
    meanOfSquares_ = averageSquareSum_ / count;
    const uint64_t squareOfMean = meanOfAverages_ * meanOfAverages_;
    // Mean of squares minus square of mean: averages 100 and 300 give 50,000 - 40,000 = 10,000.
    // The test keeps the unsigned subtraction from wrapping.
    variance_ = meanOfSquares_ > squareOfMean ? meanOfSquares_ - squareOfMean : 0;
}

ControllerState AdaptiveThreadController::decide(bool& decided) {
    decided_ = false;
    varianceStage_ = ControllerState::Nop;

    const uint32_t backlog = inputs_.serializationQueueLength ? inputs_.serializationQueueLength() : 0;
    // Returns before previousAverage_ is touched, so the next full decision still compares with
    // the last full one.
    if (backlog > kSerializationBacklogLimit) {
        queueVerdict_ = ControllerState::Damp;
        state_ = ControllerState::Damp;
        decided = true;
        return ControllerState::Damp;
    }
    queueVerdict_ = ControllerState::Nop;

    const auto tolerance = static_cast<uint64_t>(static_cast<double>(meanOfAverages_) * 0.1);
    // Compares squares to avoid a root: a mean of 2000 tolerates 200, so a variance up to 40,000
    // passes.
    if (variance_ > tolerance * tolerance) {
        decided = false;
        return ControllerState::Nop;
    }

    const bool probing = state_ == ControllerState::ProbeExcite || state_ == ControllerState::ProbeDamp;
    // Probing halves the band, so a smaller effect registers: from 2000, a rise must pass 2100
    // instead of 2200.
    const auto band = static_cast<uint64_t>(static_cast<double>(previousAverage_) * (probing ? 0.05 : 0.1));
    int divergence = Equal;
    if (movingAverage_ > previousAverage_ + band) {
        divergence = Positive;
        divergenceLabel_ = L"Positive Divergence";
    } else if (movingAverage_ + band < previousAverage_) {
        divergence = Negative;
        divergenceLabel_ = L"negative Divergence";
    } else {
        divergenceLabel_ = L"Equal Divergence";
    }
    if (divergence == Equal && state_ == ControllerState::Nop) {
        ++stabilityCount_;
        logTrace(logger_, L"the stability count is %d", stabilityCount_);
    } else {
        stabilityCount_ = 0;
    }

    const ControllerState result = applyTransition(divergence);
    // Replaced only after the comparison above has used the old value.
    previousAverage_ = movingAverage_;
    afterDecision_ = state_;
    decided_ = true;
    decided = true;
    return result;
}

ControllerState AdaptiveThreadController::applyTransition(int divergence) {
    using S = ControllerState;
    // New state and result for each state, by divergence (negative, equal, positive).
    struct Row {
        S state[3];
        S result[3];
    };
    // Rows are indexed by the state's numeric value and must follow the enumeration's order. A
    // ProbeExcite that brings no gain returns to Nop and answers Damp, undoing the probe.
    static const Row kTable[] = {
        /* Damp        */ {{S::Excite, S::Damp, S::Damp}, {S::Excite, S::Damp, S::Damp}},
        /* Nop         */ {{S::Damp, S::Nop, S::Excite}, {S::Damp, S::Nop, S::Excite}},
        /* Excite      */ {{S::Damp, S::Nop, S::Excite}, {S::Damp, S::Nop, S::Excite}},
        /* ProbeExcite */ {{S::Nop, S::Nop, S::Excite}, {S::Damp, S::Damp, S::Excite}},
        /* ProbeDamp   */ {{S::Nop, S::Damp, S::Damp}, {S::Excite, S::Damp, S::Damp}},
    };
    // The second equal reading in a row under Nop starts a probe, opposite to the last one if that
    // was ProbeExcite.
    if (state_ == S::Nop && divergence == Equal && stabilityCount_ >= 2) {
        const uint32_t stability = stabilityCount_;
        stabilityCount_ = 0;
        if (lastProbe_ == S::ProbeExcite) {
            state_ = lastProbe_ = S::ProbeDamp;
            logTrace(logger_, L"probe damping the system - %d", stability);
            return S::Damp;
        }
        state_ = lastProbe_ = S::ProbeExcite;
        logTrace(logger_, L"probe exciting the system - %d", stability);
        return S::Excite;
    }
    // An out-of-range state uses the Nop row.
    const Row& row = kTable[static_cast<uint32_t>(state_) < 5 ? static_cast<uint32_t>(state_) : 1];
    const int column = divergence + 1;
    state_ = row.state[column];
    return row.result[column];
}

AdaptiveThreadController::Statistics AdaptiveThreadController::statistics() const {
    return Statistics{movingAverage_, previousAverage_, variance_,   afterDecision_,
                      varianceStage_, queueVerdict_,   divergenceLabel_, decided_};
}

}  // namespace download
