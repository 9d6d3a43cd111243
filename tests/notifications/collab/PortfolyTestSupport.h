#pragma once

// The portfolio suites' helpers: envelopes and payloads of the family, the objects its factories make, and
// the recording click services with a token of the tests' own.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/NotificationEnvelope.h"
#include "engine/NotificationFactory.h"
#include "notifications/collab/CollabNotification.h"
#include "notifications/collab/CollabRegistration.h"
#include "notifications/collab/CollabTestSupport.h"

namespace testing_support {

inline constexpr wchar_t kPortfolyType[] = L"com.quillon.portfoly.v1";
// A token that needs encoding in an address.
inline constexpr wchar_t kPortfolyToken[] = L"tok+en/42=";
inline constexpr wchar_t kPortfolyTokenEncoded[] = L"tok%2Ben%2F42%3D";

class PortfolyRecordingServices : public RecordingCollabServices {
  public:
    PortfolyRecordingServices() { allowedPrefixes = {L"https://portfoly.example/"}; }

    bool fetchAccessToken(std::wstring& token) override {
        ++tokenFetches;
        if (!token_) return false;
        token = *token_;
        return true;
    }

    std::optional<std::wstring> token_ = kPortfolyToken;
    int tokenFetches = 0;
};

inline bool isPortfolyInvitation(const std::wstring& subType) {
    return subType.starts_with(L"invitation.");
}

inline std::wstring portfolyEnvelope(const std::wstring& subType, const std::wstring& payload,
                                     const std::wstring& id = L"p-1",
                                     const std::wstring& timestamp = L"1700000000000") {
    return L"<notification><notification-id>" + id + L"</notification-id><type>" + kPortfolyType +
           L"</type><sub-type>" + subType + L"</sub-type><state>NEW</state><timestamp>" + timestamp +
           L"</timestamp><payload>" + EnvelopeText::escapedText(payload) + L"</payload></notification>";
}

// The object the family's factory makes for the sub-type, parsed; null when none is made or it refuses.
inline std::shared_ptr<CollabNotification> parsedPortfoly(const std::wstring& subType,
                                                          const std::wstring& payload,
                                                          const std::wstring& id = L"p-1") {
    registerCollaborationNotifications();
    const std::shared_ptr<const NotificationEnvelope> parsed =
        NotificationEnvelope::fromText(portfolyEnvelope(subType, payload, id));
    if (!parsed) return nullptr;
    NotificationFactory& factory =
        isPortfolyInvitation(subType) ? updatesNotificationFactory() : timelineNotificationFactory();
    auto object = std::dynamic_pointer_cast<CollabNotification>(factory.create(kPortfolyType, subType));
    if (!object || !object->parseNotification(*parsed)) return nullptr;
    return object;
}

inline std::wstring jsonText(const std::wstring& text) {
    return L"\"" + jsonEscape(text) + L"\"";
}

// The acting member Ann Lee with her avatar and profile.
inline std::wstring portfolyUser(const std::wstring& firstName = L"Ann",
                                 const std::wstring& lastName = L"Lee",
                                 const std::wstring& profile = L"https://portfoly.example/ann") {
    return LR"("user":{"firstName":)" + jsonText(firstName) + LR"(,"lastName":)" + jsonText(lastName) +
           LR"(,"avatar":"https://portfoly.example/a.png","url":)" + jsonText(profile) + L"}";
}

// Accept and reject requests whose addresses carry the token placeholder (the accept one twice).
inline std::wstring portfolyRequests(const std::wstring& acceptUrl =
                                         L"https://portfoly.example/accept?t=%3C%25qidAccessToken%25%3E"
                                         L"&again=%3C%25qidAccessToken%25%3E") {
    return LR"("acceptRequest":{"method":"POST","url":)" + jsonText(acceptUrl) +
           LR"(,"body":{"one":1},"headers":{"Authorization":"stored","X-Count":5}},)"
           LR"("rejectRequest":{"method":"DELETE","url":"https://portfoly.example/reject?t=%3C%25qidAccessToken%25%3E",)"
           LR"("headers":{"Authorization":"stored"}})";
}

inline std::wstring portfolyProject(const std::wstring& name = L"Poster",
                                    const std::wstring& url = L"https://portfoly.example/poster") {
    return LR"("project":{"name":)" + jsonText(name) + LR"(,"url":)" + jsonText(url) +
           LR"(,"icon":"https://portfoly.example/poster.png?a=1&b=2"})";
}

inline std::wstring portfolyCollection(const std::wstring& name = L"Logos",
                                       const std::wstring& url = L"https://portfoly.example/logos",
                                       const std::wstring& icons = LR"(["a.png", 7, {}, null])") {
    return LR"("collection":{"name":)" + jsonText(name) + LR"(,"url":)" + jsonText(url) +
           LR"(,"icon":"https://portfoly.example/logos.png","icons":)" + icons + L"}";
}

inline std::wstring jsonObject(std::initializer_list<std::wstring> members) {
    std::wstring text = L"{";
    for (const std::wstring& member : members) {
        if (text.size() > 1) text += L",";
        text += member;
    }
    return text + L"}";
}

// A payload with every member any class of the family reads.
inline std::wstring fullPortfolyPayload() {
    return jsonObject(
        {portfolyUser(), portfolyRequests(), portfolyProject(), portfolyCollection(),
         LR"("wip":{"name":"Sketch","url":"https://portfoly.example/sketch","icon":"https://portfoly.example/sketch.png"})",
         LR"("comment":"Nice")", LR"("network":"Circles")"});
}

}  // namespace testing_support
