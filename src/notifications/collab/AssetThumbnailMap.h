#pragma once

// The thumbnail cache of one asset-comment family: per asset id, whether its thumbnail is on disk, being
// fetched or failed, and which notifications show that asset. A notification registers while it parses
// and learns whether it must queue the download; the download's job records the file and gets the
// notifications to tell. Entries never hold a notification: they keep weak references, and a destroyed
// notification takes only its own place out. One lock per map, held for in-memory work and the file check
// only, never together with another lock; any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A notification that shows an asset's thumbnail once it is known.
class ThumbnailViewer {
  public:
    virtual ~ThumbnailViewer() = default;
    // Under the notifications manager's lock: the thumbnail is at `path`.
    virtual void showThumbnail(const std::wstring& path) = 0;
};

class AssetThumbnailMap {
  public:
    struct Viewer {
        std::wstring notificationId;
        const ThumbnailViewer* owner = nullptr;  // identity only, never followed
        std::weak_ptr<ThumbnailViewer> notification;
    };
    struct Registration {
        std::wstring thumbnailPath;  // the file on disk, when one is recorded and still there
        bool needsDownload = false;  // the caller queues the download, for `download`
        uint64_t download = 0;
    };

    // Registers the viewer of the asset; nothing for an empty asset or notification id. A viewer already
    // registered (a re-delivery) keeps its place.
    [[nodiscard]] Registration registerNotification(const std::wstring& assetId, const Viewer& viewer);
    // Records the file of that download and hands back the asset's viewers in registration order; false
    // when the entry went or another download replaced that one.
    [[nodiscard]] bool markDownloaded(const std::wstring& assetId, uint64_t download, const std::wstring& path,
                                      std::vector<Viewer>& viewers);
    // The download ended without a file: the next registration starts a new one.
    void markFailed(const std::wstring& assetId, uint64_t download);
    // Takes the viewer out of its asset's entry.
    void forget(const std::wstring& assetId, const ThumbnailViewer* owner);
    void clear();

  private:
    enum class State { Downloading, Downloaded, Failed };
    struct Entry {
        State state = State::Downloading;
        uint64_t download = 0;
        std::wstring filePath;
        std::vector<Viewer> viewers;
    };

    std::mutex lock_;
    std::map<std::wstring, Entry> entries_;  // guarded by lock_
    uint64_t lastDownload_ = 0;              // guarded by lock_
};

// The map of each family.
[[nodiscard]] AssetThumbnailMap& yonderThumbnailMap();
[[nodiscard]] AssetThumbnailMap& folderCollabThumbnailMap();
