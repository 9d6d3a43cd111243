#pragma once

// The base of the applet's message processor: the applet's identity from the start-up XML, the host's
// callback block, the process-wide handler tables and dispatch by message name, and the operations that send
// to the container, core extensions and applets. initialize and the registrations run on the host's thread
// before any message; dispatch runs on the host's thread; the send operations may be called from any thread
// once initialize has returned (the identity and the callback block are only read afterwards).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/CallbackBlock.h"
#include "host/ContainerMessage.h"
#include "host/HandlerResult.h"
#include "host/HostBoundary.h"

class ProcessMessageManager;

using PayloadHandler = HandlerResult (ProcessMessageManager::*)(const std::wstring& payload);
using MessageHandler = HandlerResult (ProcessMessageManager::*)(const ContainerMessage& message);

// A handler and the object it runs on; no target means the processor that dispatches.
template <typename Handler>
struct HandlerEntry {
    Handler handler = nullptr;
    ProcessMessageManager* target = nullptr;
};

template <typename Handler>
using HandlerTable = std::map<std::wstring, HandlerEntry<Handler>>;
using ProcessorRegistry = std::map<std::wstring, std::unique_ptr<ProcessMessageManager>>;

class ProcessMessageManager {
  public:
    ProcessMessageManager() = default;
    virtual ~ProcessMessageManager() = default;
    ProcessMessageManager(const ProcessMessageManager&) = delete;
    ProcessMessageManager& operator=(const ProcessMessageManager&) = delete;

    // Keeps the callback block, points the utility library's log sink at the host and reads the identity.
    // Returns 1, also when the XML does not parse (the identity then stays empty).
    virtual int32_t initialize(const std::wstring& startupXml, const HostCallbacks* hostCallbacks);
    // Destroys the processors of the registry; returns 0.
    virtual int32_t finalize(const std::wstring& text);
    // Calls the handler registered for `name`: the payload table first, then the whole-message table.
    // False, with `result` left empty, when no handler ran.
    virtual bool dispatch(const std::wstring& name, const std::wstring& payload, HandlerResult& result,
                          const ContainerMessage& message);
    [[nodiscard]] virtual const CallbackBlock* callbacks() const;

    // Fills the empty source fields with this applet's identity and sends through the host.
    virtual std::wstring send(ContainerMessage& message);
    // "send" operations clear isAsync (the caller reads the reply); "post" operations set it.
    virtual std::wstring sendToCore(const std::wstring& name, const std::wstring& payload);
    virtual std::wstring postToCore(const std::wstring& name, const std::wstring& payload);
    virtual std::wstring sendToContainer(const std::wstring& name, const std::wstring& payload);
    virtual std::wstring postToContainer(const std::wstring& name, const std::wstring& payload);
    virtual std::wstring sendToApplet(const std::wstring& targetID, const std::wstring& targetVersion,
                                      const std::wstring& name, const std::wstring& payload);
    virtual std::wstring postToApplet(const std::wstring& targetID, const std::wstring& targetVersion,
                                      const std::wstring& name, const std::wstring& payload);
    // The related applet is learned from the core on first use; one thread at a time may use these two.
    virtual std::wstring sendToRelatedApplet(const std::wstring& name, const std::wstring& payload,
                                             uint8_t isAsync);
    virtual std::wstring forwardToRelatedApplet(const ContainerMessage& message);

    // Process-wide, shared by every processor; written only while the host's initialize runs.
    static HandlerTable<PayloadHandler>& payloadHandlers();
    static HandlerTable<MessageHandler>& messageHandlers();
    static ProcessorRegistry& processorRegistry();

    // An entry of the same name is replaced. `Processor` is the class whose member the handler is.
    template <typename Processor>
    static void registerPayloadHandler(const std::wstring& name,
                                       HandlerResult (Processor::*handler)(const std::wstring&),
                                       Processor* target = nullptr) {
        payloadHandlers()[name] = {static_cast<PayloadHandler>(handler), target};
    }
    template <typename Processor>
    static void registerMessageHandler(const std::wstring& name,
                                       HandlerResult (Processor::*handler)(const ContainerMessage&),
                                       Processor* target = nullptr) {
        messageHandlers()[name] = {static_cast<MessageHandler>(handler), target};
    }

    // Written by initialize, read-only afterwards.
    bool isHighDPI = false;
    std::wstring appletID;
    std::wstring appletVersion;
    std::wstring appletInstanceID;
    std::wstring appletDIR;

  private:
    std::wstring sendBuilt(const wchar_t* type, const std::wstring& targetID,
                           const std::wstring& targetVersion, const std::wstring& name,
                           const std::wstring& payload, uint8_t isAsync);

    // Written by initialize, read-only afterwards.
    CallbackBlock callbackBlock_;
    // Learned by forwardToRelatedApplet; no lock, its callers keep to one thread at a time.
    std::wstring relative_name;
    std::wstring relative_version;
};
