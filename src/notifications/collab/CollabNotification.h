#pragma once

// A collaboration or portfolio notification, run from its class row (CollabClassRow.h): the family's
// parse of the envelope and its JSON payload, the walk of the class's paths, the panel message, tray
// texts and fragment from the row's templates, and the clicks. Objects are created by the engine's
// factories from the registered rows and used under the notifications manager's lock, except the clicks,
// which take that lock themselves for what they read or change (CollabServices).

#include <json/json.h>

#include <optional>
#include <string>

#include "engine/NotificationBase.h"
#include "notifications/collab/CollabClassRow.h"

// A click's item index as a whole decimal number with an optional sign, blanks around it allowed; none for
// any other text.
[[nodiscard]] std::optional<long long> clickIndexNumber(const std::wstring& text);

class CollabNotification : public NotificationBase {
  public:
    explicit CollabNotification(const CollabClassRow& row);
    ~CollabNotification() override;

    // The common fields, the cloud id, the payload JSON, the walk and the fragment, all or nothing: a
    // refused envelope leaves the object as it was. A second delivery is read afresh, never added to the
    // first.
    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message) override;
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message) override;
    [[nodiscard]] bool generateNotificationXML() override;
    [[nodiscard]] bool generateMessageStrings() override;
    [[nodiscard]] std::wstring getPopupRestriction() const override;
    // An invitation: kind 1, pending while "NEW" or "READ"; true. Others: the default.
    [[nodiscard]] bool getPendingRequestInfo(int32_t& kind, bool& pending) const override;
    [[nodiscard]] bool isShownInTimeline() const override;
    [[nodiscard]] bool isGroupableRequest() const override;
    [[nodiscard]] std::wstring getGroupKey() const override;

    [[nodiscard]] const CollabClassRow& row() const { return row_; }
    [[nodiscard]] const CollabPayloadFields& fields() const { return fields_; }

  protected:
    // The accept or reject road: "INPROGRESS" under the store lock, the hand-over after it, "NEW" and a
    // re-render when the request was not handed over, then the analytics event.
    void answerInvitation(ClickAction answer);
    [[nodiscard]] bool openObjectPage(const std::wstring& address, bool activitySection) const;
    // Whether a page or a request may go to `url`: the allow-list, unless a family knows more addresses.
    [[nodiscard]] virtual bool isAddressAllowed(const std::wstring& url) const;
    void sendInvitationEvent(const wchar_t* code, const wchar_t* actionOnRequest) const;
    // The row's feed-read event, when it has one.
    void sendFeedReadEvent() const;
    // The argument's text; `fullNameTemplate` is the localized "{0} {1}" of a user's name.
    [[nodiscard]] std::wstring argumentText(MessageArgument argument, const std::wstring& fullNameTemplate) const;

  private:
    const CollabClassRow& row_;
    CollabPayloadFields fields_;
    Json::Value notificationPayloadJson;  // the last parsed payload; null until a parse succeeds
};
