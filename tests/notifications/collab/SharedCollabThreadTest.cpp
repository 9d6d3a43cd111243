// The shared families under threads: the user's features and clouds change on the host's thread while the
// worker parses and renders library and folder notifications, and a private-cloud call is under way while
// the worker renders the same invitation. The flags are atomics, the cloud list is read as a copy under its
// lock, and the call holds no lock.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/NotificationsManager.h"
#include "support/TestCertificates.h"
#include "utils/StringUtils.h"

#include "notifications/collab/SharedCollabTestSupport.h"

namespace {

using namespace testing_support;

std::wstring userContext(bool on) {
    const wchar_t* state = on ? L"true" : L"false";
    return std::wstring(L"<feature-response>") +
           L"<feature-entry id=\"com.quillon.orra.qsl.v1.bazaro.designLibrary\" state=\"" + state + L"\"/>" +
           L"<feature-entry id=\"com.quillon.orra.qsl.v1.filesPanelEnabled\" state=\"" + state + L"\"/>" +
           L"<feature-entry id=\"com.quillon.orra.qsl.v1.slePrivate\" state=\"" + (on ? L"ENABLED" : L"DISABLED") +
           L"\"/></feature-response>";
}

std::wstring cloudList(int round) {
    return L"<clouds><cloud><id>corp-1</id><name>Corp " + std::to_wstring(round) +
           L"</name><assetStorageUri>https://assets.corp.example/</assetStorageUri><fileViewUri>"
           L"https://files.corp.example/</fileViewUri><jumpTargetClientId>c</jumpTargetClientId>"
           L"<jumpTargetScope>s</jumpTargetScope></cloud></clouds>";
}

std::wstring reply(const HandlerResult& result) {
    return result.rawText != nullptr ? result.rawText : result.text;
}

class SharedCollabThreadTest : public SharedPanelFixture {};

TEST_F(SharedCollabThreadTest, FeaturesAndCloudsChangeWhileTheWorkerParsesAPage) {
    NotificationsManager manager;
    std::vector<SharedEnvelope> page;
    int number = 0;
    for (const wchar_t* type : {kSharedLibraryType, kPrivateSharedLibraryType, kSharedFolderType, kPrivateSharedFolderType}) {
        for (const wchar_t* subType : {L"sharing.invite", L"sharing.invite.accept.other",
                                       L"sharing.collaboration.updaterole", L"sharing.invite.accept.self"}) {
            SharedEnvelope envelope;
            envelope.id = L"p-" + std::to_wstring(++number);
            envelope.type = type;
            envelope.subType = subType;
            envelope.cloudId = L"corp-1";
            page.push_back(envelope);
        }
    }

    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread worker([&] {
        while (!stop.load()) {
            for (const SharedEnvelope& envelope : page) {
                (void)manager.fileNotification(NotificationEnvelope::fromText(envelope.text()), 0);
                std::wstring xml;
                int32_t kind = -1;
                (void)manager.getNotificationXML(envelope.id, xml, kind);
            }
            ++passes;
        }
    });
    // Which phase each filing meets is up to the scheduler (the two threads can fall into step), so the
    // changes go on until the worker has walked the page a few times, and what is checked is the state
    // they leave: with everything on again, the whole page is filed.
    for (int round = 0; round < 300 || passes.load() < 3; ++round) {
        EXPECT_EQ(reply(processor().UserContextData(userContext(round % 2 == 0))), L"Success");
        EXPECT_EQ(reply(processor().UpdateCloudList(cloudList(round))), L"Success");
    }
    stop = true;
    worker.join();

    EXPECT_EQ(reply(processor().UserContextData(userContext(true))), L"Success");
    for (SharedEnvelope envelope : page) {
        envelope.id = L"after-" + envelope.id;
        EXPECT_TRUE(manager.fileNotification(NotificationEnvelope::fromText(envelope.text()), 0)) << StringUtils::toUTF8(envelope.id);
    }
}

TEST_F(SharedCollabThreadTest, APrivateCallIsUnderWayWhileTheWorkerRendersTheSameInvitation) {
    clearProxyEnvironment();
    TestCertificates certificates;
    ASSERT_TRUE(certificates.valid());
    setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
    TestHttpServer secure(certificates);
    std::atomic<int> requests{0};
    secure.routes().Put(".*", [&](const httplib::Request&, httplib::Response& response) {
        if (requests++ == 0) (void)secure.holdUntilReleased();
        response.set_content("done", "text/plain");
    });
    ASSERT_TRUE(secure.start());
    context().allowedUrlPatterns.set({StringUtils::fromUTF8(secure.url("/"))});

    NotificationsManager& manager = context().notificationsManager;
    SharedPayload payload;
    payload.acceptURL = StringUtils::fromUTF8(secure.url("/accept"));
    SharedEnvelope invitation;
    invitation.id = L"inv-t";
    invitation.type = kPrivateSharedFolderType;
    invitation.cloudId = L"corp-1";
    invitation.payload = payload.text();
    ASSERT_TRUE(manager.fileNotification(NotificationEnvelope::fromText(invitation.text()), 2));

    std::atomic<bool> stop{false};
    std::atomic<int> rendered{0};
    std::thread worker([&] {
        SharedEnvelope redelivery = invitation;
        int round = 0;
        while (!stop.load()) {
            SharedPayload renamed = payload;
            renamed.firstName = L"Ann" + std::to_wstring(round++);
            redelivery.payload = renamed.text();
            (void)manager.fileNotification(NotificationEnvelope::fromText(redelivery.text()), 2);
            std::wstring xml;
            int32_t kind = -1;
            if (manager.getNotificationXML(invitation.id, xml, kind)) ++rendered;
            (void)manager.buildPendingRequestsHeader();
        }
    });
    std::thread releaser([&] {
        ASSERT_TRUE(secure.waitForHold());
        const int seen = rendered.load();
        while (rendered.load() < seen + 20) std::this_thread::yield();  // rendered while the call waits
        secure.release();
    });
    for (int answer = 0; answer < 5; ++answer) {
        EXPECT_TRUE(manager.takeAcceptRejectActionViaHttp(viaHttpMessage(invitation.id, L"1", L"<a/>")));
    }
    releaser.join();
    stop = true;
    worker.join();

    EXPECT_EQ(requests.load(), 5);
    const auto reports = sentNamed(L"processSuccessFailureResponseViaHttp");
    ASSERT_EQ(reports.size(), 5u);
    for (const auto& report : reports) EXPECT_EQ(textOf(report.payload, L"/htmlData/response"), L"0");
}

}  // namespace
