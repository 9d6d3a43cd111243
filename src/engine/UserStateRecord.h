#pragma once

// The per-user panel state kept in the panel's preferences: the four quick-start step values ("0" open,
// "1" done, "2" dismissed), whether the user has had notifications, and the ignored app updates. Any thread
// may use the record: its lock (the user state lock) guards the values, and no preference request is sent
// while it is held. A read that fails ("Failure" or an empty reply) keeps the value in memory.

#include <array>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class PrefsClient;

enum class UserStateValue { DownloadUpdateStep, AddFileStep, AddFontStep, LinkPortfolyStep, NotificationsExist };
inline constexpr size_t kUserStateValueCount = 5;

// The preference key of each value: "GettingStartedDownloadUpdate" ... "NotificationsExist".
[[nodiscard]] const wchar_t* userStatePreferenceKey(UserStateValue value);
inline constexpr wchar_t kIgnoredUpdatesKey[] = L"IgnoredUpdates";

class UserStateRecord {
  public:
    UserStateRecord();
    UserStateRecord(const UserStateRecord&) = delete;
    UserStateRecord& operator=(const UserStateRecord&) = delete;

    // The five values become "0", the ignored list and set empty; true.
    bool resetGettingStartedState();
    // A copy of the ignored-updates text.
    [[nodiscard]] std::wstring getString() const;
    // Replaces the ignored-updates text and set with the items of a comma-separated list.
    void setIgnoredUpdatesFromList(const std::wstring& list);
    [[nodiscard]] bool isUpdateIgnored(const std::wstring& updateID) const;
    // Appends one update context to the ignored list ("," between items, none in front) in one step under
    // the lock; false, changing nothing, for an empty context, one holding ",", or one already listed.
    [[nodiscard]] bool appendIgnoredUpdate(const std::wstring& updateID);

    [[nodiscard]] std::wstring value(UserStateValue which) const;
    void setValue(UserStateValue which, const std::wstring& text);
    // Sets a quick-start step unless it holds "2" (dismissed); false when it was dismissed.
    [[nodiscard]] bool setStepUnlessDismissed(UserStateValue which, const std::wstring& text);

    // Reads the six preferences into the record.
    void loadGettingStartedState(PrefsClient& prefs);
    // One preference read; none when it failed.
    [[nodiscard]] static std::optional<std::wstring> readUserStateValue(PrefsClient& prefs, const std::wstring& key,
                                                                        const std::wstring& defaultValue);
    // Writes the values that differ from their reset values; true.
    bool saveGettingStartedState(PrefsClient& prefs);

  private:
    void replaceIgnoredLocked(const std::wstring& list);

    // The user state lock.
    mutable std::mutex lock_;
    std::wstring ignoredUpdatesText_;                       // guarded by lock_
    std::set<std::wstring> ignoredUpdates_;                 // guarded by lock_
    std::array<std::wstring, kUserStateValueCount> values_;  // guarded by lock_
};
