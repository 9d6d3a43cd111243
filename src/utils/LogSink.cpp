#include "utils/LogSink.h"

#include <atomic>

#include "utils/SecretMask.h"

namespace orra {
namespace {

std::atomic<HostLogFunction> hostLogFunction{nullptr};
std::atomic<HostLogFunction> sinkFunction{nullptr};
std::atomic<AbstractLogger*> sinkLogger{nullptr};

}  // namespace

void setHostLog(HostLogFunction function) { hostLogFunction.store(function, std::memory_order_release); }
HostLogFunction hostLog() { return hostLogFunction.load(std::memory_order_acquire); }

void setUtilitySink(HostLogFunction function, AbstractLogger* logger) {
    sinkFunction.store(function, std::memory_order_release);
    sinkLogger.store(logger, std::memory_order_release);
}
HostLogFunction utilitySinkFunction() { return sinkFunction.load(std::memory_order_acquire); }
AbstractLogger* utilitySinkLogger() { return sinkLogger.load(std::memory_order_acquire); }

void writeToHost(HostLogFunction function, LogLevel level, const wchar_t* module, std::wstring_view component,
                 const std::wstring& text) {
    const std::wstring componentText(component);
    // Lines quote payloads and envelopes, which can carry tokens and authorization headers.
    const std::wstring masked = maskSecrets(text);
    function(static_cast<uint32_t>(level), module, componentText.c_str(), L"", L"", L"%ls", masked.c_str());
}

}  // namespace orra
