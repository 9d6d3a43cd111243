#pragma once

// Requests to the container's business-logic applet. The route and the callback pointer are fixed at
// construction and only read afterwards, so any thread may send; each request builds its own message.
// A request whose reply the host does not give sees an empty reply. Nothing here logs; the proxy
// credentials and the jump URL's proxy password stay in memory.

#include <cstdint>
#include <string>

#include "host/CallbackBlock.h"
#include "host/ContainerRecords.h"

struct ContainerMessageRoute {
    std::wstring sourceID;
    std::wstring sourceVersion;
    std::wstring sourceInstanceID;
    std::wstring targetID;
    std::wstring targetVersion;
    std::wstring messageType;  // empty means "Applet"
};

class ContainerClient {
  public:
    // `callbacks` is the processor's block; it must outlive the client.
    ContainerClient(ContainerMessageRoute route, const CallbackBlock* callbacks, bool fillReceiver);
    virtual ~ContainerClient() = default;
    ContainerClient(const ContainerClient&) = delete;
    ContainerClient& operator=(const ContainerClient&) = delete;

    virtual std::wstring sendRequest(const std::wstring& name, const std::wstring& payload, uint8_t isAsync,
                                     uint8_t flagC);

    // True when the reply is exactly "true".
    bool showProxyDialog();
    bool sendUpdateDock(const Dock& dock);
    bool changeNotificationIcon(const NotificationIconData& icon);
    // Names this client as the receiver of the alert's action when the client fills receivers.
    bool showAlert(AlertData& alert);

    // The reply read as a signed decimal number; 0 when it starts with none.
    int32_t openQIDJumpURL(const JumpURLRequest& request);
    // The reply goes into `profileXml` (emptied when there is none); true when it is not empty.
    bool getUserProfileXml(std::wstring& profileXml);
    // True when the reply is not empty and parses; a missing element leaves its field as it was.
    bool getProxyCredentials(ProxyCredentials& credentials);
    // The reply goes into `reply` only when it is not empty; true then.
    bool getConfigParams(const std::wstring& payload, std::wstring& reply);

  private:
    bool isTrueReply(const std::wstring& name, const std::wstring& payload, uint8_t isAsync);

    // Fixed at construction.
    const ContainerMessageRoute route_;
    const CallbackBlock* const callbacks_;
    const bool fillReceiver_;
};
