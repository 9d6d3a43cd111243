#pragma once

// The base of the two notifications of the updates-and-requests view that an app can be installed or
// updated: a new app version (AppsNotificationNewAppAvailable) and an update of an installed app
// (AppsNotificationUpdatesAvailable). It holds their exchange with the Apps panel (AppsPanel_BL): the
// UserAction messages of the panel's items, the Apps panel's progress reports for the update, and the
// ignored list. What differs between the two is a row of AppUpdateKind; what one adds (release notes, the
// product link) goes through the hooks.
//
// The update context is kept as the service sent it; it is the object's key, its rendered id, the tray's
// context and the UserAction's context, escaped once by the DOM. EXPIRED is final: a later envelope, report
// or state-changing click is refused. A parse, click or report changes the object under the notifications
// manager's lock and sends only once the lock is released. An entry reaches the panel's UI only through a
// report (or an ignore, rendered once so the panel drops it).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/GlobalContext.h"
#include "engine/LocalizedStringTable.h"
#include "notifications/apps/AppsNotificationBase.h"
#include "notifications/apps/ClickActions.h"
#include "notifications/apps/TimelineFragment.h"
#include "processor/AppsPanelReports.h"

// A progress word of the Apps panel and the text the panel shows for it.
struct ProgressWord {
    const wchar_t* word;
    LocalizedStringId text;
};

// What differs between the two app-update notifications.
struct AppUpdateKind {
    const wchar_t* className;                        // in log lines
    GlobalContext::AppsPanelCount count;             // the Apps panel's count an ignored delivery lowers
    const wchar_t* ignoreProperty;                   // the UserAction property of Ignore
    const wchar_t* installMode;                      // the componentMode of an install that has not failed
    const wchar_t* installLog;                       // DEBUG, with the UserAction payload
    const wchar_t* alreadyInProgressLog;             // DEBUG, with the notification id
    const wchar_t* cancelAction;                     // the analytics action of Cancel
    const wchar_t* feedType;                         // the analytics QSLC_newsFeed_type
    LocalizedStringId failedText;                    // the errorText of a failed attempt
    std::span<const wchar_t* const> cancelledModes;  // report modes that offer the app again
    std::span<const ProgressWord> progressWords;
    bool uninstallReportsIgnored;  // "error" and "progress" of an uninstall change nothing
};

// The update's own fields, as the service sent them.
struct AppUpdateFields {
    std::wstring updateContext;
    std::wstring mode = L"install";  // a new app version: "install" or "try"
    int32_t updateKind = 0;          // 1 WhatsNew, 3 AppUpdate
    bool rebootRequired = false;
    std::vector<std::wstring> releaseNotes;
};

// Work collected under the manager's lock, carried out in order once it is released.
using AfterUnlockSteps = std::vector<std::function<void()>>;

// The generated fragment as the text a report's changes are written into without the DOM: all of it up to
// the end of its payload's children, its state left out (a report re-creates the state as the root's last
// child). Empty when the payload is not the root's last child; the DOM then takes every report.
class ReportFragmentText {
  public:
    // From the document of the generated fragment, whose state element it removes.
    void take(XMLParser& generated, const XMLElement& payload);
    // The fragment with these children added to its payload and that state: the bytes the DOM would write.
    // None when a text needs the DOM. `readBack` tells whether parsing and serialising the result again
    // leaves every byte as it is.
    [[nodiscard]] std::optional<std::wstring> write(const FragmentChildren& added, std::wstring_view state,
                                                    bool& readBack) const;

  private:
    std::wstring head_;
    bool headReadBack_ = false;
};

class AppUpdateNotification : public AppsNotificationBase, public AppsPanelReportTaker {
  public:
    explicit AppUpdateNotification(const AppUpdateKind& kind);
    ~AppUpdateNotification() override;

    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;
    // Items 0 Ignore, 1 install or update, 3 Cancel, 12 the Apps tab, 15 What's New?, and the class's own;
    // false for a message without an item index or with one that is not all digits.
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message) override;
    // The Apps tab; true.
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message) override;
    [[nodiscard]] bool generateNotificationXML() override;
    // The panel's text is the product name; the tray's "$$$/Tray/UpdateAvailable" with it. True.
    [[nodiscard]] bool generateMessageStrings() override;
    // One report of the Apps panel for this update; true when it was taken (and rendered, unless it is an
    // uninstall's error or progress, taken without a change).
    [[nodiscard]] bool handleAppsPanelMessage(const std::wstring& report) override;
    // The same report already parsed.
    [[nodiscard]] bool handleAppsPanelReport(const AppsPanelReport& report) override;
    [[nodiscard]] std::wstring getPopupRestriction() const override { return fields.updateContext; }
    // Pending, kind 0, while NEW.
    [[nodiscard]] bool getPendingRequestInfo(int32_t& kind, bool& pending) const override;
    [[nodiscard]] bool isNew() const override;

    [[nodiscard]] const std::wstring& getUpdateContext() const { return fields.updateContext; }

  protected:
    // The class's own payload fields into `own`; false refuses the delivery.
    [[nodiscard]] virtual bool readKindFields(XMLParser& payload, const std::wstring& payloadText,
                                              AppUpdateFields& own) const = 0;
    // The fragment's payload children, in order, and what the class adds after them.
    [[nodiscard]] virtual FragmentChildren payloadChildren() const = 0;
    virtual void addToPayload(XMLParser& /*fragment*/, const XMLElement& /*payload*/) const {}
    // The page of "What's New?"; empty opens nothing.
    [[nodiscard]] virtual std::wstring whatsNewPage() const = 0;
    // Items beyond the shared ones; the default does nothing.
    virtual void decideOwnItem(int32_t /*item*/, AfterUnlockSteps& /*steps*/) {}
    // The completed update's changes to the fragment, from the report's object.
    virtual void takeCompletion(const XMLStringMap& /*object*/, XMLParser& /*fragment*/,
                                const XMLElement& /*payload*/) {}

    // The analytics event of a click with that action.
    [[nodiscard]] AnalyticsEventData actionEvent(const wchar_t* action) const;

    const AppUpdateKind& kind;
    AppUpdateFields fields;

  private:
    [[nodiscard]] bool readUpdateFields(XMLParser& payload, const NotificationEnvelope& envelope,
                                        AppUpdateFields& own) const;
    // The fragment in `parser`; false, with its log line, when it cannot be built.
    [[nodiscard]] bool buildFragment(XMLParser& parser, XMLElement& payload);
    // The fragment generated last made fresh for a report: built again only when its time text is stale.
    [[nodiscard]] bool refreshGeneratedFragment();
    // The generated fragment with a report's changes: that state, children added to the payload and, for a
    // completion, the class's own changes. `readBack` as ReportFragmentText::write says.
    [[nodiscard]] bool renderReport(std::wstring_view shownState, const FragmentChildren& added,
                                    const XMLStringMap* completion, std::wstring& fragment, bool& readBack);
    // The UserAction to the Apps panel for this update; no componentMode when it is null.
    [[nodiscard]] std::function<void()> userAction(const wchar_t* propertyId, const wchar_t* componentMode,
                                                   const wchar_t* log) const;
    // Whether a report is looked at at all; logs it.
    [[nodiscard]] bool acceptsReport(const std::wstring& report) const;
    [[nodiscard]] bool applyReport(const AppsPanelReport& report, AfterUnlockSteps& steps);
    void decideItem(int32_t item, AfterUnlockSteps& steps);

    bool showsFailedAttempt_ = false;   // the cached fragment carries the errorText of a failed attempt
    std::wstring generatedFragment_;    // what generateNotificationXML built last, before any report
    std::wstring generatedTimeString_;  // the time text in it
    ReportFragmentText reportText_;     // of generatedFragment_
};

// Runs `decide` under the notifications manager's lock and carries out the steps it collected once the
// lock is released; the result is decide's.
[[nodiscard]] bool decideUnderManagerLock(const std::function<bool(AfterUnlockSteps&)>& decide);
