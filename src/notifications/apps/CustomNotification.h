#pragma once

// The server-defined notification ("com.quillon.qslc.generic.v1", any sub-type): the service's JSON says
// what the timeline shows, what the tray toast says and what a click on the toast does. The panel adds only
// the show-more and show-less labels and the quotes around a comment. Server HTML passes the sanitizer, and
// every address it opens passes the allow-list. Used under the store's lock, like every notification.

#include <string>

#include "notifications/apps/CustomNotificationBase.h"

class CustomNotification : public CustomNotificationBase {
  public:
    CustomNotification();
    ~CustomNotification() override;

    // True when the payload was taken and the fragment built; a layout other than the simple and the
    // comment one refuses the notification without a log.
    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;
    // A click in the panel: the avatar (item "10"), the comment link ("5") or a link of the text (its
    // Base64 address as the item); true when a page was opened.
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message) override;
    // A click on the toast: back to the timeline, a panel tab, or a web page, as the payload says; true.
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message) override;
    [[nodiscard]] bool generateNotificationXML() override;
    [[nodiscard]] bool generateMessageStrings() override;
    // "RestrictPopup" when the toast opens a web page, so the click does not bring up the container.
    [[nodiscard]] std::wstring getPopupRestriction() const override;
    [[nodiscard]] bool isShownInTimeline() const override;
    // New and with a tray message: only then is a toast raised.
    [[nodiscard]] bool isNew() const override;
    bool parseJsonPayload(const Json::Value& value, const std::string& path, std::wstring& out) override;

    // The "QSLC_NOTIFICATION_ACTION" event of a click from `source` ("LOBBY_PANEL" or "OS_TOAST").
    void sendNotificationActionAnalytics(const std::wstring& source) const;

  private:
    // Opens a page of the timeline text; the jump URL when the payload asks for single sign-on.
    [[nodiscard]] bool openTimelineLink(const std::wstring& url) const;
    void switchToNamedPanel() const;
    void openTrayLink() const;

    std::wstring content;  // sanitized HTML
    std::wstring avatar;
    std::wstring avatarURL;
    std::wstring service;
    std::wstring ostrayTitle;
    std::wstring ostrayMessage;
    std::wstring viewType = L"simpletimeline1";
    std::wstring clickAction;
    std::wstring panelName;
    std::wstring webURL;
    std::wstring trayClickSSO;
    std::wstring appSapCode;  // kept; nothing reads it yet
    std::wstring comment;     // sanitized HTML
    std::wstring commentURL;
    std::wstring timelineSSO;
    bool showInTimeline = true;  // only ever cleared
    bool hasTrayMessage = true;  // only ever cleared
};
