#include "notifications/apps/TimelineFragment.h"

#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "engine/XmlEscaping.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

void addChildren(XMLParser& parser, const XMLElement& parent, const FragmentChildren& children) {
    for (const auto& [name, text] : children) (void)parser.addChildToNode(name, text, parent);
}

}  // namespace

bool renderTimelineFragment(NotificationBase& notification, const wchar_t* className,
                            const FragmentChildren& iconChildren, const FragmentChildren& payloadChildren,
                            std::wstring& fragment) {
    XMLParser parser;
    XMLElement payload;
    if (!buildTimelineFragment(notification, className, iconChildren, payloadChildren, parser, payload))
        return false;
    if (!parser.getXMLString(fragment)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", className);
        return false;
    }
    return true;
}

bool buildTimelineFragment(NotificationBase& notification, const wchar_t* className,
                           const FragmentChildren& iconChildren, const FragmentChildren& payloadChildren,
                           XMLParser& parser, XMLElement& payload) {
    XMLElement root;
    if (!parser.initWithXMLString(L"<Notification/>") || !parser.getRootNode(root)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", className);
        return false;
    }
    addChildren(parser, root,
                {{L"id", notification.getId()},
                 {L"type", notification.getType()},
                 {L"subtype", notification.getSubType()},
                 {L"timestamp", notification.getTimestamp()},
                 {L"state", notification.getState()},
                 {L"sourceId", notification.getSourceContext()},
                 {L"screen", L"0"}});
    addChildren(parser, root, iconChildren);
    if (!notification.generateMessageStrings()) return false;
    if (!notification.computeTimeAgoText()) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : TimeString Generation Failed", className);
        return false;
    }
    addChildren(parser, root,
                {{L"msgHTML", notification.getMsgHTML()}, {L"timeString", notification.getTimeString()}});
    if (!payloadChildren.empty()) {
        (void)parser.addChildToNode(L"payload", L"", root, payload);
        addChildren(parser, payload, payloadChildren);
    }
    return true;
}

std::wstring markupText(const std::wstring& raw) {
    std::wstring text = raw;
    (void)escapeXMLEntities(text);
    return text;
}

std::wstring anchorMarkup(const wchar_t* id, const std::wstring& inner) {
    return std::wstring(L"<a id=\"") + id + L"\">" + inner + L"</a>";
}

std::wstring strongMarkup(const std::wstring& inner) {
    return L"<strong>" + inner + L"</strong>";
}

std::wstring spanMarkup(const wchar_t* className, const std::wstring& inner) {
    return std::wstring(L"<span class=\"") + className + L"\">" + inner + L"</span>";
}

std::wstring localizedText(LocalizedStringId text, const std::vector<std::wstring>& arguments) {
    return formatPlaceholders(GlobalContext::getInstance().localizedStrings.get(text), arguments);
}
