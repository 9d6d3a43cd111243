// The container's menu item, the tab name, and the quick-start guide's clicks, skips and visits.

#include <algorithm>
#include <iterator>

#include "engine/AnalyticsEvents.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationsManager.h"
#include "host/XmlRecord.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "processor/PanelTabs.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

// Component name given to the log calls in this file. UpdatePanelsVisitedStatus compares the tab
// id with the same text, written out separately there.
constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
// GetMenuList puts this context on the menu item and ContainerMenuItemClicked compares the click
// with it. Both must use the same text, or the click is answered with Success and does nothing.
constexpr wchar_t kViewInvitesContext[] = L"ViewUR";
// Marker that buildQuickGuideStatusUpdate can return in place of content;
// UpdatePanelsVisitedStatus then sends nothing to the UI.
constexpr wchar_t kInvisible[] = L"invisible";

// The text at `query` in the message; empty when the message is empty, not XML or has no such node.
std::wstring fieldOf(const std::wstring& message, const wchar_t* query) {
    // The three failures look alike to the callers, so each of them must treat an empty result as
    // "no match" rather than as an error.
    std::wstring value;
    XMLParser parser;
    if (!message.empty() && parser.initWithXMLString(message)) (void)parser.stringValueForXQuery(query, value);
    return value;
}

// The switch document of a UI tab, as the empty feed's links name it.
std::wstring tabDocument(const wchar_t* tabId) {
    return xmlRecordText({L"xmlData", {}, {}, {{L"TabId", tabId}}});
}

// The empty feed's links, by item index.
constexpr const wchar_t* kEmptyFeedTabs[] = {L"AppsPanel_UI", L"PortfolyPanel_UI"};

}  // namespace

HandlerResult LobbyAppBLMessageProcessor::GetMenuList(const std::wstring& /*payload*/) {
    // The call is synchronous because its reply decides the item's state. Only the exact text
    // "false" disables the item; an empty or any other reply counts as enabled.
    const bool enabledByContainer =
        sendToApplet(L"K5Container_UINative", L"1.0", L"ShouldEnableUR", L"", Delivery::Synchronous) != L"false";
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   enabledByContainer ? L"GetMenuList: menu is enabled from container"
                                      : L"GetMenuList: menu is disabled from container");
    // Both conditions must hold. While the load is not done the item is still returned, with its
    // enabled field false, rather than left out of the list.
    const bool enabled = m_bLoadDone && enabledByContainer;
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   enabled ? L"GetMenuList: m_bLoadDone is true"
                           : L"GetMenuList: m_bLoadDone is false or menu disabled from container");
    const std::wstring displayText =
        GlobalContext::getInstance().localizedStrings.get(LocalizedStringId::MENU_VIEW_UR_WIN);
    return HandlerResult::ofText(xmlRecordText({L"menuItemList",
                                                {},
                                                {},
                                                {{L"menuitem",
                                                  {},
                                                  {},
                                                  {{L"context", kViewInvitesContext},
                                                   {L"enabled", booleanText(enabled)},
                                                   {L"displayText", displayText},
                                                   {L"order", L"65"}}}}}));
}

// Another context is not an error: it is ignored and still answered with Success.
HandlerResult LobbyAppBLMessageProcessor::ContainerMenuItemClicked(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"Menu Item Clicked");
    if (fieldOf(payload, L"//context") == kViewInvitesContext) {
        // The header is built at the time of the click, and the bar is shown only when it reports
        // something pending. The updates section and the container window are opened either way.
        const PendingRequestsHeader header = GlobalContext::getInstance().notificationsManager.buildPendingRequestsHeader();
        if (header.pending) sendShowHeaderBarToUI(header.headerColor, header.text);
        sendMessageToContainerToOpenURSection(L"<noxml/>");
        (void)sendToApplet(L"K5Container_BL", L"1.0", L"ShowContainerWindow", L"", Delivery::OneWay);
    }
    return HandlerResult::ofStatic(L"Success");
}

HandlerResult LobbyAppBLMessageProcessor::GetTabDisplayName(const std::wstring& /*payload*/) {
    return HandlerResult::ofText(GlobalContext::getInstance().localizedStrings.get(LocalizedStringId::TAB_DISPLAY_NAME));
}

// Records a visited tab as state "1" and, once the document is ready, sends the guide's changed
// content to the UI. The panel's own id is left out, so showing the panel itself marks no step.
HandlerResult LobbyAppBLMessageProcessor::UpdatePanelsVisitedStatus(const std::wstring& payload) {
    const std::wstring appletId = fieldOf(payload, L"//TabId");
    if (appletId == L"LobbyPanel_BL") return HandlerResult::ofStatic(L"Success");
    GlobalContext& context = GlobalContext::getInstance();
    (void)context.setGettingStartedState(appletId, L"1");
    // The state above is stored even when the document is not ready; only the UI update depends on
    // it.
    if (context.documentReady) {
        const std::wstring update = context.buildQuickGuideStatusUpdate(appletId);
        if (update != kInvisible) (void)sendHTMLContentToUI(update);
    }
    return HandlerResult::ofStatic(L"Success");
}

// Opens the tab behind a link of the empty feed. Failure is answered for a message that does not
// parse or an index without leading digits; a number beyond the table is answered with Success and
// switches nothing.
HandlerResult LobbyAppBLMessageProcessor::ActivityFeedEmptyViewAction(const std::wstring& payload) {
    XMLParser parser;
    if (!parser.initWithXMLString(payload)) return HandlerResult::ofStatic(L"Failure");
    // The preset stands when the query leaves the text untouched, and then selects the first link.
    std::wstring indexText = L"0";
    (void)parser.stringValueForXQuery(L"//itemIndex", indexText);
    // The index is read from its leading digits; text that starts with none is no index at all.
    std::wstring digits = indexText.substr(0, indexText.find_first_not_of(L"0123456789"));
    // "1abc" gives the digits "1", while "abc" and "-1" give none and end here.
    if (digits.empty()) return HandlerResult::ofStatic(L"Failure");
    // Leading zeros go, but the last digit stays: "007" becomes "7", and "000", where the search
    // finds no other digit, is cut to size - 1 characters and becomes "0".
    digits.erase(0, std::min(digits.find_first_not_of(L'0'), digits.size() - 1));
    // Only a single digit is converted, so a long run of digits cannot overflow. Anything longer,
    // such as "12", becomes the table size, which the next check rejects.
    const size_t index = digits.size() == 1 ? static_cast<size_t>(digits.front() - L'0') : std::size(kEmptyFeedTabs);
    if (index < std::size(kEmptyFeedTabs)) (void)switchToPanel(tabDocument(kEmptyFeedTabs[index]), false);
    return HandlerResult::ofStatic(L"Success");
}

// The UI's message is handed on unchanged as the switch document, and the reply does not depend on
// whether the switch worked.
HandlerResult LobbyAppBLMessageProcessor::guideClickedFromUI(const std::wstring& payload) {
    (void)switchToPanel(payload, false);
    return HandlerResult::ofStatic(L"Success");
}

// Marks a guide step as skipped with state "2", where a visit stores "1", and reports it to
// analytics. The event code and the applet id both come from the table entry, not from the
// message.
HandlerResult LobbyAppBLMessageProcessor::skipGuideClicked(const std::wstring& payload) {
    const PanelTab* tab = panelTabFor(fieldOf(payload, L"//TabId"));
    // An empty id or one outside the table has no step to skip: nothing is posted or marked.
    if (tab != nullptr && tab->skipCode != nullptr) {
        AnalyticsEventData event;
        event.eventCode = tab->skipCode;
        sendAnalyticsEvent(event);
        (void)GlobalContext::getInstance().setGettingStartedState(tab->appletId, L"2");
    }
    return HandlerResult::ofStatic(L"Success");
}
