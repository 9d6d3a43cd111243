/*
 * Builds the JSON payload, the envelope XML around it and the answer message of a shared-item
 * notification, so that a test changes just the fields it cares about. The payload's text goes
 * into an envelope, whose own text is then either parsed directly by parsedShared or filed by a
 * test through the panel. RecordingRoutes notes what reaches a TestHttpServer, and its handlers
 * must be in place for the requests a test wants to read back. SharedPanelFixture works on
 * process-wide singletons, so it sets their state before each test and clears it afterwards.
 */
#pragma once

// Envelopes and payloads of the shared-library and shared-folder families, the panel processor of the test
// program started on an emulator host, and an HTTP(S) server that records what reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationEnvelope.h"
#include "engine/NotificationFactory.h"
#include "notifications/collab/CollabRegistration.h"
#include "notifications/collab/SharedCollabRows.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"
#include "support/SentRoute.h"
#include "support/TestHttpServer.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

#include "notifications/collab/CollabTestSupport.h"

namespace testing_support {

struct SharedPayload {
    std::wstring itemName = L"Plans";
    std::wstring itemURL = L"https://shared.example/item/9";
    std::wstring firstName = L"Ann";
    std::wstring lastName = L"Lee";
    std::wstring userURL = L"https://shared.example/u/ann";
    std::wstring role;  // no recipient when empty
    std::wstring acceptURL = L"https://shared.example/invites/7/accept?from=panel";
    std::wstring rejectURL = L"https://shared.example/invites/7";

    // The item under both ".library" and ".folder": each family reads its own.
    [[nodiscard]] std::wstring text() const {
        // The values are JSON-escaped here, so a quote or backslash in a test's name or address
        // cannot end the string early.
        const std::wstring item = LR"({"name":")" + jsonEscape(itemName) + LR"(","url":")" + jsonEscape(itemURL) +
                                  LR"("})";
        std::wstring json = LR"({"library":)" + item + LR"(,"folder":)" + item + LR"(,"user":{"firstName":")" +
                            jsonEscape(firstName) + LR"(","lastName":")" + jsonEscape(lastName) +
                            LR"(","avatar":"https://shared.example/a.png","url":")" + jsonEscape(userURL) + LR"("},)";
        if (!role.empty()) json += LR"("recipient":{"role":")" + jsonEscape(role) + LR"("},)";
        // The stored Authorization and body are markers: the private-cloud test expects the user's
        // token and the UI's text in their place, while X-Invite has to arrive unchanged. The
        // reject request has neither a body nor X-Invite.
        json += LR"("acceptRequest":{"method":"PUT","url":")" + jsonEscape(acceptURL) +
                LR"(","body":{"stored":true},"headers":{"Authorization":"stored","X-Invite":"7"}},)"
                LR"("rejectRequest":{"method":"DELETE","url":")" + jsonEscape(rejectURL) +
                LR"(","headers":{"Authorization":"stored"}}})";
        return json;
    }
};

struct SharedEnvelope {
    std::wstring id = L"s-1";
    std::wstring type = kSharedLibraryType;
    std::wstring subType = L"sharing.invite";
    std::wstring state = L"NEW";
    std::wstring cloudId;  // no element when empty
    // This is a finished text, not a link to a SharedPayload. A test that changes payload fields
    // has to assign text() again, or the envelope keeps the old JSON.
    std::wstring payload = SharedPayload{}.text();
    bool withPayload = true;

    [[nodiscard]] std::wstring text() const {
        // These fields go in unescaped, so a test must give values that are already valid XML
        // text. Only the payload is escaped.
        std::wstring xml = L"<notification><notification-id>" + id + L"</notification-id><type>" + type +
                           L"</type><sub-type>" + subType + L"</sub-type><state>" + state +
                           L"</state><timestamp>1700000000000</timestamp>";
        if (!cloudId.empty()) xml += L"<cloud-id>" + cloudId + L"</cloud-id>";
        if (withPayload) xml += L"<payload>" + EnvelopeText::escapedText(payload) + L"</payload>";
        return xml + L"</notification>";
    }
};

// The object the engine's factory makes for the envelope, parsed; null when none is made or it refuses.
inline std::shared_ptr<SharedCollabNotification> parsedShared(const SharedEnvelope& envelope) {
    registerCollaborationNotifications();
    const std::shared_ptr<const NotificationEnvelope> parsed = NotificationEnvelope::fromText(envelope.text());
    if (!parsed) return nullptr;
    // The subtype must match exactly: "sharing.invite" goes to the updates factory, while
    // "sharing.invite.accept.other" goes to the timeline one.
    NotificationFactory& factory =
        envelope.subType == L"sharing.invite" ? updatesNotificationFactory() : timelineNotificationFactory();
    // The cast gives null both when the factory made nothing and when it made an object of another
    // class, so one check covers both.
    auto object = std::dynamic_pointer_cast<SharedCollabNotification>(factory.create(envelope.type, envelope.subType));
    if (!object || !object->parseNotification(*parsed)) return nullptr;
    return object;
}

// The body is escaped so that its markup travels as text inside xmlbody and does not become child
// elements. The tests send index "1" to accept and "0" to reject.
inline std::wstring viaHttpMessage(const std::wstring& id, const std::wstring& itemIndex, const std::wstring& body) {
    return L"<data><id>" + id + L"</id><itemIndex>" + itemIndex + L"</itemIndex><xmlbody>" +
           EnvelopeText::escapedText(body) + L"</xmlbody></data>";
}

// What reached a test server: method, target, body and headers.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::string body;
    httplib::Headers headers;

    // "(none)" keeps a missing header apart from one sent with an empty value.
    [[nodiscard]] std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? "(none)" : found->second;
    }
};

// Records every request; paths under "/missing" answer 404, the rest 200.
class RecordingRoutes {
  public:
    // The handlers hold a pointer to this object, so it must outlive any request the server may
    // still pass to them.
    explicit RecordingRoutes(TestHttpServer& server) {
        const auto record = [this](const httplib::Request& request, httplib::Response& response) {
            {
                // Handlers run on the server's threads while the test reads from its own. The lock
                // covers just the append, not the writing of the response.
                std::lock_guard guard(lock_);
                // The target keeps the query string, which the tests compare; the 404 rule below
                // looks at the path alone.
                received_.push_back({request.method, request.target, request.body, request.headers});
            }
            response.status = request.path.starts_with("/missing") ? 404 : 200;
            response.set_content("done", "text/plain");
        };
        // A request with a method outside these routes, such as PATCH, is not recorded.
        server.routes().Get(".*", record);
        server.routes().Put(".*", record);
        server.routes().Post(".*", record);
        server.routes().Delete(".*", record);
    }
    [[nodiscard]] std::vector<ReceivedRequest> received() const {
        std::lock_guard guard(lock_);
        return received_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<ReceivedRequest> received_;  // guarded by lock_
};

// The panel processor of the test program on an emulator host, its worker stopped, the features on, the
// flags and the lists restored after each test.
class SharedPanelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        registerCollaborationNotifications();
        orra::setHostLog(host.callbacks().log);
        ASSERT_EQ(processor().initialize(kStartupXml, &host.callbacks()), 1);
        processor().uiQuit = false;
        (void)context().stopWorkerThread(true);
        setFeatures(true, true, true);
        // The key is what an envelope's cloudId has to equal for the notification to belong to
        // this cloud.
        context().cloudList.set({{L"corp-1", CloudRecord{L"https://assets.corp.example/", L"https://files.corp.example/",
                                                          L"Corp & Co", L"corp-client", L"openid"}}});
        context().allowedUrlPatterns.set({L"https://shared.example/"});
        // Taken last, so that sentNamed() leaves out whatever was sent during the set-up.
        mark = host.sentCount();
    }
    void TearDown() override {
        setFeatures(true, true, true);
        context().cloudList.set({});
        context().allowedUrlPatterns.set({});
    }

    static void setFeatures(bool libraries, bool filesPanel, bool privateCloud) {
        context().bazaroDesignLibrary = libraries;
        context().filesPanelEnabled = filesPanel;
        context().slePrivate = privateCloud;
    }
    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() { return LobbyAppBLMessageProcessor::getInstance(); }
    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }
    [[nodiscard]] std::vector<emulator::SentMessage> sentNamed(const std::wstring& name) const {
        return sentNamedAfter(host, mark, name);
    }

    emulator::ContainerEmulator host;
    size_t mark = 0;
};

}  // namespace testing_support
