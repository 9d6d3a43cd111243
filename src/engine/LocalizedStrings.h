#pragma once

// The panel's localized texts: filled once while the applet starts, by asking the container's localization
// extension for every entry (one batch, then one request for each entry the batch left out), and read by
// position afterwards. A text the extension leaves empty keeps its English default. Readers take copies;
// the table's own lock makes a read during the fill safe, though filling happens before any other thread
// of the engine exists. Nothing is logged.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LocalizedStringTable.h"

class PanelServices;

class LocalizedStrings {
  public:
    LocalizedStrings();

    // Fills all 230 positions from the extension reached through `services`; true.
    bool load(const std::wstring& dictionaryPath, PanelServices& services);
    // Sends the batch request and caches its answers by entry in place of any earlier ones; true, also when
    // the reply is unusable.
    bool fetchAll(const std::wstring& dictionaryPath, PanelServices& services);
    // One entry's text: the cache first, else a request of its own (not cached); empty when unanswered.
    [[nodiscard]] std::wstring localize(const std::wstring& entry, const std::wstring& dictionaryPath,
                                        PanelServices& services);

    // A copy of the position's text (its default until the table is filled).
    [[nodiscard]] std::wstring get(LocalizedStringId id) const;
    // Counts the changes of the texts: a text made from them still reads the same while this is unchanged.
    // Read it before the texts.
    [[nodiscard]] uint64_t version() const { return version_.load(std::memory_order_acquire); }
    // The position's text with its placeholders filled (formatPlaceholders), without a copy of the text.
    [[nodiscard]] std::wstring format(LocalizedStringId id, const std::vector<std::wstring>& arguments) const;
    [[nodiscard]] std::wstring format(LocalizedStringId id, std::span<const std::wstring_view> arguments) const;

  private:
    // Guards the texts and the cache.
    mutable std::mutex lock_;
    std::vector<std::wstring> texts_;              // guarded by lock_; one per position
    std::map<std::wstring, std::wstring> cache_;  // guarded by lock_; entry as sent -> its text
    std::atomic<uint64_t> version_{0};            // raised after each change of texts_
};

// The "LocalizeData" request for the entries, with the applet's dictionary path.
[[nodiscard]] std::wstring buildLocalizeRequest(const std::wstring& dictionaryPath,
                                                const std::vector<std::wstring>& entries);

// Replaces the first occurrence of `pattern` in `text`; false when it does not occur. An empty pattern
// changes nothing and answers true.
bool replaceFirstOccurrence(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement);

// Fills "{0}", "{1}", ... with the arguments in one pass over the text: the first occurrence of each
// placeholder is replaced, and the arguments' own text is never searched again.
[[nodiscard]] std::wstring formatPlaceholders(const std::wstring& text, const std::vector<std::wstring>& arguments);
[[nodiscard]] std::wstring formatPlaceholders(const std::wstring& text, std::span<const std::wstring_view> arguments);
