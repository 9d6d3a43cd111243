#pragma once

// The "htmlContent" message that carries a list of rendered notifications to the panel's UI:
// messageName, then htmlData holding Notifications with one Notification element per fragment.

#include <string>
#include <string_view>

class NotificationList {
  public:
    // The name is one of the panel's own message names, which need no escaping.
    // `expected` fragments are likely: room for them is made once the first shows their size.
    explicit NotificationList(std::wstring_view messageName, size_t expected = 0);

    // Appends the fragment's root element; false, appending nothing, when it is no XML.
    bool append(const std::wstring& fragment);
    [[nodiscard]] bool empty() const { return count_ == 0; }
    [[nodiscard]] std::wstring message() const;
    // The message, moved out rather than copied (a long timeline is megabytes); the list is spent.
    [[nodiscard]] std::wstring takeMessage() &&;

  private:
    void add(std::wstring_view element);

    std::wstring text_;  // the head and the fragments; the tail is added when the message is built
    size_t expected_ = 0;
    size_t count_ = 0;
};
