/*
 * Decides under one lock who fetches an asset's thumbnail and who merely waits for it. An entry
 * moves from Downloading to Downloaded or Failed, and a registration that finds it failed, or its
 * file gone, moves it back under a new number. Results are accepted only with the entry's current
 * number.
 */
#include "notifications/collab/AssetThumbnailMap.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "utils/StringUtils.h"

namespace {

// A regular file, not a link to one.
bool isThumbnailFile(const std::wstring& path) {
    return !path.empty() &&
           platform::pathType(StringUtils::toUTF8(path), platform::LinkHandling::NoFollow) == platform::PathType::File;
}

}  // namespace

AssetThumbnailMap::Registration AssetThumbnailMap::registerNotification(const std::wstring& assetId,
                                                                        const Viewer& viewer) {
    Registration registration;
    if (assetId.empty() || viewer.notificationId.empty()) return registration;
    std::lock_guard guard(lock_);
    // A new entry starts as Downloading by default, so `inserted` is what tells it from one
    // already being fetched.
    const auto [found, inserted] = entries_.try_emplace(assetId);
    Entry& entry = found->second;
    const bool known = std::any_of(entry.viewers.begin(), entry.viewers.end(),
                                   [&](const Viewer& kept) { return kept.owner == viewer.owner; });
    if (!known) entry.viewers.push_back(viewer);
    if (!inserted && entry.state == State::Downloading) return registration;
    // A recorded file that has vanished from disk falls through to a new download.
    if (!inserted && entry.state == State::Downloaded && isThumbnailFile(entry.filePath)) {
        registration.thumbnailPath = entry.filePath;
        return registration;
    }
    entry.state = State::Downloading;
    entry.filePath.clear();
    // The first viewer gets download 1 and a second one meanwhile just joins; if 1 fails, the next
    // registration gets 2. Numbers start at 1.
    entry.download = ++lastDownload_;
    registration.needsDownload = true;
    registration.download = entry.download;
    return registration;
}

bool AssetThumbnailMap::markDownloaded(const std::wstring& assetId, uint64_t download, const std::wstring& path,
                                       std::vector<Viewer>& viewers) {
    std::lock_guard guard(lock_);
    const auto found = entries_.find(assetId);
    if (found == entries_.end() || found->second.download != download ||
        found->second.state != State::Downloading)
        return false;
    found->second.state = State::Downloaded;
    found->second.filePath = path;
    // Copied, so that the caller can reach the viewers without this lock.
    viewers = found->second.viewers;
    return true;
}

void AssetThumbnailMap::markFailed(const std::wstring& assetId, uint64_t download) {
    std::lock_guard guard(lock_);
    const auto found = entries_.find(assetId);
    if (found != entries_.end() && found->second.download == download && found->second.state == State::Downloading)
        found->second.state = State::Failed;
}

void AssetThumbnailMap::forget(const std::wstring& assetId, const ThumbnailViewer* owner) {
    std::lock_guard guard(lock_);
    const auto found = entries_.find(assetId);
    if (found == entries_.end()) return;
    // The entry stays even with no viewers, which keeps its file reusable and lets a running
    // download finish.
    std::erase_if(found->second.viewers, [owner](const Viewer& viewer) { return viewer.owner == owner; });
}

// lastDownload_ is not reset, so a job from before the clear cannot match an entry made after it.
void AssetThumbnailMap::clear() {
    std::lock_guard guard(lock_);
    entries_.clear();
}

namespace {

// Made when the library loads, so that they outlive the context, whose destruction still empties them.
AssetThumbnailMap yonderMap;
AssetThumbnailMap folderCollabMap;

}  // namespace

AssetThumbnailMap& yonderThumbnailMap() {
    return yonderMap;
}

AssetThumbnailMap& folderCollabThumbnailMap() {
    return folderCollabMap;
}
