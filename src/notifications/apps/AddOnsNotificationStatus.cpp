/*
 * Turns an add-on status notification into a panel sentence, a tray text and the action behind a
 * click. parseNotification accepts only statuses and error types that have a row in the tables,
 * and those rows later choose the texts, the required details and the page to open.
 * generateMessageStrings builds the texts from the parsed fields and decides whether the item
 * belongs in the timeline, so it has to run after parsing and before isShownInTimeline is asked. A
 * new status or error type starts with a new table row.
 */
#include "notifications/apps/AddOnsNotificationStatus.h"

#include <optional>

#include "engine/TextTruncation.h"
#include "notifications/apps/ClickActions.h"
#include "notifications/apps/TimelineFragment.h"
#include "utils/LogSink.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
constexpr size_t kTrayNameLength = 60;

constexpr PayloadFieldRule kStatusRule{"//add-on/state/status", WhenAbsent::Refuses, LogLevel::Error,
                                       L"No add-on status found in notification.. %s",
                                       L"Add-On status should not be empty.. %s"};
constexpr PayloadFieldRule kErrorTypeRule{"//add-on/state/errorInfo/errorType", WhenAbsent::Refuses,
                                          LogLevel::Error, L"No errorType found in notification.. %s",
                                          L"Add-On errorType should not be empty.. %s"};
constexpr PayloadFieldRule kConflictingAppRule{
    "//add-on/state/errorInfo/conflictingAppName", WhenAbsent::Refuses, LogLevel::Error,
    L"No conflicting app name found in notification.. %s", L"Conflicting app name should not be empty.. %s"};
// The only field of the error details that may be absent. Without it the toast is still shown, but
// a click on it finds no page to open.
constexpr PayloadFieldRule kErrorURLRule{"//add-on/state/errorInfo/errorURL", WhenAbsent::Keeps,
                                         LogLevel::Debug, L"No error url found in notification.. %s"};
constexpr PayloadFieldRule kErrorCodeRule{"//add-on/state/errorInfo/errorCode", WhenAbsent::Refuses,
                                          LogLevel::Error, L"No error code in notification.. %s",
                                          L"errorCode should not be empty.. %s"};

// The success statuses: the panel sentence and the tray text.
struct SuccessRow {
    const wchar_t* status;
    LocalizedStringId panelText;
    LocalizedStringId trayText;
};
// This table also serves as the list of accepted statuses: readStatusFields refuses a status that
// is neither "error" nor listed here.
constexpr SuccessRow kSuccessRows[] = {
    {L"installed", LocalizedStringId::AddOnInstalled, LocalizedStringId::Tray_AddOnInstalled},
    {L"updated", LocalizedStringId::AddOnUpdated, LocalizedStringId::Tray_AddOnUpdated},
    {L"removed", LocalizedStringId::AddOnRemoved, LocalizedStringId::Tray_AddOnRemoved},
};

// What an error type needs besides the name, what its toast says and what a click on it opens.
enum class ErrorDetail { None, ErrorCode, ConflictingApp };
// The choice also fixes the route: ErrorURL opens in the browser, AddOnURL through JumpWithCode.
enum class ErrorPage { None, ErrorURL, AddOnURL };
struct ErrorRow {
    const wchar_t* errorType;
    ErrorDetail detail;  // required, and the toast's {1}
    LocalizedStringId trayText;
    size_t nameLength;  // 0: the whole name
    ErrorPage page;
};
// One row drives parsing, text and click together. AppRequired, for instance, demands an
// errorCode, cuts the add-on name to 20 for the toast and opens the error URL. Of the three Retry
// types only Retry3 has a page, the add-on's own.
constexpr ErrorRow kErrorRows[] = {
    {L"AppRequired", ErrorDetail::ErrorCode, LocalizedStringId::Tray_AddOnErrorAppRequired, 20,
     ErrorPage::ErrorURL},
    {L"AppConflicting", ErrorDetail::ConflictingApp, LocalizedStringId::Tray_AddOnErrorAppConflicting, 0,
     ErrorPage::None},
    {L"InstallFailed", ErrorDetail::ErrorCode, LocalizedStringId::Tray_AddOnErrorInstallFailed, 0,
     ErrorPage::ErrorURL},
    {L"RemoveFailed", ErrorDetail::None, LocalizedStringId::Tray_AddOnErrorRemoveFailed, 0, ErrorPage::None},
    {L"Retry1", ErrorDetail::None, LocalizedStringId::Tray_AddOnErrorRetry1, 0, ErrorPage::None},
    {L"Retry2", ErrorDetail::None, LocalizedStringId::Tray_AddOnErrorRetry2, 0, ErrorPage::None},
    {L"Retry3", ErrorDetail::None, LocalizedStringId::Tray_AddOnErrorRetry3, 0, ErrorPage::AddOnURL},
    {L"RemoveFailedAppConflicting", ErrorDetail::ConflictingApp,
     LocalizedStringId::Tray_AddOnErrorRemoveFailedAppConflicting, 0, ErrorPage::None},
};

// A silent lookup with an exact, case-sensitive match, for callers to whom a missing row is no
// error; knownSuccess is the one that logs. The pointer leads into a constant table and stays
// valid.
const SuccessRow* successRowFor(const std::wstring& status) {
    for (const SuccessRow& row : kSuccessRows) {
        if (status == row.status) return &row;
    }
    return nullptr;
}

const ErrorRow* errorRowFor(const std::wstring& errorType) {
    for (const ErrorRow& row : kErrorRows) {
        if (errorType == row.errorType) return &row;
    }
    return nullptr;
}

// The rows of a status and an error type; none, with its ERROR, for a value without texts.
const SuccessRow* knownSuccess(const std::wstring& status) {
    const SuccessRow* row = successRowFor(status);
    if (row == nullptr) orra::logPanel(LogLevel::Error, kComponent, L"Undefined Add-On Status");
    return row;
}
const ErrorRow* knownError(const std::wstring& errorType) {
    const ErrorRow* row = errorRowFor(errorType);
    if (row == nullptr) orra::logPanel(LogLevel::Error, kComponent, L"Undefined Add-On Errortype");
    return row;
}

// The status and, for an error, what its type requires; a status or error type without texts is refused.
bool readStatusFields(const PayloadIndex& payload, AddOnStatusFields& fields,
                      const std::wstring& envelopeText) {
    // How far the reading goes depends on the values. "installed" ends at the next line, with no
    // error details read. "error" with "InstallFailed" reads the error URL and then requires the
    // errorCode, while "RemoveFailed" needs nothing beyond its type.
    if (!readPayloadField(payload, kStatusRule, fields.status, envelopeText)) return false;
    // "error" has no row among the successes, so it must be set apart before the lookup, which
    // would log it as undefined.
    if (fields.status != L"error") return knownSuccess(fields.status) != nullptr;
    if (!readPayloadField(payload, kErrorTypeRule, fields.errorType, envelopeText)) return false;
    const ErrorRow* row = knownError(fields.errorType);
    if (row == nullptr) return false;
    const ErrorDetail detail = row->detail;
    if (detail == ErrorDetail::ConflictingApp &&
        !readPayloadField(payload, kConflictingAppRule, fields.conflictingAppName, envelopeText))
        return false;
    if (!readPayloadField(payload, kErrorURLRule, fields.errorURL, envelopeText)) return false;
    // For a type that needs no code the first half is already true, and the code is not read at
    // all.
    return detail != ErrorDetail::ErrorCode ||
           readPayloadField(payload, kErrorCodeRule, fields.errorCode, envelopeText);
}

}  // namespace

AddOnsNotificationStatus::AddOnsNotificationStatus() = default;
AddOnsNotificationStatus::~AddOnsNotificationStatus() = default;

// The add-on and its status are read in one delivery, so a bad status also refuses the add-on
// fields. The fragment comes last because it is rendered from the stored addOn.
bool AddOnsNotificationStatus::parseNotification(const NotificationEnvelope& envelope) {
    return takeDelivery(
               *this, envelope,
               [&](const PayloadIndex& payload, AddOnFields& addOnRead, AddOnStatusFields& statusRead) {
                   return readAddOnFields(payload, addOnRead, envelope.text()) &&
                          readStatusFields(payload, statusRead, envelope.text());
               },
               addOn, statusInfo) &&
           generateNotificationXML();
}

bool AddOnsNotificationStatus::generateNotificationXML() {
    return renderTimelineFragment(*this, L"AddOnsNotificationStatus", {{L"serviceIcon", addOn.iconPath}}, {},
                                  notificationXML);
}

bool AddOnsNotificationStatus::generateMessageStrings() {
    trayTitle = localizedText(LocalizedStringId::Skyloft);
    // Reset first, so that an error or an unknown status stays out of the timeline; only a success
    // with a row sets it again. An error also leaves msgHTML untouched, since it has a tray text
    // but no panel sentence.
    shownInTimeline = false;
    if (isError()) return generateErrorTrayText();
    const SuccessRow* row = knownSuccess(statusInfo.status);
    if (row == nullptr) return false;
    shownInTimeline = true;
    // The name passes through markupText for the panel sentence only; the tray text below starts
    // from the raw name and shortens that.
    const std::wstring name = markupText(addOn.addOnName);
    // Without a page address there is nothing to link to, so the name is merely emphasised. The
    // link's id "0" must match the one takeActionOnItem gives to actOnPanelLink, or a click on the
    // name would not be recognised.
    msgHTML = localizedText(row->panelText,
                            {addOn.addOnURL.empty() ? strongMarkup(name) : anchorMarkup(L"0", name)});
    trayText = localizedText(row->trayText, {truncateTextWithEllipsis(addOn.addOnName, kTrayNameLength)});
    return true;
}

bool AddOnsNotificationStatus::generateErrorTrayText() {
    const ErrorRow* row = knownError(statusInfo.errorType);
    if (row == nullptr) return false;
    // A length of 0 means no limit and must not reach the truncation as a number.
    const std::wstring name =
        row->nameLength == 0 ? addOn.addOnName : truncateTextWithEllipsis(addOn.addOnName, row->nameLength);
    // The name is argument {0} of each text and the detail, where there is one, {1}.
    // readStatusFields has already required that detail for this error type, so it is filled in
    // here.
    switch (row->detail) {
        case ErrorDetail::None:
            trayText = localizedText(row->trayText, {name});
            break;
        case ErrorDetail::ErrorCode:
            trayText = localizedText(row->trayText, {name, statusInfo.errorCode});
            break;
        case ErrorDetail::ConflictingApp:
            trayText = localizedText(row->trayText, {name, statusInfo.conflictingAppName});
            break;
    }
    return true;
}

bool AddOnsNotificationStatus::takeActionOnItem(const std::wstring& message) {
    return actOnPanelLink(
        message, L"0", [&] { return addOn.addOnURL; },
        [&] {
            return analyticsEvent(L"QSLC_LOBBY_FEED_READ",
                                  {{L"QSLC_NotificationType", L"TimeLineEntry"},
                                   {L"QSLC_newsFeed_type", L"AddOnsNotificationStatus"},
                                   {L"Product_ID", addOn.addOnName},
                                   {L"Product_Version", addOn.addOnVersion}});
        });
}

// A success switches to the lobby tab. A status that is neither a success nor an error gives true
// without doing anything, and an error gives false when it has no page to open.
bool AddOnsNotificationStatus::takeActionOnOSTrayItem(const std::wstring& /*message*/) {
    return actOnClick([&](ClickActions& actions) {
        if (successRowFor(statusInfo.status) != nullptr) {
            actions.switchTab(kLobbyTab);
            return true;
        }
        if (!isError()) return true;
        // The silent lookup may give null here; that is treated like a row without a page and ends
        // in the empty URL below.
        const ErrorRow* row = errorRowFor(statusInfo.errorType);
        const ErrorPage page = row != nullptr ? row->page : ErrorPage::None;
        // One branch is a temporary, so the whole expression makes a new string, whichever branch
        // is taken, and the reference keeps it alive to the end of the lambda. url is therefore a
        // copy and not a view of the members.
        const std::wstring& url = page == ErrorPage::ErrorURL   ? statusInfo.errorURL
                                  : page == ErrorPage::AddOnURL ? addOn.addOnURL
                                                                : std::wstring();
        // Reached with an empty url both for rows without a page, such as RemoveFailed, and for
        // rows whose address was not sent, such as InstallFailed without an errorURL.
        if (url.empty()) return false;
        orra::logPanel(LogLevel::Debug, kComponent,
                       L"AddOnsNotificationStatus::takeActionOnOSTrayItem : launching url : %s", url);
        actions.openPage(url, page == ErrorPage::ErrorURL ? PageRoute::Browser : PageRoute::JumpWithCode);
        return true;
    });
}

std::wstring AddOnsNotificationStatus::getPopupRestriction() const {
    return isError() ? L"RestrictPopup" : L"";
}

// Meaningful only after generateMessageStrings, which sets the flag anew on each run.
bool AddOnsNotificationStatus::isShownInTimeline() const {
    return shownInTimeline;
}
