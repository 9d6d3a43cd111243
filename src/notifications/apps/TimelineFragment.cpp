/*
 * Produces a notification's timeline fragment, either as text (renderTimelineFragment) or as a
 * document in a parser (buildTimelineFragment). Both start with collectChildren, which has the
 * notification generate its message and time texts and then lists its fields as views. The
 * notification and the child lists must therefore stay unchanged until the fragment is written.
 * The helpers at the end make the escaped, wrapped and localized texts that a family's
 * generateMessageStrings can put together.
 */
#include "notifications/apps/TimelineFragment.h"

#include <span>

#include "engine/FragmentTree.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "engine/XmlEscaping.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

// The fragment's children in order, viewing the notification's fields and the family's children: the
// common fields, the family's icon children, then the message and time texts; false, with the time
// text's ERROR, where a text fails. The texts are generated first, so that every view stays valid.
bool collectChildren(NotificationBase& notification, const wchar_t* className,
                     const FragmentChildren& iconChildren, std::vector<FragmentElement>& children) {
    // Calls back into the family, which sets the message text here. A failure isn't logged at this
    // point, unlike that of the time text below.
    if (!notification.generateMessageStrings()) return false;
    if (!notification.computeTimeAgoText()) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : TimeString Generation Failed", className);
        return false;
    }
    children.clear();
    // Ten covers the seven common fields, the message and time texts, and the payload element that
    // renderTimelineFragment may append.
    children.reserve(10 + iconChildren.size());
    children.push_back({L"id", notification.getId()});
    children.push_back({L"type", notification.getType()});
    children.push_back({L"subtype", notification.getSubType()});
    children.push_back({L"timestamp", notification.getTimestamp()});
    children.push_back({L"state", notification.getState()});
    children.push_back({L"sourceId", notification.getSourceContext()});
    children.push_back({L"screen", L"0"});
    // Bound by reference, so the views point at the caller's strings and not at a copy that ends
    // with each round.
    for (const auto& [name, text] : iconChildren) children.push_back({name, text});
    children.push_back({L"msgHTML", notification.getMsgHTML()});
    children.push_back({L"timeString", notification.getTimeString()});
    return true;
}

// The children as elements of the fragment tree, viewing their names and texts.
std::vector<FragmentElement> fragmentElements(const FragmentChildren& children) {
    std::vector<FragmentElement> elements;
    elements.reserve(children.size());
    for (const auto& [name, text] : children) elements.push_back({name, text});
    return elements;
}

// Writes names and texts only and doesn't descend into nested children, which is why the payload's
// children are added by a separate call. The views are copied into strings for the parser.
void addChildren(XMLParser& parser, const XMLElement& parent, std::span<const FragmentElement> children) {
    for (const FragmentElement& child : children)
        (void)parser.addChildToNode(std::wstring(child.name), std::wstring(child.text), parent);
}

bool buildFragmentDocument(const wchar_t* className, std::span<const FragmentElement> children,
                           const FragmentChildren& payloadChildren, XMLParser& parser, XMLElement& payload) {
    XMLElement root;
    if (!parser.initWithXMLString(L"<Notification/>") || !parser.getRootNode(root)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", className);
        return false;
    }
    addChildren(parser, root, children);
    // Without payload children no payload element is created, and the caller's `payload` keeps the
    // value it came with.
    if (!payloadChildren.empty()) {
        (void)parser.addChildToNode(L"payload", L"", root, payload);
        addChildren(parser, payload, fragmentElements(payloadChildren));
    }
    return true;
}

}  // namespace

bool renderTimelineFragment(NotificationBase& notification, const wchar_t* className,
                            const FragmentChildren& iconChildren, const FragmentChildren& payloadChildren,
                            std::wstring& fragment) {
    std::vector<FragmentElement> elements;
    if (!collectChildren(notification, className, iconChildren, elements)) return false;
    const std::vector<FragmentElement> payload = fragmentElements(payloadChildren);
    // Added last, after the time text, and left out altogether when the family has no payload
    // children, which matches the document form.
    if (!payload.empty()) elements.push_back({L"payload", L"", payload});
    std::optional<FragmentIndex> index;
    if (!serialiseFragment({L"Notification", L"", elements}, fragment, index)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", className);
        return false;
    }
    // The index belongs to exactly this text, so it is handed over together with the finished
    // fragment; serialising may also succeed without giving one.
    if (index) notification.rememberFragmentIndex(fragment, std::move(*index));
    return true;
}

bool buildTimelineFragment(NotificationBase& notification, const wchar_t* className,
                           const FragmentChildren& iconChildren, const FragmentChildren& payloadChildren,
                           XMLParser& parser, XMLElement& payload) {
    std::vector<FragmentElement> children;
    // The texts come first: when they fail, the parser and `payload` are not touched.
    return collectChildren(notification, className, iconChildren, children) &&
           buildFragmentDocument(className, children, payloadChildren, parser, payload);
}

// Expects raw text, such as a font's name, before it is placed inside markup. Text that is already
// markup would have its own tags escaped and shown literally.
std::wstring markupText(const std::wstring& raw) {
    std::wstring text;
    text.reserve(raw.size());
    appendXMLEscaped(text, raw);
    return text;
}

std::wstring joinedText(std::initializer_list<std::wstring_view> pieces) {
    // Summing the lengths first lets the text grow in one allocation. For anchorMarkup with id "0"
    // and inner "Arial" the pieces are 7, 1, 2, 5 and 4 characters long, so 19 are reserved.
    size_t length = 0;
    for (const std::wstring_view piece : pieces) length += piece.size();
    std::wstring text;
    text.reserve(length);
    for (const std::wstring_view piece : pieces) text.append(piece);
    return text;
}

// Neither argument is escaped, so that `inner` may hold markup itself; a caller with raw text
// passes it through markupText first. The same goes for the two wrappers below.
std::wstring anchorMarkup(std::wstring_view id, std::wstring_view inner) {
    return joinedText({L"<a id=\"", id, L"\">", inner, L"</a>"});
}

std::wstring strongMarkup(std::wstring_view inner) {
    return joinedText({L"<strong>", inner, L"</strong>"});
}

std::wstring spanMarkup(std::wstring_view className, std::wstring_view inner) {
    return joinedText({L"<span class=\"", className, L"\">", inner, L"</span>"});
}

// The arguments are views, and temporaries passed in the braces live until the call is over, so a
// caller can nest anchorMarkup or another localizedText directly. With no arguments the string is
// fetched as it is, without formatting.
std::wstring localizedText(LocalizedStringId text, std::initializer_list<std::wstring_view> arguments) {
    const LocalizedStrings& strings = GlobalContext::getInstance().localizedStrings;
    return arguments.size() == 0 ? strings.get(text)
                                 : strings.format(text, std::span(arguments.begin(), arguments.size()));
}
