/*
 * Carries one thumbnail from asset id to screen: a HEAD request yields a Content-Location, that
 * becomes a rendition URL, the downloader stores it under a fresh name, the map records it and the
 * viewers are told. The map's download number ties the job to its entry, so a job whose entry was
 * cleared or restarted changes nothing there. Running jobs are kept in a global set through which
 * the panel's stop reaches them from another thread. A cancel acts on the HTTP connector during
 * the resolve and on a polled flag during the download.
 */
#include "notifications/collab/AssetThumbnailJob.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "engine/GlobalContext.h"
#include "engine/NotificationsManager.h"
#include "engine/PanelServices.h"
#include "platform/FileSystem.h"
#include "notifications/collab/AssetAddress.h"
#include "notifications/collab/AssetDownloader.h"
#include "platform/UserFolders.h"
#include "utils/HTTPConnector.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
constexpr int32_t kResolveTimeoutSeconds = 60;

// The jobs under way, for the panel's stop.
std::mutex runningLock;
std::set<AssetThumbnailJob*> runningJobs;  // guarded by runningLock

// Keeps the job in the set exactly as long as `run` is active. The destructor waits for
// runningLock, so a job cannot leave `run` and be destroyed while the stop is calling `cancel` on
// it. Copying is deleted because a copy's destructor would take the job out too early.
struct RunningJob {
    explicit RunningJob(AssetThumbnailJob* job) : job_(job) {
        std::lock_guard guard(runningLock);
        runningJobs.insert(job_);
    }
    ~RunningJob() {
        std::lock_guard guard(runningLock);
        runningJobs.erase(job_);
    }
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;

  private:
    AssetThumbnailJob* job_;
};

bool stopped(const std::atomic<bool>& cancelled) {
    return cancelled.load() || !GlobalContext::getInstance().isRunning();
}

// Calls `apply` only when the container supplies credentials; otherwise the request goes ahead
// with none set.
void applyProxyCredentials(const std::function<void(const ProxyCredentials&)>& apply) {
    GlobalContext& context = GlobalContext::getInstance();
    ProxyCredentials credentials;
    if (context.containerClient && context.containerClient->getProxyCredentials(credentials)) apply(credentials);
}

// "UpdateAssetThumbnail" naming the notifications and the file.
std::wstring thumbnailMessage(const std::vector<std::wstring>& ids, const std::wstring& path) {
    // Each parent must be added before its children, as the call fills in the node they attach to.
    // Ids "a" and "b" give one Notification whose ids element has two id children, followed by a
    // single assetPath. A parser that cannot start or print gives an empty string.
    XMLParser parser;
    XMLElement root;
    if (!parser.initWithXMLString(L"<htmlContent/>") || !parser.getRootNode(root)) return {};
    XMLElement data, notifications, notification, idList;
    (void)parser.addChildToNode(L"messageName", L"UpdateAssetThumbnail", root);
    (void)parser.addChildToNode(L"htmlData", L"", root, data);
    (void)parser.addChildToNode(L"Notifications", L"", data, notifications);
    (void)parser.addChildToNode(L"Notification", L"", notifications, notification);
    (void)parser.addChildToNode(L"ids", L"", notification, idList);
    for (const std::wstring& id : ids) (void)parser.addChildToNode(L"id", id, idList);
    (void)parser.addChildToNode(L"assetPath", path, notification);
    std::wstring xml;
    return parser.getXMLString(xml) ? xml : std::wstring();
}

}  // namespace

// The map is held by reference and used again in the destructor, so it must outlive the job.
// `download` is the number `registerNotification` gave out for this fetch.
AssetThumbnailJob::AssetThumbnailJob(AssetThumbnailMap& map, AssetThumbnailRequest request, uint64_t download)
    : map_(map), request_(std::move(request)), download_(download) {}

// Covers a job that failed, was cancelled or was dropped from the queue unrun. Without it the
// entry would stay Downloading and later registrations would wait for a file that never comes.
AssetThumbnailJob::~AssetThumbnailJob() {
    if (!recorded_) map_.markFailed(request_.assetId, download_);
}

void AssetThumbnailJob::cancel() {
    // The flag is set before the lock is taken. If `resolve` has not published its connector yet,
    // it finds the flag afterwards; if it has, the connector is cancelled directly.
    cancelled_ = true;
    std::lock_guard guard(connectorLock_);
    if (connector_ != nullptr) connector_->cancel();
}

bool AssetThumbnailJob::run() {
    if (recorded_ || !GlobalContext::getInstance().isRunning()) return false;
    const RunningJob running(this);
    std::wstring path;
    if (!fetch(path)) return false;
    std::vector<AssetThumbnailMap::Viewer> viewers;
    // A refusal means the entry was cleared or belongs to a newer download. No entry names this
    // file then, so it is deleted.
    if (!map_.markDownloaded(request_.assetId, download_, path, viewers)) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"Failed to send Update Icon notification for asset : %s",
                       request_.assetId);
        (void)platform::removeFile(StringUtils::toUTF8(path));
        return false;
    }
    recorded_ = true;
    tellViewers(path, viewers);
    return true;
}

bool AssetThumbnailJob::fetch(std::wstring& path) {
    GlobalContext& context = GlobalContext::getInstance();
    std::wstring contentLocation;
    if (!resolve(contentLocation)) {
        // A stop also makes `resolve` fail, but is not worth a warning.
        if (!stopped(cancelled_))
            orra::logPanel(orra::LogLevel::Warn, kComponent, L"Failed to map Asset URL to URI : %s", request_.assetAddress);
        return false;
    }
    const std::optional<AssetService> service = parseAssetService(context.assetServiceUrl.get());
    const std::optional<std::wstring> url = service ? renditionURL(*service, contentLocation) : std::nullopt;
    if (!url) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"The asset service's answer is no path : %s", contentLocation);
        return false;
    }
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"Downloading thumbnail : serverURL : %s", *url);
    // Checked before the folder is touched and the downloader is set up, so a cancelled job ends
    // without disk work.
    if (stopped(cancelled_)) return false;

    // Only the context's own private folder takes thumbnails: a link or a foreign folder there is refused.
    const std::wstring folder = context.downloadFolderPath.get();
    std::wstring name;
    // The tests run from left to right: an empty path never reaches the folder check. The GUID
    // gives each download its own file name, so a repeated fetch of the same asset does not write
    // over an earlier file.
    if (folder.empty() || !platform::ensurePrivateFolder(StringUtils::toUTF8(folder)) || !utilCreateGUIDString(name)) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"Failed to download asset to path : %s, Error : %d", folder,
                       static_cast<int32_t>(kAssetDownloadNotSetUp));
        return false;
    }
    AssetDownloader downloader(*url, folder, name);
    applyProxyCredentials([&](const ProxyCredentials& proxy) {
        // Both parts must be present; a user without a password leaves the downloader's proxy
        // fields empty.
        if (!proxy.user.empty() && !proxy.password.empty()) downloader.setProxyCredentials(proxy.user, proxy.password);
    });
    // Must be joined exactly as `AssetDownloader` joins it, since the downloader does not report
    // where it wrote.
    path = folder + L"/" + name;
    // The resolve's connector is gone by now, so this flag is how `cancel` reaches the download's
    // polling loop.
    if (!downloader.downloadAsset(&cancelled_)) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"Failed to download asset to path : %s, Error : %d", path,
                       downloader.status());
        return false;
    }
    return true;
}

bool AssetThumbnailJob::resolve(std::wstring& contentLocation) {
    AssetServiceCredentials credentials;
    if (!fetchAssetServiceCredentials(credentials)) return false;
    const std::optional<AssetService> service = parseAssetService(GlobalContext::getInstance().assetServiceUrl.get());
    if (!service) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"The asset service's address is not https");
        return false;
    }
    if (request_.assetId.empty()) return false;
    const std::optional<std::wstring> region = assetRegion(request_.region, request_.location);
    if (!region) {
        orra::logPanel(orra::LogLevel::Warn, kComponent,
                       L"Failed to get region field for the asset comment notification : %s", request_.assetAddress);
        return false;
    }
    HTTPRequestData request;
    request.server = L"https://" + service->host;
    request.port = static_cast<uint32_t>(service->port);
    request.objectName = resolvePath(*region, request_.assetId);
    // The wanted answer is a response header, so no body needs to be transferred.
    request.verb = L"HEAD";
    request.timeoutSeconds = kResolveTimeoutSeconds;
    request.headers = {{L"x-api-key", credentials.clientId}, {L"Authorization", L"Bearer " + credentials.accessToken}};
    // The headers carry the token and the client id, which a redirect to another origin would
    // otherwise take along.
    request.sameOriginRedirectsOnly = true;

    HTTPConnector connector;
    applyProxyCredentials([&](const ProxyCredentials& proxy) {
        (void)connector.setProxyCredentials(StringUtils::toUTF8(proxy.user), StringUtils::toUTF8(proxy.password));
    });
    {
        // Published before the stop test below. The other order would leave a gap in which a
        // cancel finds no connector and the request still starts.
        std::lock_guard guard(connectorLock_);
        connector_ = &connector;
    }
    HTTPHeaderMap headers;
    std::wstring body;
    const int32_t result = stopped(cancelled_) ? kHTTPCancelled : connector.SendHTTPRequest(request, &headers, body);
    {
        // The connector is a local object, so the pointer is cleared under the lock before it goes
        // out of scope, and before any return.
        std::lock_guard guard(connectorLock_);
        connector_ = nullptr;
    }
    if (result != kHTTPSuccess) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"Failed to get asset ID mapping. HTTP request failed : %d",
                       result);
        return false;
    }
    const auto found = headers.find(L"Content-Location");
    // An answer without the header counts as unresolved; `fetch` logs it.
    if (found == headers.end()) return false;
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"Got mapped URI : %s", found->second);
    contentLocation = found->second;
    return true;
}

// Viewers that died since registering are skipped: of three with the second gone, the first and
// third get the path and one message names both their ids.
void AssetThumbnailJob::tellViewers(const std::wstring& path, const std::vector<AssetThumbnailMap::Viewer>& viewers) {
    GlobalContext& context = GlobalContext::getInstance();
    std::vector<std::wstring> ids;
    {
        // The lock's scope ends before the message is built and sent; the ids are copied out for
        // that reason.
        NotificationsManager::Access locked = context.notificationsManager.access();
        for (const AssetThumbnailMap::Viewer& viewer : viewers) {
            if (const std::shared_ptr<ThumbnailViewer> held = viewer.notification.lock()) {
                held->showThumbnail(path);
                ids.push_back(viewer.notificationId);
            }
        }
    }
    // No viewer is left to tell, yet the file stays recorded for the next registration.
    if (ids.empty()) return;
    const std::wstring message = thumbnailMessage(ids, path);
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"Sending icon information to UI : %s", message);
    if (PanelServices* services = context.services()) (void)services->sendHTMLContentToUI(message);
}

// runningLock is held for the whole pass, which keeps every pointer in the set valid. Each
// `cancel` takes its connectorLock_ inside it, so code holding connectorLock_ must not take
// runningLock.
void cancelAssetThumbnailJobs() {
    // Once is enough: a job keeps its stop, and its connector keeps a cancel that comes before the request
    // starts. A job that registers after this pass sees the panel no longer running.
    std::lock_guard guard(runningLock);
    for (AssetThumbnailJob* job : runningJobs) job->cancel();
}

// A job destroyed after the maps are emptied finds no entry, and its failure mark does nothing.
// The engine goes last and needs all downloads ended.
void releaseAssetThumbnails() {
    yonderThumbnailMap().clear();
    folderCollabThumbnailMap().clear();
    releaseAssetDownloadEngine();
}
