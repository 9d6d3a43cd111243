#include "engine/NotificationList.h"

#include <string_view>

#include "utils/XMLParser.h"

namespace {

// A fragment that is its root element alone, as a document holding nothing else serialises.
bool isBareElement(const std::wstring& fragment) {
    constexpr std::wstring_view open = L"<Notification";
    if (fragment.compare(0, open.size(), open) != 0 || fragment.size() <= open.size())
        return false;
    const wchar_t next = fragment[open.size()];
    return (next == L'>' || next == L' ' || next == L'/') && fragment.back() == L'>';
}

}  // namespace

NotificationList::NotificationList(std::wstring_view messageName)
    : head_(L"<htmlContent><messageName>" + std::wstring(messageName) + L"</messageName><htmlData><Notifications>") {}

bool NotificationList::append(const std::wstring& fragment) {
    // Fragments are the DOM's own output: the bare element is taken as it stands, anything else
    // (a declaration, a comment) is reduced to its root element first.
    if (isBareElement(fragment)) {
        items_ += fragment;
        ++count_;
        return true;
    }
    XMLParser parser;
    XMLElement root;
    std::wstring element;
    if (!parser.initWithXMLString(fragment) || !parser.getRootNode(root) || !parser.getXMLStringOfNode(root, element))
        return false;
    items_ += element;
    ++count_;
    return true;
}

std::wstring NotificationList::message() const {
    constexpr std::wstring_view tail = L"</Notifications></htmlData></htmlContent>";
    std::wstring message;
    message.reserve(head_.size() + items_.size() + tail.size());
    message.append(head_).append(items_).append(tail);
    return message;
}
