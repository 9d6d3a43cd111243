#pragma once

// The base of server-defined notifications: the common envelope fields plus the JSON payload, parsed once
// per delivery with JsonCpp. A derived class walks the parsed payload in parseJsonPayload.

#include <json/json.h>

#include <string>
#include <string_view>

#include "engine/NotificationBase.h"

class CustomNotificationBase : public NotificationBase {
  public:
    CustomNotificationBase();
    ~CustomNotificationBase() override;

    // True when the envelope's payload is JSON and the common fields were taken; a refused envelope
    // changes nothing, the payload included.
    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;

    // Walks `value` found at the dotted `path` ("" for the root); the text of a scalar goes into `out`.
    virtual bool parseJsonPayload(const Json::Value& value, const std::string& path, std::wstring& out) = 0;

  protected:
    [[nodiscard]] bool parseJson(std::string_view utf8, Json::Value& parsed) const;

    Json::Value payloadRoot;  // null until a parse succeeds
};
