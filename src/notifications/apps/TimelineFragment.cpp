#include "notifications/apps/TimelineFragment.h"

#include "engine/FragmentTree.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "engine/XmlEscaping.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

// The fragment's children in order: the common fields, the family's icon children, then the message and
// time texts, generated after the common fields were taken; false, with the time text's ERROR, where a
// text fails.
bool collectChildren(NotificationBase& notification, const wchar_t* className,
                     const FragmentChildren& iconChildren, FragmentChildren& children) {
    children.clear();
    children.reserve(9 + iconChildren.size());
    children.emplace_back(L"id", notification.getId());
    children.emplace_back(L"type", notification.getType());
    children.emplace_back(L"subtype", notification.getSubType());
    children.emplace_back(L"timestamp", notification.getTimestamp());
    children.emplace_back(L"state", notification.getState());
    children.emplace_back(L"sourceId", notification.getSourceContext());
    children.emplace_back(L"screen", L"0");
    children.insert(children.end(), iconChildren.begin(), iconChildren.end());
    if (!notification.generateMessageStrings()) return false;
    if (!notification.computeTimeAgoText()) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : TimeString Generation Failed", className);
        return false;
    }
    children.emplace_back(L"msgHTML", notification.getMsgHTML());
    children.emplace_back(L"timeString", notification.getTimeString());
    return true;
}

// The children as elements of the fragment tree, viewing their names and texts.
std::vector<FragmentElement> fragmentElements(const FragmentChildren& children) {
    std::vector<FragmentElement> elements;
    elements.reserve(children.size() + 1);
    for (const auto& [name, text] : children) elements.push_back({name, text});
    return elements;
}

void addChildren(XMLParser& parser, const XMLElement& parent, const FragmentChildren& children) {
    for (const auto& [name, text] : children) (void)parser.addChildToNode(name, text, parent);
}

bool buildFragmentDocument(const wchar_t* className, const FragmentChildren& children,
                           const FragmentChildren& payloadChildren, XMLParser& parser, XMLElement& payload) {
    XMLElement root;
    if (!parser.initWithXMLString(L"<Notification/>") || !parser.getRootNode(root)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", className);
        return false;
    }
    addChildren(parser, root, children);
    if (!payloadChildren.empty()) {
        (void)parser.addChildToNode(L"payload", L"", root, payload);
        addChildren(parser, payload, payloadChildren);
    }
    return true;
}

}  // namespace

bool renderTimelineFragment(NotificationBase& notification, const wchar_t* className,
                            const FragmentChildren& iconChildren, const FragmentChildren& payloadChildren,
                            std::wstring& fragment) {
    FragmentChildren children;
    if (!collectChildren(notification, className, iconChildren, children)) return false;
    std::vector<FragmentElement> elements = fragmentElements(children);
    const std::vector<FragmentElement> payload = fragmentElements(payloadChildren);
    if (!payload.empty()) elements.push_back({L"payload", L"", payload});
    if (!serialiseFragment({L"Notification", L"", elements}, fragment)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", className);
        return false;
    }
    return true;
}

bool buildTimelineFragment(NotificationBase& notification, const wchar_t* className,
                           const FragmentChildren& iconChildren, const FragmentChildren& payloadChildren,
                           XMLParser& parser, XMLElement& payload) {
    FragmentChildren children;
    return collectChildren(notification, className, iconChildren, children) &&
           buildFragmentDocument(className, children, payloadChildren, parser, payload);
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
    const LocalizedStrings& strings = GlobalContext::getInstance().localizedStrings;
    return arguments.empty() ? strings.get(text) : strings.format(text, arguments);
}
