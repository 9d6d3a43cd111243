#pragma once

// An "htmlContent" message for the panel's UI applet whose "htmlData" holds one "Notifications" list of
// rendered notification fragments, built with the DOM. One thread builds one message.

#include <string>

#include "utils/XMLParser.h"

class NotificationListMessage {
  public:
    explicit NotificationListMessage(const std::wstring& messageName);
    NotificationListMessage(const NotificationListMessage&) = delete;
    NotificationListMessage& operator=(const NotificationListMessage&) = delete;

    // Appends the fragment's root element to the list; false, appending nothing, when it is not XML.
    bool append(const std::wstring& renderedXml);
    [[nodiscard]] bool isEmpty() const { return count_ == 0; }
    // The serialised message; empty when it could not be built.
    [[nodiscard]] std::wstring text();

  private:
    XMLParser message_;
    XMLElement notifications_;
    int32_t count_ = 0;
};
