#pragma once

// The download of one asset's thumbnail, queued on the jobs manager by the first notification that needs
// it: the asset is resolved with the asset service (HEAD "/resolve?id="), its rendition fetched into the
// context's thumbnail folder, the file recorded in the family's map, every notification still showing the
// asset given the path under the notifications manager's lock, and the panel told "UpdateAssetThumbnail"
// outside it. The job holds what it needs by value and never a notification, so a notification may go at
// any time; a job that fails or never runs marks its entry failed, and the next notification for the
// asset starts a new one.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/NotificationBase.h"
#include "notifications/collab/AssetThumbnailMap.h"

class HTTPConnector;

struct AssetThumbnailRequest {
    std::wstring assetId;
    std::wstring location;
    std::wstring region;        // from the payload; empty when it names none
    std::wstring assetAddress;  // the asset's web address, for the log
};

class AssetThumbnailJob final : public JobBase {
  public:
    AssetThumbnailJob(AssetThumbnailMap& map, AssetThumbnailRequest request, uint64_t download);
    ~AssetThumbnailJob() override;

    // On a jobs-manager thread, once. True when the thumbnail was recorded.
    bool run() override;
    // Ends the job's resolve or download at once. Any thread.
    void cancel();

  private:
    [[nodiscard]] bool fetch(std::wstring& path);
    [[nodiscard]] bool resolve(std::wstring& contentLocation);
    void tellViewers(const std::wstring& path, const std::vector<AssetThumbnailMap::Viewer>& viewers);

    AssetThumbnailMap& map_;
    const AssetThumbnailRequest request_;
    const uint64_t download_;
    bool recorded_ = false;  // the job thread's own

    std::atomic<bool> cancelled_{false};
    std::mutex connectorLock_;
    HTTPConnector* connector_ = nullptr;  // guarded by connectorLock_; set while the resolve runs
};

// The panel's stop: `cancelAssetThumbnailJobs` ends the jobs under way before the jobs manager's threads
// are joined; `releaseAssetThumbnails` then empties both maps and releases the download engine.
void cancelAssetThumbnailJobs();
void releaseAssetThumbnails();
