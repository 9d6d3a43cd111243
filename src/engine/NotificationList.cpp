#include "engine/NotificationList.h"

#include <string_view>

#include "utils/XMLParser.h"

namespace {

constexpr std::wstring_view kTail = L"</Notifications></htmlData></htmlContent>";

// A fragment that is its root element alone, as a document holding nothing else serialises.
bool isBareElement(const std::wstring& fragment) {
    constexpr std::wstring_view open = L"<Notification";
    if (fragment.compare(0, open.size(), open) != 0 || fragment.size() <= open.size())
        return false;
    const wchar_t next = fragment[open.size()];
    return (next == L'>' || next == L' ' || next == L'/') && fragment.back() == L'>';
}

}  // namespace

NotificationList::NotificationList(std::wstring_view messageName, size_t expected)
    : text_(L"<htmlContent><messageName>" + std::wstring(messageName) + L"</messageName><htmlData><Notifications>"),
      expected_(expected) {}

void NotificationList::add(std::wstring_view element) {
    if (count_ == 0 && expected_ > 1)
        text_.reserve(text_.size() + (element.size() + element.size() / 4) * expected_ + kTail.size());
    text_ += element;
    ++count_;
}

bool NotificationList::append(const std::wstring& fragment) {
    // Fragments are the DOM's own output: the bare element is taken as it stands, anything else
    // (a declaration, a comment) is reduced to its root element first.
    if (isBareElement(fragment)) {
        add(fragment);
        return true;
    }
    XMLParser parser;
    XMLElement root;
    std::wstring element;
    if (!parser.initWithXMLString(fragment) || !parser.getRootNode(root) || !parser.getXMLStringOfNode(root, element))
        return false;
    add(element);
    return true;
}

std::wstring NotificationList::message() const {
    std::wstring message;
    message.reserve(text_.size() + kTail.size());
    message.append(text_).append(kTail);
    return message;
}

std::wstring NotificationList::takeMessage() && {
    text_.append(kTail);
    return std::move(text_);
}
