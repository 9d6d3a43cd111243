#pragma once

// Fetches one asset thumbnail into a folder through the download engine's public interface: one engine
// library reference per process, one downloader per file, a single stream with the user's token, the
// container's client id and a fresh request id, polled every 10 ms until the file is complete, the download
// fails, its 60 s run out, or the panel stops. Made, used once and destroyed on one jobs-manager thread.

#include <atomic>
#include <cstdint>
#include <string>

// Statuses of a download that failed.
enum AssetDownloadStatus : int32_t {
    kAssetDownloadRetryable = 0,  // server unreachable, connection error, time-out or back-off
    kAssetDownloadProxyAuthentication = 1,
    kAssetDownloadFailed = 2,
    kAssetDownloadNotSetUp = 3,  // no token, no engine, or an error while it was set up
    kAssetDownloadInitial = 4,
};

// The engine's error class and HTTP code as a status.
[[nodiscard]] int32_t assetDownloadStatus(int32_t errorClass, int32_t httpCode);

// What the asset service is asked with; fetched from the container at each use, never kept or logged.
struct AssetServiceCredentials {
    std::wstring accessToken;
    std::wstring clientId;  // "x-api-key"; the container's empty answer stays empty
};
// False when the container gives no token.
[[nodiscard]] bool fetchAssetServiceCredentials(AssetServiceCredentials& credentials);

class AssetDownloader {
  public:
    AssetDownloader(std::wstring url, std::wstring downloadFolder, std::wstring fileName);

    void setProxyCredentials(std::wstring userName, std::wstring password);
    // True with a complete, non-empty file at folder/name. Otherwise false with `status()` set and no file
    // left behind; `stop`, when given and set, ends the download like the panel's stop does.
    [[nodiscard]] bool downloadAsset(const std::atomic<bool>* stop = nullptr);
    [[nodiscard]] int32_t status() const { return status_; }

  private:
    std::wstring url_;
    std::wstring downloadFolder_;
    std::wstring fileName_;
    std::wstring proxyUserName_;
    std::wstring proxyPassword_;
    int32_t status_ = kAssetDownloadInitial;
};

// Releases the process's engine library reference, when there is one; no download may run. The panel's
// stop, after the jobs manager's threads ended.
void releaseAssetDownloadEngine();
