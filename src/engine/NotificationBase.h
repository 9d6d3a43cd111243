#pragma once

// The base of every notification object. Every notification is a job, so that one that needs slow work
// (a thumbnail over the network) can queue itself on the jobs manager; NotificationBase joins JobBase in
// this header.
//
// Notifications are shared-owned (std::shared_ptr) by the stores, queued jobs and readers outside a lock.
// An object has no lock of its own: the stores of the notifications manager serialise every access.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/CachedFragment.h"
#include "engine/RenderedFragment.h"

class NotificationEnvelope;

// A unit of work for the jobs manager's pool. Queued jobs are shared-owned: the queue, the running thread
// and the job's other owners each hold a reference, so dropping a job elsewhere never frees it under them.
class JobBase {
  public:
    virtual ~JobBase() = default;

    // The job's work, on a pool thread. The base does nothing and answers false; the pool runs a job once,
    // whatever it answers.
    virtual bool run() { return false; }
};

// The five states of a notification, as the service and the UI write them.
// Milliseconds as the service writes them: an optional minus and decimal digits that fit 64 bits.
[[nodiscard]] std::optional<int64_t> timestampMilliseconds(std::wstring_view text);

namespace NotificationState {
inline constexpr const wchar_t* New = L"NEW";
inline constexpr const wchar_t* Read = L"READ";
inline constexpr const wchar_t* InProgress = L"INPROGRESS";
inline constexpr const wchar_t* Complete = L"COMPLETE";
inline constexpr const wchar_t* Expired = L"EXPIRED";
}  // namespace NotificationState

// What all families share: the envelope's common fields, the state rules, the cached fragment and its
// patching with the live state, time text and pin flag. Families derive from it, override what they need
// and are created with std::make_shared, so that one can queue itself (shared_from_this) as a job.
//
// Identifiers, types, states and timestamps are kept as the service sent them; the DOM escapes them once,
// when a fragment or message is built.
class NotificationBase : public JobBase, public std::enable_shared_from_this<NotificationBase> {
  public:
    NotificationBase();
    ~NotificationBase() override;
    NotificationBase(const NotificationBase&) = delete;
    NotificationBase& operator=(const NotificationBase&) = delete;

    // The virtual operations, in their designed order (the older names in the comments).
    [[nodiscard]] virtual const std::wstring& getId() const;  // getNotificationId
    [[nodiscard]] virtual const std::wstring& getTimestamp() const;
    [[nodiscard]] virtual const std::wstring& getType() const;
    [[nodiscard]] virtual const std::wstring& getSubType() const;
    [[nodiscard]] virtual const std::wstring& getState() const;
    [[nodiscard]] virtual const std::wstring& getSourceContext() const;
    // The common fields from a parsed envelope, all or nothing: an envelope that the state rules, the
    // timestamp or the object's own type and sub-type refuse changes nothing. Family overrides call it
    // first, then read their payload once.
    [[nodiscard]] virtual bool parseNotification(const NotificationEnvelope& envelope);
    // The rendered fragment with the live state, time text and pin flag (the id is not used). Also known as
    // getNotificationXml.
    [[nodiscard]] virtual bool getNotificationXML(const std::wstring& id, std::wstring& xml);
    [[nodiscard]] virtual bool takeActionOnItem(const std::wstring& message);
    // Also known as handleInvitationResponse.
    [[nodiscard]] virtual bool takeAcceptRejectActionViaHttp(const std::wstring& message);
    [[nodiscard]] virtual bool takeActionOnOSTrayItem(const std::wstring& message);
    [[nodiscard]] virtual bool generateNotificationXML();  // generateNotificationXml
    [[nodiscard]] virtual bool generateMessageStrings();
    [[nodiscard]] virtual bool handleAppsPanelMessage(const std::wstring& message);
    [[nodiscard]] virtual std::wstring getPopupRestriction() const;  // getTrayContext
    // pending := false and false; kind is left alone unless a family knows it.
    [[nodiscard]] virtual bool getPendingRequestInfo(int32_t& kind, bool& pending) const;
    virtual void setState(const std::wstring& newState);
    [[nodiscard]] virtual bool isShownInTimeline() const;  // isTimelineDisplayable
    [[nodiscard]] virtual bool isNew() const;
    [[nodiscard]] virtual bool isGroupableRequest() const;  // isGroupable
    [[nodiscard]] virtual std::wstring getGroupKey() const;

    // Refreshes timeString from the timestamp and the service's clock; false when there is no timestamp.
    [[nodiscard]] bool computeTimeAgoText();

    // The index of a fragment a family's writer has just written to notificationXML, so that its next patch
    // needs no reading; of no effect when `fragment` is not notificationXML's text, and dropped when that
    // text is next written.
    void rememberFragmentIndex(const std::wstring& fragment, FragmentIndex index);

    [[nodiscard]] const std::wstring& getTrayMessage() const { return trayText; }
    [[nodiscard]] const std::wstring& getTrayTitle() const { return trayTitle; }
    [[nodiscard]] const std::wstring& getOrigin() const { return origin; }
    [[nodiscard]] const std::wstring& getTrackingSystemPayload() const { return trackingSystemPayload; }
    [[nodiscard]] const std::wstring& getPayload() const { return payload; }
    [[nodiscard]] const std::wstring& getMsgHTML() const { return msgHTML; }
    [[nodiscard]] const std::wstring& getTimeString() const { return timeString; }
    [[nodiscard]] bool getFinalStateReceived() const { return finalStateReceived; }
    void setFinalStateReceived(bool received) { finalStateReceived = received; }
    [[nodiscard]] bool getShowWhenMachineActive() const { return showWhenMachineActive; }
    [[nodiscard]] bool getIsPinned() const { return isPinned; }
    void setIsPinned(bool pinned) { isPinned = pinned; }
    [[nodiscard]] bool getIsUpdated() const { return isUpdated; }
    void setIsUpdated(bool updated) { isUpdated = updated; }

  protected:
    CachedFragment notificationXML;  // the cached fragment (root "Notification"), built by the family
    std::wstring id;
    std::wstring type;
    std::wstring subType;
    std::wstring state;
    std::wstring timestamp;  // decimal milliseconds since 1970 UTC
    std::wstring sourceContext;
    std::wstring origin;  // "SERVER" or "LOCAL"
    std::wstring trackingSystemPayload;
    std::wstring payload;             // the family's content, XML or JSON text
    std::wstring metaData;            // the raw metadata text
    bool finalStateReceived = false;  // an envelope arrived after EXPIRED or COMPLETE
    bool isUpdated = false;           // a live envelope re-delivered a known id
    bool showWhenMachineActive = false;
    bool isPinned = false;
    std::wstring msgHTML;    // panel message HTML
    std::wstring trayText;   // tray toast text
    std::wstring trayTitle;  // tray toast title
    std::wstring timeString;

  private:
    // What timeString was made from: the timestamp, the localized texts' version and the elapsed times
    // [from, until) that give the same text.
    struct TimeText {
        int64_t then;
        uint64_t textsVersion;
        int64_t from;
        int64_t until;
    };
    std::optional<TimeText> timeText_;
};
