/*
 * Converts between the notification service's XML and plain structs and strings, keeping no state
 * between calls. readReply sorts a reply into one of four kinds and, for a page, passes each
 * notification element through readItem, which fills the fields with childText and parseTimestamp.
 * Incomplete items are kept, and missingTagLine tells a caller what one lacks. The two builders go
 * the other way and produce XML text.
 */
#include "engine/LoaderMessages.h"

#include "host/XmlRecord.h"
#include "utils/StringUtils.h"

namespace loader_messages {

namespace {

// The text of `element`'s first child element named `name`, as text (entities resolved).
std::optional<std::wstring> childText(const XMLNode& element, std::string_view name) {
    // Looks at direct children only, so a tag of the same name nested deeper in the item is not
    // picked up.
    for (XMLNode child = element.firstChild(); child; child = child.nextSibling()) {
        if (child.type() == platform::DomNodeType::Element && child.name() == name)
            return StringUtils::fromUTF8(child.text());
    }
    return std::nullopt;
}

PageItem readItem(XMLParser& parser, const XMLNode& node) {
    PageItem item;
    item.id = childText(node, "notification-id").value_or(L"");
    item.type = childText(node, "type").value_or(L"");
    item.subType = childText(node, "sub-type").value_or(L"");
    item.timestampText = childText(node, "timestamp").value_or(L"");
    item.timestamp = parseTimestamp(item.timestampText);
    item.state = childText(node, "state").value_or(L"");
    // Tested after the read, so that an empty state element gets the default just like a missing
    // one.
    if (item.state.empty())
        item.state = L"NEW";
    if (!parser.getXMLStringOfNode(node, item.envelope))
        item.envelope.clear();
    return item;
}

}  // namespace

std::optional<int64_t> parseTimestamp(std::wstring_view text) {
    size_t position = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (negative)
        position = 1;
    // Rejects "" and "-" alike: in both, position already equals the size. The sign does not count
    // towards the 18 digits.
    if (position == text.size() || text.size() - position > 18)
        return std::nullopt;  // 18 digits always fit in 64 bits
    int64_t value = 0;
    for (; position < text.size(); ++position) {
        if (text[position] < L'0' || text[position] > L'9')
            return std::nullopt;
        // For "-120" the loop starts at position 1 and value goes 1, 12, 120; the sign is applied
        // at the end.
        value = value * 10 + (text[position] - L'0');
    }
    return negative ? -value : value;
}

Reply readReply(const std::wstring& text) {
    Reply reply;
    XMLParser parser;
    XMLElement root;
    // On failure the reply keeps its initial kind, Unparsable.
    if (!parser.initWithXMLString(text) || !parser.getRootNode(root))
        return reply;
    // The request's context comes back beside the page or the error, never inside an item.
    std::wstring requestContext;
    if (parser.stringValueForXQuery(L"//request-context[not(ancestor::notification)]", requestContext))
        reply.requestContext = requestContext;
    if (root.name() == "notification-error") {
        reply.kind = Reply::Kind::Error;
        std::wstring code;
        if (parser.stringValueForXQuery(L"/notification-error/error/@code", code))
            reply.errorCode = code;
        return reply;
    }
    const XMLElement notifications = parser.getNodeForXQuery(L"//notifications");
    if (!notifications) {
        reply.kind = Reply::Kind::NoNotifications;
        return reply;
    }
    // From here the kind stays Page, even if serialising the element fails or no item follows.
    reply.kind = Reply::Kind::Page;
    if (!parser.getXMLStringOfNode(notifications, reply.pageXml))
        reply.pageXml.clear();
    for (XMLNode child = notifications.firstChild(); child; child = child.nextSibling()) {
        if (child.type() == platform::DomNodeType::Element && child.name() == "notification")
            reply.items.push_back(readItem(parser, child));
    }
    return reply;
}

const wchar_t* missingTagLine(const PageItem& item) {
    if (item.id.empty())
        return L"No notification-id tag exist. Ignoring";
    if (item.type.empty())
        return L"No notification type tag exist. Ignoring";
    if (item.subType.empty())
        return L"No notification-sub-type tag exist. Ignoring";
    // Also reached when the tag exists but its text is not a usable number.
    if (!item.timestamp)
        return L"No notification-timestamp tag exist. Ignoring";
    return nullptr;
}

std::wstring buildGetDataByTime(const std::vector<std::pair<std::wstring, std::wstring>>& fields) {
    XMLParser parser;
    XMLElement root;
    std::wstring xml;
    if (!parser.initWithXMLString(L"<NEMessage/>") || !parser.getRootNode(root))
        return xml;
    (void)parser.addAttributeToNode(root, L"action", L"GetDataByTime");
    // A field that cannot be added is left out without failing the request.
    for (const auto& [name, value] : fields)
        (void)parser.addChildToNode(name, value, root);
    if (!parser.getXMLStringOfNode(root, xml))
        xml.clear();
    return xml;
}

std::wstring emptyHtmlContent(const std::wstring& messageName) {
    return xmlRecordText({L"htmlContent", {}, {}, {{L"messageName", messageName}, {L"htmlData"}}});
}

}  // namespace loader_messages
