#pragma once

// What happened to an add-on ("ADDON_NOTIFICATIONS", "ADDON_STATUS"): installed, updated or removed, shown
// in the timeline and as a toast, or an error, shown only as a toast whose text the error type picks. A
// click on the name (item "0") opens the add-on's page; a click on a success toast shows the Lobby tab, one
// on an error toast opens the error page or the add-on's page.

#include <string>

#include "notifications/apps/AddOnsNotificationBase.h"

struct AddOnStatusFields {
    std::wstring status;  // "installed", "updated", "removed" or "error"
    std::wstring errorType;
    std::wstring conflictingAppName;
    std::wstring errorURL;
    std::wstring errorCode;
};

class AddOnsNotificationStatus : public AddOnsNotificationBase {
  public:
    AddOnsNotificationStatus();
    ~AddOnsNotificationStatus() override;

    // False also for a status or an error type without texts.
    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;
    // Item "0" opens the add-on's page and posts "QSLC_LOBBY_FEED_READ"; true for every readable item.
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message) override;
    // An error toast opens its page: false when it has none. A success toast shows the Lobby tab; true.
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message) override;
    [[nodiscard]] bool generateNotificationXML() override;
    [[nodiscard]] bool generateMessageStrings() override;
    // "RestrictPopup" for an error, whose toast opens a page instead of the container.
    [[nodiscard]] std::wstring getPopupRestriction() const override;
    [[nodiscard]] bool isShownInTimeline() const override;

  private:
    [[nodiscard]] bool isError() const { return statusInfo.status == L"error"; }
    [[nodiscard]] bool generateErrorTrayText();

    AddOnStatusFields statusInfo;
    bool shownInTimeline = false;  // set by generateMessageStrings: true for the three successes
};
