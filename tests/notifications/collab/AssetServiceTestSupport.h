#pragma once

// The asset-comment suites' helpers: an HTTPS asset service of the test's own (the HEAD "/resolve" that
// maps an asset to its storage path, and the rendition downloads), recording every request; asset-comment
// payloads; and a fixture that loads the built library into the emulator, signs in with a token and points
// the panel at that service.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "processor/NotificationService.h"
#include "support/LoadedPanel.h"
#include "support/TestCertificates.h"
#include "support/TestHttpServer.h"
#include "utils/StringUtils.h"

#include "notifications/collab/CollabTestSupport.h"

namespace testing_support {

inline constexpr wchar_t kAssetToken[] = L"asset-token-42";
inline constexpr wchar_t kClientId[] = L"desktop-client-9";
inline constexpr char kRendition[] = "/:rendition;size=104";

struct AssetRequest {
    std::string method;
    std::string path;  // with its query
    std::multimap<std::string, std::string> headers;  // names lower case
    std::string body;

    [[nodiscard]] std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
    [[nodiscard]] bool has(const std::string& name) const { return headers.count(name) > 0; }
};

// What the service answers for one resolve id: a status and the "Content-Location" to give (none: no header).
struct ResolveAnswer {
    int status = 200;
    std::optional<std::string> contentLocation;
};

class FakeAssetService {
  public:
    explicit FakeAssetService(const TestCertificates& certificates) : server_(certificates) {
        server_.routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        });
    }

    [[nodiscard]] bool start() { return server_.start(); }
    [[nodiscard]] int port() const { return server_.port(); }
    [[nodiscard]] std::wstring address() const { return L"https://127.0.0.1:" + std::to_wstring(server_.port()); }
    TestHttpServer& server() { return server_; }

    // The answer to "/resolve?id=<id>"; an id without one gets 404.
    void resolveTo(const std::string& resolveId, ResolveAnswer answer) {
        std::lock_guard guard(lock_);
        resolves_[resolveId] = std::move(answer);
    }
    // "/resolve?id=<id>" answered with "<storagePath>" whose rendition holds `bytes`.
    void serve(const std::string& resolveId, const std::string& storagePath, const std::string& bytes) {
        std::lock_guard guard(lock_);
        resolves_[resolveId] = {200, storagePath};
        renditions_[storagePath + kRendition] = {200, bytes};
    }
    // The rendition's status instead of its bytes.
    void failRendition(const std::string& storagePath, int status) {
        std::lock_guard guard(lock_);
        renditions_[storagePath + kRendition] = {status, {}};
    }
    // Requests whose path begins with `prefix` hold until release().
    void holdRequests(const std::string& prefix) {
        std::lock_guard guard(lock_);
        holdPrefix_ = prefix;
    }

    [[nodiscard]] std::vector<AssetRequest> requests() const {
        std::lock_guard guard(lock_);
        return requests_;
    }
    [[nodiscard]] std::vector<AssetRequest> requests(const std::string& method) const {
        std::vector<AssetRequest> matching;
        for (const AssetRequest& request : requests())
            if (request.method == method) matching.push_back(request);
        return matching;
    }

  private:
    struct Rendition {
        int status = 200;
        std::string bytes;
    };

    void answer(const httplib::Request& request, httplib::Response& response) {
        AssetRequest recorded{request.method, request.target, {}, request.body};
        for (const auto& [name, value] : request.headers) {
            std::string lower = name;
            for (char& character : lower) character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
            recorded.headers.emplace(lower, value);
        }
        std::string holdPrefix;
        {
            std::lock_guard guard(lock_);
            requests_.push_back(recorded);
            holdPrefix = holdPrefix_;
        }
        if (!holdPrefix.empty() && request.target.starts_with(holdPrefix)) (void)server_.holdUntilReleased();
        std::lock_guard guard(lock_);
        constexpr std::string_view kResolve = "/resolve?id=";
        if (request.target.starts_with(kResolve)) {
            const auto found = resolves_.find(request.target.substr(kResolve.size()));
            response.status = found == resolves_.end() ? 404 : found->second.status;
            if (found != resolves_.end() && found->second.contentLocation)
                response.set_header("Content-Location", *found->second.contentLocation);
            return;
        }
        const auto found = renditions_.find(request.target);
        response.status = found == renditions_.end() ? 404 : found->second.status;
        if (found != renditions_.end() && response.status == 200)
            response.set_content(found->second.bytes, "image/png");
    }

    TestHttpServer server_;
    mutable std::mutex lock_;
    std::map<std::string, ResolveAnswer> resolves_;    // guarded by lock_
    std::map<std::string, Rendition> renditions_;      // guarded by lock_
    std::vector<AssetRequest> requests_;               // guarded by lock_
    std::string holdPrefix_;                           // guarded by lock_
};

// An asset-comment payload on the asset "location" of an asset page.
struct AssetCommentPayload {
    std::wstring assetName = L"Cover.png";
    std::wstring assetURL = L"https://team.example/asset?location=/a/us1/b/ABC";
    std::wstring comment = L"Nice!";
    std::wstring region;  // no member when empty
    std::wstring profileURL = L"https://team.example/u/ann";

    [[nodiscard]] std::wstring text() const {
        std::wstring json = L"{\"asset\":{\"name\":\"" + jsonEscape(assetName) + L"\",\"url\":\"" + jsonEscape(assetURL) + L"\"";
        if (!region.empty()) json += L",\"region\":\"" + jsonEscape(region) + L"\"";
        return json + L"},\"user\":{\"firstName\":\"Ann\",\"lastName\":\"Lee\",\"avatar\":\"https://team.example/a.png\","
                      L"\"url\":\"" + jsonEscape(profileURL) + L"\"},\"comment\":\"" + jsonEscape(comment) + L"\"}";
    }
};

// The built library in the emulator, signed in with a token, its asset service the fake one.
class AssetCommentPanel : public LoadedPanel {
  protected:
    void SetUp() override {
        clearProxyEnvironment();
        ASSERT_TRUE(certificates.valid());
        setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
        ASSERT_TRUE(assets.start());
        ASSERT_NE(assets.port(), 443);
        LoadedPanel::SetUp();
        start();
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      std::wstring(L"<profileData><AccessToken>") + kAssetToken + L"</AccessToken></profileData>");
        host.setReply(L"K5Container_BL", L"getQIDClientID", kClientId);
        host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", L"0");
        host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"true");
        service.signIn();
        deliverFrom(L"K5Container_BL", L"UserContextData",
                    L"<feature-response><feature-entry id=\"com.quillon.orra.qsl.v1.collaboration.whitelisted.urls\" "
                    L"state=\"ENABLED\"><data>https://team.example/</data></feature-entry>"
                    L"<feature-entry id=\"com.quillon.orra.qsl.v1.r7k.assets.server\" state=\"ENABLED\"><data>" +
                        assets.address() + L"</data></feature-entry></feature-response>");
    }
    void TearDown() override {
        assets.server().release();
        if (!finalized) (void)host.finalize(L"");
        LoadedPanel::TearDown();
    }

    void deliverFrom(const std::wstring& source, const std::wstring& name, const std::wstring& payload) {
        emulator::Delivery delivery = message(name, payload);
        delivery.sourceID = source;
        EXPECT_EQ(host.deliver(delivery).text, L"Success") << StringUtils::toUTF8(name);
    }
    [[nodiscard]] std::optional<emulator::SentMessage> waitFor(const std::wstring& name, size_t skip,
                                                               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return host.waitForSent(
            [&](const emulator::SentMessage& sent) { return sent.targetID == L"LobbyPanel_UI" && sent.name == name; },
            limit, skip);
    }
    // Waits until `count` log lines from the `skip`th on begin with `text`.
    [[nodiscard]] bool waitForLog(const std::wstring& text, size_t skip, size_t count = 1) {
        for (int attempt = 0; attempt < 800; ++attempt) {
            const std::vector<emulator::LogLine> lines = host.logLines();
            size_t found = 0;
            for (size_t at = skip; at < lines.size(); ++at) found += lines[at].text.starts_with(text) ? 1 : 0;
            if (found >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    // The messages of that name to the UI from the `skip`th on, now.
    [[nodiscard]] std::vector<emulator::SentMessage> sentToUI(const std::wstring& name, size_t skip = 0) const {
        std::vector<emulator::SentMessage> found;
        const std::vector<emulator::SentMessage> sent = host.sentMessages();
        for (size_t index = skip; index < sent.size(); ++index)
            if (sent[index].targetID == L"LobbyPanel_UI" && sent[index].name == name) found.push_back(sent[index]);
        return found;
    }

    [[nodiscard]] static std::wstring envelope(const std::wstring& id, const AssetCommentPayload& payload,
                                               const wchar_t* type = kYonderType) {
        EnvelopeText text;
        text.id = id;
        text.subType = L"notification.asset.comment";
        text.timestamp = std::to_wstring(NotificationService::nowMs() - 60000);
        text.payload = payload.text();
        std::wstring xml = text.text();
        if (type != std::wstring_view(kYonderType)) xml.replace(xml.find(kYonderType), std::wcslen(kYonderType), type);
        return xml;
    }
    // Files the comments as live timeline data; the panel's reply.
    void deliverComments(const std::vector<std::wstring>& envelopes) {
        std::wstring all;
        for (const std::wstring& one : envelopes) all += one;
        deliverFrom(L"QNSClient_CoreExt", L"qslc.lobby.BL.Notifications.Timeline.Data",
                    L"<notifications>" + all + L"</notifications>");
    }
    // Files one comment and waits until the panel lists it; its fragment.
    [[nodiscard]] std::wstring show(const std::wstring& id, const AssetCommentPayload& payload,
                                    const wchar_t* type = kYonderType) {
        const size_t before = host.sentCount();
        deliverComments({envelope(id, payload, type)});
        const auto shown = waitFor(L"FreshTimelineNotification", before);
        EXPECT_TRUE(shown) << "not shown: " << StringUtils::toUTF8(id);
        return shown ? shown->payload : std::wstring();
    }

    // The ids and the path of an "UpdateAssetThumbnail".
    struct ThumbnailUpdate {
        std::vector<std::wstring> ids;
        std::wstring path;
    };
    [[nodiscard]] static ThumbnailUpdate thumbnailUpdate(const std::wstring& payload) {
        ThumbnailUpdate update;
        update.ids = textsOf(payload, L"/htmlData/Notifications/Notification/ids/id");
        update.path = textOf(payload, L"/htmlData/Notifications/Notification/assetPath");
        return update;
    }

    bool finalized = false;  // the test finalized the library itself
    TestCertificates certificates;
    FakeAssetService assets{certificates};
    NotificationService service{host};
};

}  // namespace testing_support
