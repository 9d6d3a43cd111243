#pragma once

// The panel's message processor: the one object through which the applet talks to its host. The exports
// reach it through getInstance (created on first use, thread-safe, destroyed at process exit). initialize
// and finalize run once each on the host's thread; handlers run on the host's thread, one message at a time.

#include <cstdint>
#include <string>

#include "host/ContainerMessage.h"
#include "host/HandlerResult.h"
#include "host/ProcessMessageManager.h"

class LobbyAppBLMessageProcessor : public ProcessMessageManager {
  public:
    [[nodiscard]] static LobbyAppBLMessageProcessor& getInstance();

    ~LobbyAppBLMessageProcessor() override = default;

    // Reads the identity and keeps the callbacks, registers the handlers and binds the Apps panel's
    // properties. Returns 1.
    int32_t initialize(const std::wstring& startupXml, const HostCallbacks* hostCallbacks) override;
    // Asks the core to unload the panel's UI applet. Returns 1.
    int32_t finalize(const std::wstring& text) override;

    // Handlers of the whole-message table.
    HandlerResult OnUIQuit(const ContainerMessage& message);
    // Handlers of the payload table.
    HandlerResult proxyCredentialsUpdated(const std::wstring& payload);

    // Host thread only.
    bool uiQuit = false;  // the UI applet has quit; no UI content is sent while set

  private:
    LobbyAppBLMessageProcessor() = default;

    void registerHandlers();
};
