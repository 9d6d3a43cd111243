#pragma once

// The "htmlContent" message that carries a list of rendered notifications to the panel's UI:
// messageName, then htmlData holding Notifications with one Notification element per fragment.

#include <string>
#include <string_view>

class NotificationList {
  public:
    // The name is one of the panel's own message names, which need no escaping.
    explicit NotificationList(std::wstring_view messageName);

    // Appends the fragment's root element; false, appending nothing, when it is no XML.
    bool append(const std::wstring& fragment);
    [[nodiscard]] bool empty() const { return count_ == 0; }
    [[nodiscard]] std::wstring message() const;

  private:
    std::wstring head_;
    std::wstring items_;
    size_t count_ = 0;
};
