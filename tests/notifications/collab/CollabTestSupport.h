/*
 * Lets a test drive a notification through a click and then look at what it asked of the outside
 * world. EnvelopeText and invitationPayload build the incoming XML and JSON, parsedNotification
 * turns them into an object through the registered factories, and clickMessage builds the answer
 * fed to it. Create the RecordingCollabServices before the click: it installs itself as the
 * services in use, and its public vectors and counters then hold what was called. With a second
 * thread running, read the vectors under recordLock.
 */
#pragma once

// The collaboration suites' helpers: a recording stand-in for the click services, installed for the life
// of the object, and envelopes of the team-project family.

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/NotificationEnvelope.h"
#include "engine/NotificationFactory.h"
#include "notifications/collab/CollabNotification.h"
#include "notifications/collab/CollabRegistration.h"
#include "notifications/collab/CollabServices.h"
#include "support/XmlFields.h"

namespace testing_support {

// Used both as the type element of the envelope and as the key for the factory, so the two must
// stay the same text.
inline constexpr wchar_t kYonderType[] = L"com.quillon.yonder.production.v1";

class RecordingCollabServices : public CollabServices {
  public:
    // Construction installs the object and destruction installs null, whatever was there before,
    // so keep one alive at a time.
    RecordingCollabServices() { setCollabServices(this); }
    ~RecordingCollabServices() override { setCollabServices(nullptr); }

    // The work runs on the calling thread before this returns. The mutex is not recursive, so the
    // work must not come back here; lockedRuns lets a test see that the lock was used.
    void underStoreLock(const std::function<void()>& work) override {
        std::lock_guard guard(storeLock);
        ++lockedRuns;
        work();
    }
    // The request is recorded before the answer is given, so handedOver also counts the attempts
    // that fail.
    bool handOverRequest(const std::wstring& notificationId, const ActionRequest& request) override {
        std::lock_guard guard(recordLock);
        handedOver.emplace_back(notificationId, request);
        return handOverSucceeds;
    }
    void sendNotificationForIDToUI(const std::wstring& notificationId) override {
        std::lock_guard guard(recordLock);
        reRendered.push_back(notificationId);
    }
    bool openJumpURL(const JumpURLRequest& request) override {
        std::lock_guard guard(recordLock);
        jumps.push_back(request);
        return true;
    }
    bool launchProfile(const std::wstring& url) override {
        std::lock_guard guard(recordLock);
        profiles.push_back(url);
        return true;
    }
    // A plain prefix match, which is why the default entry ends in a slash: without it a longer
    // host name starting the same way would match too.
    bool isURLAllowed(const std::wstring& url) override {
        for (const std::wstring& allowed : allowedPrefixes) {
            if (url.starts_with(allowed)) return true;
        }
        return false;
    }
    void sendAnalyticsEvent(AnalyticsEventData& event) override {
        std::lock_guard guard(recordLock);
        events.push_back(event);
    }
    void openUpdatesSection() override { ++updatesSectionOpened; }
    void switchToTimeline() override { ++timelineShown; }

    // The codes and the "QSLC_ActionOnRequests" values of the events, in order.
    [[nodiscard]] std::vector<std::pair<std::wstring, std::wstring>> eventActions() const {
        std::vector<std::pair<std::wstring, std::wstring>> actions;
        for (const AnalyticsEventData& event : events) {
            // Stays empty for an event without that parameter; if the name occurs twice, the later
            // value wins.
            std::wstring action;
            for (const auto& [name, value] : event.params) {
                if (name == L"QSLC_ActionOnRequests") action = value;
            }
            actions.emplace_back(event.eventCode, action);
        }
        return actions;
    }

    std::mutex storeLock;
    int lockedRuns = 0;
    bool handOverSucceeds = true;
    std::vector<std::wstring> allowedPrefixes{L"https://team.example/"};
    // Kept apart from storeLock, so a call recorded from inside the work of underStoreLock does
    // not lock the same mutex twice.
    std::mutex recordLock;
    std::vector<std::pair<std::wstring, ActionRequest>> handedOver;
    std::vector<std::wstring> reRendered;
    std::vector<JumpURLRequest> jumps;
    std::vector<std::wstring> profiles;
    std::vector<AnalyticsEventData> events;
    int updatesSectionOpened = 0;
    int timelineShown = 0;
};

// A team-project envelope; the payload goes in as text, so any JSON (or none) can be tried.
struct EnvelopeText {
    std::wstring id = L"n-1";
    std::wstring subType = L"sharing.invite";
    std::wstring payload;
    std::wstring timestamp = L"1700000000000";
    std::wstring state = L"NEW";
    std::wstring cloudId;  // no element when empty
    // False leaves the element out, which differs from an empty payload: that still gives a
    // payload element.
    bool withPayload = true;

    // Only the payload is escaped. The other members go in as they are, so they must hold no
    // markup characters.
    [[nodiscard]] std::wstring text() const {
        std::wstring xml = L"<notification><notification-id>" + id + L"</notification-id><type>" + kYonderType +
                           L"</type><sub-type>" + subType + L"</sub-type><state>" + state +
                           L"</state><timestamp>" + timestamp + L"</timestamp>";
        if (!cloudId.empty()) xml += L"<cloud-id>" + cloudId + L"</cloud-id>";
        if (withPayload) xml += L"<payload>" + escapedText(payload) + L"</payload>";
        return xml + L"</notification>";
    }

    static std::wstring escapedText(const std::wstring& text) {
        std::wstring escaped;
        for (wchar_t character : text) {
            switch (character) {
                case L'&': escaped += L"&amp;"; break;
                case L'<': escaped += L"&lt;"; break;
                case L'>': escaped += L"&gt;"; break;
                default: escaped += character;
            }
        }
        return escaped;
    }
};

// JSON string content: quotes and backslashes escaped.
inline std::wstring jsonEscape(const std::wstring& text) {
    std::wstring escaped;
    for (wchar_t character : text) {
        if (character == L'"' || character == L'\\') escaped += L'\\';
        escaped += character;
    }
    return escaped;
}

// The three names are escaped for JSON and may hold quotes or backslashes. The addresses are fixed
// and lie under the default allowed prefix of RecordingCollabServices.
inline std::wstring invitationPayload(const std::wstring& firstName = L"Ann", const std::wstring& lastName = L"Lee",
                                      const std::wstring& project = L"Plans") {
    return LR"({"folder":{"name":")" + jsonEscape(project) + LR"("},"user":{"firstName":")" +
           jsonEscape(firstName) + LR"(","lastName":")" + jsonEscape(lastName) +
           LR"(","avatar":"https://team.example/a.png","url":"https://team.example/u/ann"},)"
           LR"("acceptRequest":{"method":"POST","url":"https://team.example/invites/7/accept",)"
           LR"("body":{"answer":"yes"},"headers":{"Authorization":"stored","X-Count":3}},)"
           LR"("rejectRequest":{"method":"DELETE","url":"https://team.example/invites/7"}})";
}

// The object the family's factory makes for the envelope, parsed; null when none is made or it refuses.
inline std::shared_ptr<CollabNotification> parsedNotification(const EnvelopeText& envelope) {
    registerCollaborationNotifications();
    const std::shared_ptr<const NotificationEnvelope> parsed = NotificationEnvelope::fromText(envelope.text());
    if (!parsed) return nullptr;
    // The invitation is made by the updates factory and other sub-types by the timeline factory.
    NotificationFactory& factory = envelope.subType == L"sharing.invite" ? updatesNotificationFactory()
                                                                           : timelineNotificationFactory();
    // The cast gives null both when the factory made nothing and when it made another kind of
    // object.
    auto object = std::dynamic_pointer_cast<CollabNotification>(factory.create(kYonderType, envelope.subType));
    if (!object || !object->parseNotification(*parsed)) return nullptr;
    return object;
}

// A null index leaves the itemIndex element out. Both texts go in unescaped.
inline std::wstring clickMessage(const std::wstring& id, const std::wstring* itemIndex) {
    std::wstring xml = L"<actionMessage><id>" + id + L"</id>";
    if (itemIndex) xml += L"<itemIndex>" + *itemIndex + L"</itemIndex>";
    return xml + L"</actionMessage>";
}

}  // namespace testing_support
