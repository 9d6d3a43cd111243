/*
 * Stands between the host's calls and the processors: each entry point checks the host's pointers,
 * works inside a try block and turns an exception from that work into a plain return value. A
 * message is copied out of the host's record, dispatched to the processor picked by its target
 * instance, and the handler's result is marshalled into the reply and its release slot. Initialize
 * and finalize use the accessor's processor and return 0 for null arguments or a caught exception.
 */
#include "host/AppletEntryPoints.h"

#include <exception>
#include <string>

#include "host/ContainerMessage.h"
#include "host/ReplyMarshal.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
constexpr wchar_t kInvalidArguments[] = L"InvalidArguments";
constexpr wchar_t kFailure[] = L"Failure";

// Leaves extendedInfo out, since a version 1 record ends before that field. Empty texts pass; one
// null pointer fails the whole record.
bool hasEveryText(const RawMessage& record) {
    const wchar_t* const texts[] = {
        record.type,     record.targetID,      record.targetVersion,    record.targetInstanceID,
        record.sourceID, record.sourceVersion, record.sourceInstanceID, record.name,
        record.payload};
    for (const wchar_t* text : texts) {
        if (text == nullptr)
            return false;
    }
    return true;
}

void clearSlot(ReplyReleaseFn* releaseSlot) {
    if (releaseSlot != nullptr)
        *releaseSlot = nullptr;
}

std::wstring describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return StringUtils::fromUTF8(caught.what());
    } catch (...) {
        return L"unknown exception";
    }
}

// Logging must not throw out of the catch either.
void logCaught(const wchar_t* exportName, const std::wstring& about, const std::exception_ptr& error) {
    try {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s failed for %s: %s", exportName, about,
                       describe(error));
    } catch (...) {
    }
}

// An entry that holds no processor counts as missing, so the accessor runs only when the registry
// gives nothing usable.
ProcessMessageManager& processorFor(ProcessorAccess processor, const ContainerMessage& message) {
    const ProcessorRegistry& registry = ProcessMessageManager::processorRegistry();
    if (const auto found = registry.find(message.targetInstanceID);
        found != registry.end() && found->second) {
        return *found->second;
    }
    return processor();
}

}  // namespace

int32_t initializeApplet(ProcessorAccess processor, const wchar_t* startupXml,
                         const HostCallbacks* callbacks) {
    if (startupXml == nullptr || callbacks == nullptr) {
        return 0;
    }
    try {
        // Set before anything is logged, so that the line below and a failure in initialize can
        // reach this host's log.
        orra::setHostLog(callbacks->log);
        orra::logPanel(orra::LogLevel::Info, L"", L"Initialize called: %s", startupXml);
        return processor().initialize(startupXml, callbacks);
    } catch (...) {
        logCaught(L"initialize", L"the start-up arguments", std::current_exception());
        return 0;
    }
}

const wchar_t* processAppletMessage(ProcessorAccess processor, const RawMessage* message,
                                    ReplyReleaseFn* releaseSlot) {
    clearSlot(releaseSlot);
    if (message == nullptr || !hasEveryText(*message)) {
        return kInvalidArguments;
    }
    try {
        const ContainerMessage received(*message);
        HandlerResult result;
        (void)processorFor(processor, received).dispatch(received.name, received.payload, result, received);
        return marshalReply(result, releaseSlot);
    } catch (...) {
        // If marshalReply filled the slot before it threw, a release function left there would be
        // applied to the static failure text.
        clearSlot(releaseSlot);
        logCaught(L"processMessage", message->name, std::current_exception());
        return kFailure;
    }
}

int32_t finalizeApplet(ProcessorAccess processor, const wchar_t* text) {
    if (text == nullptr) {
        return 0;
    }
    try {
        orra::logPanel(orra::LogLevel::Info, L"", L"Finalize called: %s", text);
        return processor().finalize(text);
    } catch (...) {
        logCaught(L"finalize", L"the host's text", std::current_exception());
        return 0;
    }
}
