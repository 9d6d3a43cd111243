// processMessage round trips through the real export of the built library, with the emulator as the host:
// a small payload in, the handler's "Success" out as a heap copy, released through the library's function.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "emulator/ContainerEmulator.h"

namespace {

constexpr wchar_t kStartupXml[] =
    L"<CommandLineArguments><appletID>LobbyPanel_BL</appletID><appletVersion>1.0</appletVersion>"
    L"<appletInstanceID>bench</appletInstanceID><appletDIR>/opt/lobby</appletDIR></CommandLineArguments>";

void roundTrips(benchmark::State& state, const wchar_t* name, bool withLog) {
    emulator::ContainerEmulator host;
    std::string error;
    if (!host.load(LOBBY_PANEL_LIBRARY_PATH, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    host.setKeepLogLines(false);
    if (!withLog)
        host.callbacks().log = nullptr;
    if (host.initialize(kStartupXml) != 1) {
        state.SkipWithError("initialize failed");
        return;
    }
    emulator::Delivery delivery;
    delivery.sourceID = L"K5Container_BL";
    delivery.name = name;
    delivery.payload = L"<proxy-preferences><changed>true</changed></proxy-preferences>";
    const RawMessage record = emulator::recordOf(delivery);
    const LobbyProcessMessageFunction processMessage = host.processMessageExport();
    for (auto _ : state) {
        ReplyReleaseFn release = nullptr;
        const wchar_t* reply = processMessage(&record, &release);
        benchmark::DoNotOptimize(reply);
        if (release != nullptr)
            release(reply);
    }
    state.counters["round_trips_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    (void)host.finalize(L"done");
}

// A host that gave a log function; the handler itself writes no line.
void BM_ProcessMessageSuccessReply(benchmark::State& state) {
    roundTrips(state, L"proxyCredentialsUpdated", true);
}
// The same with a host that gave no log function.
void BM_ProcessMessageSuccessReplyNoLog(benchmark::State& state) {
    roundTrips(state, L"proxyCredentialsUpdated", false);
}
// A name no handler knows: looked up in both tables, logged, answered with the static empty text.
void BM_ProcessMessageUnknownName(benchmark::State& state) {
    roundTrips(state, L"NoSuchMessage", true);
}

}  // namespace

BENCHMARK(BM_ProcessMessageSuccessReply);
BENCHMARK(BM_ProcessMessageSuccessReplyNoLog);
BENCHMARK(BM_ProcessMessageUnknownName);
