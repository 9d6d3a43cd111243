#pragma once

// Watches a segmented download's rate and decides whether one more worker should run (excite), one
// should pause (damp) or nothing should change; probes both ways once the rate is stable and damps when
// the serializer falls behind. Used only by the monitor thread, which applies the decisions. Rates are
// bytes per millisecond (kilobytes per second) on a monotonic clock, so two samples taken within one
// second still measure something.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace orra {
class AbstractLogger;
}

namespace download {

enum class ControllerState : uint32_t {
    Damp = 0,
    Nop = 1,
    Excite = 2,
    ProbeExcite = 3,
    ProbeDamp = 4,
};

[[nodiscard]] const wchar_t* controllerStateName(ControllerState state);

class AdaptiveThreadController {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    struct Inputs {
        std::function<uint64_t()> receivedBytes;            // read from the network so far
        std::function<uint32_t()> serializationQueueLength;  // chunks waiting to be written
        Clock clock;                                         // steady_clock::now when empty
    };

    explicit AdaptiveThreadController(Inputs inputs, orra::AbstractLogger* logger = nullptr);

    void addSample();
    // The decision (Damp, Nop or Excite); `decided` tells whether one was really taken.
    ControllerState decide(bool& decided);
    void setState(ControllerState state) { state_ = state; }

    struct Statistics {
        uint64_t movingAverage = 0;
        uint64_t previousAverage = 0;
        uint64_t variance = 0;
        ControllerState afterDecision = ControllerState::Nop;
        ControllerState varianceStage = ControllerState::Nop;
        ControllerState queueVerdict = ControllerState::Nop;
        std::wstring divergence;
        bool decided = false;
    };
    [[nodiscard]] Statistics statistics() const;
    [[nodiscard]] ControllerState state() const { return state_; }

    static constexpr uint32_t kRingSize = 8;
    static constexpr uint32_t kSerializationBacklogLimit = 500;

private:
    [[nodiscard]] ControllerState applyTransition(int divergence);

    Inputs inputs_;
    orra::AbstractLogger* const logger_;

    ControllerState state_ = ControllerState::Excite;
    uint64_t rates_[kRingSize] = {};
    uint64_t averages_[kRingSize] = {};
    uint32_t index_ = kRingSize - 1;
    uint32_t sampleCount_ = 0;
    ControllerState afterDecision_ = ControllerState::Nop;
    ControllerState varianceStage_ = ControllerState::Nop;
    ControllerState queueVerdict_ = ControllerState::Nop;
    std::wstring divergenceLabel_;
    bool decided_ = false;
    bool sampled_ = false;
    std::chrono::steady_clock::time_point lastSampleTime_{};
    uint64_t lastBytes_ = 0;
    uint64_t rateSum_ = 0;
    uint64_t movingAverage_ = 0;
    uint64_t averageSum_ = 0;
    uint64_t averageSquareSum_ = 0;
    uint64_t meanOfAverages_ = 0;
    uint64_t meanOfSquares_ = 0;
    uint64_t variance_ = 0;
    uint64_t previousAverage_ = 0;
    uint32_t stabilityCount_ = 0;
    // The first probe goes up: a stable download is more likely held back by too few connections.
    ControllerState lastProbe_ = ControllerState::ProbeDamp;
};

}  // namespace download
