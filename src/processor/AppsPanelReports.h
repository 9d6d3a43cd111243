#pragma once

// The Apps panel's progress reports ("productsAppListChanged"), each delivered to the app update it
// concerns. One report may describe several updates: each object of its productsInfo goes on as a report of
// its own to the updates-and-requests entry whose key is the object's context. A report for a context not
// filed yet is held (the last one per context, the newest contexts only) until its entry arrives; the entry
// takes it when it is filed. Routing and filing both decide under the notifications manager's lock, so a
// report is never held after its entry has looked.

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "processor/AppsPanelReportPlaces.h"
#include "utils/XMLParser.h"

// One object's report as its entry reads it, taken from the parsed document so it is not parsed again.
struct AppsPanelReport {
    const std::wstring& text;  // as the entry logs it
    bool updatesProducts = false;        // its actionDetails name UpdateProducts
    std::optional<ChildElementTexts> object;  // the direct children of its first object; read only for updates
};

// The report in `document`, the parse of `text`.
[[nodiscard]] AppsPanelReport readAppsPanelReport(XMLParser& document, const std::wstring& text);

// An entry that takes its reports already parsed; any other entry is handed the report's text.
class AppsPanelReportTaker {
  public:
    [[nodiscard]] virtual bool handleAppsPanelReport(const AppsPanelReport& report) = 0;

  protected:
    ~AppsPanelReportTaker() = default;
};

class AppsPanelReports {
  public:
    static constexpr size_t kHeldContextsLimit = 64;

    // The reports of a parsed "productsAppListChanged" payload, whose places are `places`, in document
    // order; an object without a context is skipped. The number of objects that reached an entry. Host
    // thread.
    size_t route(const AppsPanelReportPlaces& places, const std::wstring& payloadText);
    // The report held for that update context, taken out; none when none is held. Any thread.
    [[nodiscard]] std::optional<std::wstring> takeHeld(const std::wstring& updateContext);
    // Every held report dropped, as they belong to the user who signed out.
    void clear();

  private:
    void hold(const std::wstring& updateContext, std::wstring report);

    std::mutex lock_;
    std::map<std::wstring, std::wstring> held_;  // guarded by lock_; update context to its last report
    std::deque<std::wstring> heldOrder_;         // guarded by lock_; the contexts of held_, oldest first
};
