#include "engine/NotificationListMessage.h"

#include "host/XmlRecord.h"

NotificationListMessage::NotificationListMessage(const std::wstring& messageName) {
    const std::wstring skeleton = xmlRecordText(
        {L"htmlContent", {}, {}, {{L"messageName", messageName}, {L"htmlData", {}, {}, {{L"Notifications"}}}}});
    if (message_.initWithXMLString(skeleton))
        notifications_ = message_.getNodeForXQuery(L"/htmlContent/htmlData/Notifications");
}

bool NotificationListMessage::append(const std::wstring& renderedXml) {
    XMLParser fragment;
    XMLElement root;
    if (!notifications_ || !fragment.initWithXMLString(renderedXml) || !fragment.getRootNode(root))
        return false;
    // A node of another document is copied in.
    if (!message_.addChildToNode(root, notifications_))
        return false;
    ++count_;
    return true;
}

std::wstring NotificationListMessage::text() {
    std::wstring xml;
    if (!notifications_ || !message_.getXMLString(xml))
        xml.clear();
    return xml;
}
