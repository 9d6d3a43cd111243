// The processor's moves between the container's panel tabs and between the panel's timeline and its
// updates-and-requests view.

#include "engine/AnalyticsEvents.h"
#include "engine/GlobalContext.h"
#include "host/XmlRecord.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "processor/PanelTabs.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

// The UI's messages of the two views carry an empty htmlData.
void sendViewMessageToUI(const wchar_t* messageName) {
    (void)LobbyAppBLMessageProcessor::getInstance().sendHTMLContentToUI(
        xmlRecordText({L"htmlContent", {}, {}, {{L"messageName", messageName}, {L"htmlData"}}}));
}

constexpr int32_t kLobbyTabIndex = 1;

}  // namespace

// Posts the quick-start event, tells the UI and marks the quick-start step, as far as the tab's
// row allows. For "FontsPanel_UI" the event is QSLC_LOBBY_QS_ADD_FONT and FontsPanel_BL is set to
// "1"; "BazaroPanel_UI" has neither. An id outside the table still reaches the UI if notifyUI is
// set, and the result is Success.
HandlerResult LobbyAppBLMessageProcessor::switchToPanel(const std::wstring& message, bool notifyUI) {
    GlobalContext& context = GlobalContext::getInstance();
    std::wstring tabId;
    if (!message.empty()) {
        XMLParser parser;
        if (parser.initWithXMLString(message)) (void)parser.stringValueForXQuery(L"//TabId", tabId);
    }
    const PanelTab* tab = panelTabFor(tabId);
    if (tab != nullptr && tab->quickStartCode != nullptr && !context.tabSwitchedByNotification) {
        AnalyticsEventData event;
        event.eventCode = tab->quickStartCode;
        sendAnalyticsEvent(event);
    }
    if (notifyUI) sendSwitchTabToUI(tabId);
    // Reset after the event test has used it, so a switch caused by a notification suppresses the
    // event once and the next switch posts it again.
    context.tabSwitchedByNotification = false;
    if (tab != nullptr && tab->appletId != nullptr) (void)context.setGettingStartedState(tab->appletId, L"1");
    return HandlerResult::ofStatic(L"Success");
}

void LobbyAppBLMessageProcessor::sendSwitchTabToUI(const std::wstring& tabId) {
    (void)getInstance().sendHTMLContentToUI(xmlRecordText(
        {L"htmlContent",
         {},
         {},
         {{L"messageName", L"SwitchTabOnClick"}, {L"htmlData", {}, {}, {{L"panelId", tabId}}}}}));
}

void LobbyAppBLMessageProcessor::sendMessageToContainerToOpenURSection(const std::wstring& text) {
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   L"LobbyAppBLMessageProcessor::sendMessageToContainerToOpenURSection : %s", text);
    // With the view already active the message would be redundant, so nothing is sent.
    if (GlobalContext::getInstance().updatesRequestsViewActive == 1) {
        orra::logPanel(
            orra::LogLevel::Debug, kComponent,
            L"LobbyAppBLMessageProcessor::sendMessageToContainerToOpenURSection : Already in UR view. "
            L"Ignoring");
        return;
    }
    sendViewMessageToUI(L"MSG_WILL_SHOW_UR");
}

void LobbyAppBLMessageProcessor::switchToTimelineAndShowLobbyPanel() {
    GlobalContext& context = GlobalContext::getInstance();
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   L"LobbyAppBLMessageProcessor::switchToTimelineAndShowLobbyPanel");
    // The updates-and-requests view is hidden before the panel is brought up, so that the panel
    // opens on its timeline.
    if (context.updatesRequestsViewActive == 1) sendViewMessageToUI(L"HideUR");
    sendViewMessageToUI(L"SwitchToLobbyPanel");
    // The tab code is recorded only when switch tracking is on and the UI has quit.
    if (context.panelSwitchTracking && uiQuit) context.tabSwitchCode = kLobbyTabIndex;
}
