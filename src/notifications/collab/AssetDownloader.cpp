/*
 * Turns one asset URL into a checked file on disk by driving a handle-based download engine
 * through a fixed sequence: credentials, engine reference, downloader, input, start, poll, error,
 * close. The engine reference is shared process state behind a mutex, while the downloader handle
 * belongs to one call. Success depends both on the engine reporting completion and on a look at
 * the file itself. On other outcomes the target is removed and the engine's error becomes one of a
 * few statuses. Releasing the engine has to wait until no download uses it.
 */
#include "notifications/collab/AssetDownloader.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "download/FileDownloaderLib.h"
#include "engine/ContainerQueries.h"
#include "engine/GlobalContext.h"
#include "engine/PanelServices.h"
#include "platform/FileSystem.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

using download::DownloadErrorInfo;
using download::DownloadInput;
using download::DownloadProgress;
using download::DownloadState;

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
// Types without a q value weigh 1, so the listed ones are preferred equally; anything else is
// still accepted, at weight 0.1.
constexpr wchar_t kAccept[] = L"image/png, image/jpeg, image/jpg, application/pdf, text/html, text/plain, */*;q=0.1";
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// Limits the whole transfer, counted from the start of polling. It is no idle limit: a download
// still moving after 60 s is stopped too.
constexpr auto kDownloadDeadline = std::chrono::seconds(60);

// The engine's error classes this downloader tells apart.
constexpr int32_t kServerUnreachable = -50;
constexpr int32_t kConnectionError = -45;
constexpr int32_t kIntermittentError = -40;
constexpr int32_t kProxyAuthenticationRequired = -8;

std::mutex engineLock;
DownloadLibraryRef engineLibrary = nullptr;  // guarded by engineLock

// Creates the shared reference on first use, under the lock so that two threads cannot both
// initialise it. Callers get a copy and do not release it; `releaseAssetDownloadEngine` does that
// once for all of them.
bool acquireEngine(DownloadLibraryRef& library) {
    std::lock_guard guard(engineLock);
    if (engineLibrary == nullptr && initFileDownloaderLib(&engineLibrary) != 0) return false;
    library = engineLibrary;
    return true;
}

// A regular file with content, not a link.
bool isCompleteFile(const std::wstring& path) {
    const std::string bytes = StringUtils::toUTF8(path);
    // NoFollow has to come first, because `file_size` below follows links and would measure the
    // target.
    if (platform::pathType(bytes, platform::LinkHandling::NoFollow) != platform::PathType::File) return false;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(bytes, error);
    // On failure `file_size` returns the largest uintmax_t, which is above 0, so the error must be
    // tested as well.
    return !error && size > 0;
}

enum class RunEnd { Complete, Failed };

// Polls until the download ends; stops it when the panel stops, `stop` is set or the deadline passes.
RunEnd poll(FileDownloaderHandle handle, const std::atomic<bool>* stop) {
    const GlobalContext& context = GlobalContext::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + kDownloadDeadline;
    // The steady clock keeps the deadline unaffected by changes of the system time. The conditions
    // are tested between sleeps, so a stop takes effect after at most about one interval plus the
    // progress query.
    while (context.isRunning() && !(stop && stop->load()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
        DownloadProgress progress;
        (void)getFileDownloadProgress(handle, progress);
        switch (static_cast<DownloadState>(progress.state)) {
            case DownloadState::Completed:
                return RunEnd::Complete;
            // Paused ends the run as well, since nothing here resumes a download.
            case DownloadState::Paused:
            case DownloadState::Failed:
            case DownloadState::Fatal:
            case DownloadState::Idle:  // stopped: no file was completed
                return RunEnd::Failed;
            default:
                break;
        }
    }
    (void)stopFileDownload(handle);
    return RunEnd::Failed;
}

}  // namespace

// For the three connection classes the HTTP code decides: -45 with 404 gives kAssetDownloadFailed,
// as asking again would not help, while -45 with 503 gives kAssetDownloadRetryable. Class -8 gives
// the proxy status whatever the code.
int32_t assetDownloadStatus(int32_t errorClass, int32_t httpCode) {
    switch (errorClass) {
        case kServerUnreachable:
        case kConnectionError:
        case kIntermittentError:
            return httpCode == 400 || httpCode == 403 || httpCode == 404 ? kAssetDownloadFailed
                                                                         : kAssetDownloadRetryable;
        case kProxyAuthenticationRequired:
            return kAssetDownloadProxyAuthentication;
        default:
            return kAssetDownloadFailed;
    }
}

bool fetchAssetServiceCredentials(AssetServiceCredentials& credentials) {
    GlobalContext& context = GlobalContext::getInstance();
    PanelServices* services = context.services();
    // The token is asked for last, so the container is not called when the panel services are
    // missing.
    if (services == nullptr || !context.containerClient ||
        !fetchAccessToken(*context.containerClient, credentials.accessToken))
        return false;
    credentials.clientId =
        services->sendToApplet(L"K5Container_BL", L"1.0", L"getQIDClientID", L"<noxml/>", Delivery::Synchronous);
    return true;
}

AssetDownloader::AssetDownloader(std::wstring url, std::wstring downloadFolder, std::wstring fileName)
    : url_(std::move(url)), downloadFolder_(std::move(downloadFolder)), fileName_(std::move(fileName)) {}

void AssetDownloader::setProxyCredentials(std::wstring userName, std::wstring password) {
    proxyUserName_ = std::move(userName);
    proxyPassword_ = std::move(password);
}

bool AssetDownloader::downloadAsset(const std::atomic<bool>* stop) {
    // Success leaves this value in place, so `status()` tells something only after a false return.
    status_ = kAssetDownloadInitial;
    AssetServiceCredentials credentials;
    if (!fetchAssetServiceCredentials(credentials)) {
        status_ = kAssetDownloadNotSetUp;
        return false;
    }
    std::wstring requestId;
    (void)utilCreateGUIDString(requestId);

    DownloadLibraryRef library = nullptr;
    FileDownloaderHandle handle = nullptr;
    if (!acquireEngine(library) || createFileDownloader(&library, &handle) != 0) {
        // A failed creation may still have set the handle, which then has to be closed here.
        if (handle != nullptr) (void)closeFileDownloader(&handle);
        status_ = kAssetDownloadNotSetUp;
        return false;
    }
    DownloadInput input;
    input.serverFullPath = url_;
    input.targetFolder = downloadFolder_;
    input.targetFileName = fileName_;
    input.preference.extraHeaders = {{L"X-Request-Id", requestId},
                                     {L"x-api-key", credentials.clientId},
                                     {L"Authorization", L"Bearer " + credentials.accessToken},
                                     {L"Accept", kAccept}};
    input.preference.replaceExtraHeaders = true;
    input.preference.singleStreamWithoutSizeQuery = true;
    input.preference.proxyUserName = proxyUserName_;
    input.preference.proxyPassword = proxyPassword_;
    input.writeResumeRecords = false;
    input.sameOriginRedirectsOnly = true;  // the token goes to the asset service only

    RunEnd end = RunEnd::Failed;
    // The order matters and the first failure skips the rest. `end` then stays Failed, and the
    // clean-up below runs for a download that never started too.
    if (initFileDownloader(handle, input) == 0 && setFileDownloaderPreference(handle, input.preference) == 0 &&
        startFileDownload(handle) == 0) {
        end = poll(handle, stop);
    }
    // Read while the handle is still open; after the close there is nothing left to ask.
    DownloadErrorInfo error;
    (void)getFileDownloadErrorInfo(handle, error);
    (void)uninitFileDownloader(handle);
    (void)closeFileDownloader(&handle);

    const std::wstring path = downloadFolder_ + L"/" + fileName_;
    // Completion with an empty file or a link at the path counts as failure and falls through to
    // the removal.
    if (end == RunEnd::Complete && isCompleteFile(path)) return true;
    (void)platform::removeFile(StringUtils::toUTF8(path));
    status_ = assetDownloadStatus(error.code, error.systemCode);
    return false;
}

// The lock covers only the reference itself. Copies handed out by `acquireEngine` are used outside
// it, which is why downloads must have ended before this call.
void releaseAssetDownloadEngine() {
    std::lock_guard guard(engineLock);
    if (engineLibrary != nullptr) (void)uninitFileDownloaderLib(&engineLibrary);
}
