#include <gtest/gtest.h>

#include <chrono>

#include "download/AdaptiveThreadController.h"

namespace {

using download::AdaptiveThreadController;
using download::ControllerState;
using std::chrono::milliseconds;

// Drives the controller with a scripted clock and byte counter.
struct ScriptedDownload {
    std::chrono::steady_clock::time_point now{};
    uint64_t bytes = 0;
    uint32_t queueLength = 0;

    AdaptiveThreadController makeController() {
        return AdaptiveThreadController(AdaptiveThreadController::Inputs{
            [this] { return bytes; }, [this] { return queueLength; }, [this] { return now; }});
    }
    // Advances by `elapsed` while `rate` bytes per millisecond arrive, then samples.
    void sample(AdaptiveThreadController& controller, uint64_t rate, milliseconds elapsed = milliseconds(330)) {
        now += elapsed;
        bytes += rate * static_cast<uint64_t>(elapsed.count());
        controller.addSample();
    }
};

TEST(AdaptiveThreadControllerTest, FlatRateProbesUpFirstThenDown) {
    ScriptedDownload download;
    auto controller = download.makeController();
    for (int i = 0; i < 17; ++i) download.sample(controller, 1000);  // fill both rings with one rate
    bool first = false;
    EXPECT_EQ(controller.decide(first), ControllerState::Excite);  // against the initial previous average 0

    struct Step {
        ControllerState result;
        ControllerState state;
    };
    const Step expected[] = {
        {ControllerState::Nop, ControllerState::Nop},             // from EXCITE, equal
        {ControllerState::Nop, ControllerState::Nop},             // stability 1
        {ControllerState::Excite, ControllerState::ProbeExcite},  // stability 2: the first probe goes up
        {ControllerState::Damp, ControllerState::Nop},            // the probe changed nothing: back
        {ControllerState::Nop, ControllerState::Nop},
        {ControllerState::Damp, ControllerState::ProbeDamp},  // the next probe goes down
    };
    for (const Step& step : expected) {
        download.sample(controller, 1000);
        bool decided = false;
        EXPECT_EQ(controller.decide(decided), step.result);
        EXPECT_TRUE(decided);
        EXPECT_EQ(controller.state(), step.state);
    }
}

TEST(AdaptiveThreadControllerTest, MeasuresWithinOneSecond) {
    // Samples a third of a second apart still give a rate (bytes per millisecond).
    ScriptedDownload download;
    auto controller = download.makeController();
    download.sample(controller, 0);
    download.sample(controller, 5000);
    EXPECT_GT(controller.statistics().movingAverage, 0u);
}

TEST(AdaptiveThreadControllerTest, SerializationBacklogForcesDamp) {
    struct Case {
        uint32_t queueLength;
        bool damps;
    };
    for (const Case& c : {Case{501, true}, Case{500, false}}) {
        ScriptedDownload download;
        auto controller = download.makeController();
        download.queueLength = c.queueLength;
        uint64_t rate = 100;
        for (int i = 0; i < 9; ++i) download.sample(controller, rate *= 2);  // rising fast
        bool decided = false;
        const ControllerState result = controller.decide(decided);
        EXPECT_EQ(result == ControllerState::Damp && decided, c.damps) << c.queueLength;
    }
}

TEST(AdaptiveThreadControllerTest, RisingRateKeepsExciting) {
    ScriptedDownload download;
    auto controller = download.makeController();
    for (int i = 0; i < 17; ++i) download.sample(controller, 1000);
    bool decided = false;
    (void)controller.decide(decided);  // Mprev := M
    for (int i = 0; i < 16; ++i) download.sample(controller, 1200);
    EXPECT_EQ(controller.decide(decided), ControllerState::Excite);
    EXPECT_EQ(controller.statistics().divergence, L"Positive Divergence");
}

TEST(AdaptiveThreadControllerTest, UnsteadyRateDecidesNothing) {
    ScriptedDownload download;
    auto controller = download.makeController();
    for (int i = 0; i < 8; ++i) download.sample(controller, i % 2 ? 100 : 5000);
    bool decided = true;
    EXPECT_EQ(controller.decide(decided), ControllerState::Nop);
    EXPECT_FALSE(decided);
    EXPECT_EQ(controller.state(), ControllerState::Excite);
}

TEST(AdaptiveThreadControllerTest, ClockThatDoesNotAdvanceGivesZeroRate) {
    ScriptedDownload download;
    auto controller = download.makeController();
    download.sample(controller, 0);
    download.bytes += 1000000;
    controller.addSample();  // same instant
    EXPECT_EQ(controller.statistics().movingAverage, 0u);
}

}  // namespace
