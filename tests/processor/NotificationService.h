#pragma once

// The notification service as the tests play it beside the emulator: it signs the panel in, finds the
// loaders' requests by their request context, and answers one by delivering the property change that the
// context names. Notifications are generic ones the timeline lists. For suites that link the emulator.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "support/XmlFields.h"

namespace testing_support {

inline constexpr wchar_t kTimelineLoad[] = L"qslc.lobby.BL.Notifications.Group.Load.Timeline";
inline constexpr wchar_t kPinnedLoad[] = L"qslc.lobby.BL.Notifications.Group.Load.Pinned";
inline constexpr wchar_t kHistoryLoad[] = L"qslc.lobby.BL.Notifications.Group.Load.History";
inline constexpr wchar_t kUpdatesRequestsLoad[] = L"qslc.lobby.BL.Notifications.Group.Load.UpdatesRequests";

// The number of nodes `query` selects.
[[nodiscard]] int32_t countOf(const std::wstring& xml, const std::wstring& query);

// A generic notification envelope; `extra` is appended inside it.
[[nodiscard]] std::wstring envelope(const std::wstring& id, int64_t timestampMs, const std::wstring& state = L"NEW",
                                    const std::wstring& extra = L"");
// A reply page of `count` notifications "prefix1".., 100 ms apart from `newestMs` back, in that state.
[[nodiscard]] std::wstring page(const std::wstring& prefix, int count, int64_t newestMs,
                                const std::wstring& state = L"NEW");

namespace detail {
inline emulator::Delivery propertyChange(const std::wstring& name, const std::wstring& payload, const std::wstring& from) {
    emulator::Delivery message;
    message.name = name;
    message.payload = payload;
    message.sourceID = from;
    return message;
}
}  // namespace detail

class NotificationService {
  public:
    explicit NotificationService(emulator::ContainerEmulator& host) : host_(host) {}

    // The panel's clock: the seconds clock in milliseconds.
    [[nodiscard]] static int64_t nowMs();

    // The UI document is ready and the user signs in, which starts the load.
    void signIn();
    // The user's context turns the pinned feature on.
    void enablePinnedFeature();

    // The first request with that context sent from the `skip`th message on; none after a few seconds.
    [[nodiscard]] std::optional<emulator::SentMessage> request(const std::wstring& context, size_t skip = 0);
    // How many such requests were sent from the `skip`th message on, now.
    [[nodiscard]] size_t requestsSince(const std::wstring& context, size_t skip) const;
    // The eight first invitation requests, once all are sent, in the order sent.
    [[nodiscard]] std::vector<std::wstring> updatesRequests();
    // The first message of that name to the UI applet from the `skip`th message on.
    [[nodiscard]] std::optional<emulator::SentMessage> toUI(const std::wstring& name, size_t skip = 0);
    // Delivers the property change `context` with the payload; the library's reply.
    std::wstring answer(const std::wstring& context, const std::wstring& payload);

  private:
    emulator::ContainerEmulator& host_;
};

namespace detail {

inline bool isRequest(const emulator::SentMessage& sent, const std::wstring& context) {
    return sent.targetID == L"QNSClient_CoreExt" && sent.name == L"qslc.notifications" &&
           textOf(sent.payload, L"/NEMessage/request-context") == context;
}

inline bool isUpdatesRequest(const emulator::SentMessage& sent) {
    return sent.targetID == L"QNSClient_CoreExt" && sent.name == L"qslc.notifications" &&
           textOf(sent.payload, L"/NEMessage/requestor-namespace") == kUpdatesRequestsLoad;
}

}  // namespace detail

inline int32_t countOf(const std::wstring& xml, const std::wstring& query) {
    return static_cast<int32_t>(textsOf(xml, query).size());
}

inline std::wstring envelope(const std::wstring& id, int64_t timestampMs, const std::wstring& state,
                      const std::wstring& extra) {
    return L"<notification><notification-id>" + id +
           L"</notification-id><type>com.quillon.qslc.generic.v1</type><sub-type>promo</sub-type><state>" + state +
           L"</state><timestamp>" + std::to_wstring(timestampMs) + L"</timestamp><origin>SERVER</origin>" + extra +
           L"<payload>{\"timeline\":{\"content\":\"Notification " + id + L"\"}}</payload></notification>";
}

inline std::wstring page(const std::wstring& prefix, int count, int64_t newestMs, const std::wstring& state) {
    std::wstring xml = L"<notifications-response><notifications>";
    for (int index = 0; index < count; ++index)
        xml += envelope(prefix + std::to_wstring(index + 1), newestMs - index * 100, state);
    return xml + L"</notifications></notifications-response>";
}

inline int64_t NotificationService::nowMs() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

inline void NotificationService::signIn() {
    (void)host_.deliver(detail::propertyChange(L"onDocumentReady", L"ready", L"LobbyPanel_UI"));
    (void)host_.deliver(detail::propertyChange(L"SignInComplete", L"<noxml/>", L"K5Container_BL"));
}

inline void NotificationService::enablePinnedFeature() {
    (void)host_.deliver(detail::propertyChange(L"UserContextData",
                                 L"<feature-response><feature-entry id=\"com.quillon.orra.qsl.v1."
                                 L"pinnedNotificationsFeature\" state=\"ENABLED\"/></feature-response>",
                                 L"K5Container_BL"));
}

inline std::optional<emulator::SentMessage> NotificationService::request(const std::wstring& context, size_t skip) {
    return host_.waitForSent(
        [&context](const emulator::SentMessage& sent) { return detail::isRequest(sent, context); },
        std::chrono::seconds(5), skip);
}

inline size_t NotificationService::requestsSince(const std::wstring& context, size_t skip) const {
    size_t count = 0;
    const std::vector<emulator::SentMessage> sent = host_.sentMessages();
    for (size_t index = skip; index < sent.size(); ++index)
        count += detail::isRequest(sent[index], context) ? 1 : 0;
    return count;
}

inline std::vector<std::wstring> NotificationService::updatesRequests() {
    // The thread asks the kinds in order, so once the last kind is asked all eight are.
    std::vector<std::wstring> requests;
    if (!request(L"com.quillon.yonder.production.v1sharing.invite"))
        return requests;
    for (const emulator::SentMessage& sent : host_.sentMessages()) {
        if (detail::isUpdatesRequest(sent) && requests.size() < 8)
            requests.push_back(sent.payload);
    }
    return requests;
}

inline std::optional<emulator::SentMessage> NotificationService::toUI(const std::wstring& name, size_t skip) {
    return host_.waitForSent(
        [&name](const emulator::SentMessage& sent) { return sent.targetID == L"LobbyPanel_UI" && sent.name == name; },
        std::chrono::seconds(5), skip);
}

inline std::wstring NotificationService::answer(const std::wstring& context, const std::wstring& payload) {
    return host_.deliver(detail::propertyChange(context, payload, L"QNSClient_CoreExt")).text;
}

}  // namespace testing_support
