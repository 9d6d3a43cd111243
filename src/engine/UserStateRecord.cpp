#include "engine/UserStateRecord.h"

#include <utility>
#include <vector>

#include "host/PrefsClient.h"
#include "utils/StringUtils.h"

namespace {

constexpr std::array<const wchar_t*, kUserStateValueCount> kPreferenceKeys = {
    L"GettingStartedDownloadUpdate", L"GettingStartedAddFile", L"GettingStartedAddFont",
    L"GettingStartedLinkPortfoly",   L"NotificationsExist",
};

constexpr wchar_t kResetValue[] = L"0";
constexpr wchar_t kDismissedStep[] = L"2";

}  // namespace

const wchar_t* userStatePreferenceKey(UserStateValue value) {
    return kPreferenceKeys[static_cast<size_t>(value)];
}

UserStateRecord::UserStateRecord() {
    (void)resetGettingStartedState();
}

bool UserStateRecord::resetGettingStartedState() {
    std::lock_guard guard(lock_);
    values_.fill(kResetValue);
    ignoredUpdatesText_.clear();
    ignoredUpdates_.clear();
    return true;
}

std::wstring UserStateRecord::getString() const {
    std::lock_guard guard(lock_);
    return ignoredUpdatesText_;
}

void UserStateRecord::setIgnoredUpdatesFromList(const std::wstring& list) {
    std::lock_guard guard(lock_);
    replaceIgnoredLocked(list);
}

void UserStateRecord::replaceIgnoredLocked(const std::wstring& list) {
    if (list.empty()) {
        ignoredUpdatesText_.clear();
        ignoredUpdates_.clear();
        return;
    }
    std::vector<std::wstring> items;
    if (StringUtils::split(items, list, L",") == 0) {
        return;
    }
    ignoredUpdatesText_ = list;
    ignoredUpdates_ = std::set<std::wstring>(items.begin(), items.end());
}

bool UserStateRecord::isUpdateIgnored(const std::wstring& updateID) const {
    std::lock_guard guard(lock_);
    return ignoredUpdates_.contains(updateID);
}

bool UserStateRecord::appendIgnoredUpdate(const std::wstring& updateID) {
    if (updateID.empty() || updateID.find(L',') != std::wstring::npos)
        return false;
    std::lock_guard guard(lock_);
    if (!ignoredUpdates_.insert(updateID).second)
        return false;
    if (!ignoredUpdatesText_.empty())
        ignoredUpdatesText_ += L',';
    ignoredUpdatesText_ += updateID;
    return true;
}

std::wstring UserStateRecord::value(UserStateValue which) const {
    std::lock_guard guard(lock_);
    return values_[static_cast<size_t>(which)];
}

void UserStateRecord::setValue(UserStateValue which, const std::wstring& text) {
    std::lock_guard guard(lock_);
    values_[static_cast<size_t>(which)] = text;
}

bool UserStateRecord::setStepUnlessDismissed(UserStateValue which, const std::wstring& text) {
    std::lock_guard guard(lock_);
    std::wstring& stored = values_[static_cast<size_t>(which)];
    if (stored == kDismissedStep) {
        return false;
    }
    stored = text;
    return true;
}

std::optional<std::wstring> UserStateRecord::readUserStateValue(PrefsClient& prefs, const std::wstring& key,
                                                                const std::wstring& defaultValue) {
    std::wstring reply;
    // An empty reply is no answer: taking it would wipe a stored step or the ignored list.
    if (!prefs.getPrefValue(key, defaultValue, reply) || reply.empty() || reply == L"Failure") {
        return std::nullopt;
    }
    return reply;
}

void UserStateRecord::loadGettingStartedState(PrefsClient& prefs) {
    std::array<std::optional<std::wstring>, kUserStateValueCount> read;
    for (size_t index = 0; index < kUserStateValueCount; ++index) {
        read[index] = readUserStateValue(prefs, kPreferenceKeys[index], value(static_cast<UserStateValue>(index)));
    }
    const std::optional<std::wstring> ignored = readUserStateValue(prefs, kIgnoredUpdatesKey, getString());

    std::lock_guard guard(lock_);
    for (size_t index = 0; index < kUserStateValueCount; ++index) {
        if (read[index]) {
            values_[index] = std::move(*read[index]);
        }
    }
    if (ignored) {
        replaceIgnoredLocked(*ignored);
    }
}

bool UserStateRecord::saveGettingStartedState(PrefsClient& prefs) {
    std::vector<std::pair<std::wstring, std::wstring>> writes;
    {
        std::lock_guard guard(lock_);
        for (size_t index = 0; index < kUserStateValueCount; ++index) {
            if (values_[index] != kResetValue) {
                writes.emplace_back(kPreferenceKeys[index], values_[index]);
            }
        }
        if (!ignoredUpdatesText_.empty()) {
            writes.emplace_back(kIgnoredUpdatesKey, ignoredUpdatesText_);
        }
    }
    for (const auto& [key, text] : writes) {
        (void)prefs.setPrefValue(key, text);
    }
    return true;
}
