// One notification rendered again and sent to the panel, after an action changed it.

#include "engine/GlobalContext.h"
#include "engine/NotificationListMessage.h"
#include "engine/PanelServices.h"
#include "utils/LogSink.h"

// Renders the notification with this id and wraps it in an UpdateNotification message. It answers
// true also when there is no XML for the id, the fragment cannot be appended or no panel services
// exist, so true does not mean that something was sent.
bool GlobalContext::sendNotificationForIDToUI(const std::wstring& id) {
    std::wstring rendered;
    int32_t kind = -1;
    if (!notificationsManager.getNotificationXML(id, rendered, kind))
        return true;
    NotificationListMessage message(L"UpdateNotification");
    if (!message.append(rendered))
        return true;
    const std::wstring text = message.text();
    orra::logPanel(orra::LogLevel::Debug, L"GlobalContext",
                   L"GlobalContext::sendNotificationForIDToUI : Sending notification to UI to re-render : %s", text);
    if (PanelServices* panel = services())
        (void)panel->sendHTMLContentToUI(text);
    return true;
}
