#pragma once

// The payload records of the requests to the container applet, each written as one XML document with one
// child element per field in a fixed order. Plain values owned by their caller.

#include <cstdint>
#include <string>

#include "host/XmlRecord.h"

// The applet that receives an action, written as ActionReceiverClientInfo.
struct ReceiverClientInfo {
    std::wstring id;
    std::wstring version;
    std::wstring instanceId;

    [[nodiscard]] XmlElementSpec toElement() const;
};

struct AlertData {
    int32_t visibilityState = 3;  // 0 modal ... 6 no_network_retryafter; anything else no_network
    bool showIcon = false;
    int32_t iconType = 1;  // 0 warn; anything else panel
    std::wstring titleText;
    std::wstring alertText;
    bool isModal = false;
    std::wstring onActionMessage;
    std::wstring context;
    std::wstring okText;
    std::wstring cancelText;
    ReceiverClientInfo receiver;

    [[nodiscard]] bool toXml(std::wstring& xml) const;
};

// Carries a proxy password: never log it or its XML.
struct JumpURLRequest {
    std::wstring clientId;
    std::wstring redirectURI;
    std::wstring scope;
    std::wstring responseType;
    std::wstring proxyUserName;
    std::wstring proxyPassword;
    std::wstring errorHandlingEnabled;

    [[nodiscard]] bool toXml(std::wstring& xml) const;
};

struct Dock {
    bool showCount = false;
    int32_t count = 0;

    [[nodiscard]] bool toXml(std::wstring& xml) const;
};

struct NotificationIconData {
    int32_t iconType = 0;  // 0 sync, 1 syncerror, 2 badge, 3 syncpaused, 4 offline; anything else normal
    bool showCount = false;
    int32_t count = 0;

    [[nodiscard]] bool toXml(std::wstring& xml) const;
};

// Read from the container's reply; kept in memory only, never logged.
struct ProxyCredentials {
    std::wstring user;
    std::wstring password;
};
