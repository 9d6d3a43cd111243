/*
 * Turns an update delivery into a timeline fragment, then changes that entry as clicks and Apps
 * panel reports come in. Parsing checks the update context, generates the fragment and applies a
 * report that was held for it. Clicks and reports are decided while the notifications manager's
 * lock is held; what they send, store or open is queued as steps that run after the lock is
 * released. Every report is rendered from the generated fragment rather than from the last one
 * shown, either by joining text or, where that can't be done, through the XML parser.
 */
#include "notifications/apps/AppUpdateNotification.h"

#include <algorithm>
#include <optional>

#include "engine/AnalyticsEvents.h"
#include "engine/NotificationList.h"
#include "engine/PanelServices.h"
#include "engine/SerialisedXml.h"
#include "host/XmlRecord.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/LogSink.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
// The Apps tab of the panel's own item: a user's switch, which posts its quick-start event.
constexpr TabSwitch kAppsTabByUser{L"AppsPanel_UI", 3, false};

// The numbers a click message carries in itemIndex. A number that is not listed here, including
// the -1 that itemIndexOf gives, falls through to decideOwnItem.
enum Item : int32_t { Ignore = 0, Install = 1, Cancel = 3, AppsTab = 12, WhatsNew = 15 };

// An item index is a whole number written in digits alone; anything else names no item.
std::optional<int32_t> itemIndexOf(const std::wstring& text) {
    // The empty check has to stand on its own: all_of is true for an empty range, and stoi throws
    // when it gets no digits.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return std::nullopt;
    // Nine digits give at most 999999999, which fits an int32_t, while ten could overflow and make
    // stoi throw. Length alone decides, so "0000000001" gives -1 and not 1.
    if (text.size() > 9) return -1;  // no item has such a number
    return std::stoi(text);
}

// Re-creates the fragment's state element as its root's last child.
void replaceState(XMLParser& fragment, const std::wstring& state) {
    XMLElement root;
    // Without a root nothing is deleted either, so the fragment keeps the state it had.
    if (!fragment.getRootNode(root)) return;
    if (const XMLElement old = fragment.getNodeForXQuery(L"//state")) (void)fragment.deleteNode(old);
    (void)fragment.addChildToNode(L"state", state, root);
}

// Without panel services the content is dropped quietly, and a failed send is not reported to the
// caller.
void sendToUI(const std::wstring& content) {
    if (PanelServices* services = GlobalContext::getInstance().services())
        (void)services->sendHTMLContentToUI(content);
}

// Text the parser reads back as it was written: none, or not blank (blank text is dropped) and without a
// carriage return (read as a line feed).
bool readsBackAsWritten(std::wstring_view text) {
    // One pass over the characters: a search for any of several costs a call per character.
    bool blank = true;
    // For example, "" and " a" pass, while a single space and "a\r" do not. One carriage return
    // anywhere is enough to fail.
    for (const wchar_t character : text) {
        if (character == L'\r') return false;
        blank = blank && (character == L' ' || character == L'\t' || character == L'\n');
    }
    return text.empty() || !blank;
}

// These must match the serialiser's closing tags character for character, since ReportFragmentText
// finds the cut by them and writes them back.
constexpr std::wstring_view kPayloadEnd = L"</payload>";
constexpr std::wstring_view kRootEnd = L"</Notification>";

// The "UpdateNotification" message of one fragment.
std::wstring updateMessage(const std::wstring& fragment) {
    NotificationList list(L"UpdateNotification");
    (void)list.append(fragment);
    std::wstring message = std::move(list).takeMessage();
    orra::logPanel(LogLevel::Debug, kComponent, L"sending data to render on UI....%s", message);
    return message;
}

// The step that sends the "UpdateNotification" message of one fragment, which is logged now; `readBack` as
// ReportFragmentText::write says.
std::function<void()> updateMessageStep(const std::wstring& fragment, bool readBack) {
    // The text is built now, from the fragment as it stands under the lock, and the step owns its
    // copy. A later change to the entry therefore can't alter what this step sends. A fragment
    // that might not survive a parse unchanged takes the longer way through NotificationList.
    if (!readBack) return [message = updateMessage(fragment)] { sendToUI(message); };
    // The UI takes the message's htmlData as it stands: the whole message is made only for a log.
    if (orra::hostLog()) (void)updateMessage(fragment);
    constexpr std::wstring_view head = L"<htmlData><Notifications>";
    constexpr std::wstring_view tail = L"</Notifications></htmlData>";
    std::wstring data;
    data.reserve(head.size() + fragment.size() + tail.size());
    data.append(head).append(fragment).append(tail);
    // The lambda is mutable because it moves its data out when it sends, so the step is good for
    // one run.
    return [data = std::move(data)]() mutable {
        static const std::wstring name = L"UpdateNotification";
        if (GlobalContext::getInstance().services() != nullptr)
            (void)LobbyAppBLMessageProcessor::getInstance().sendSerialisedHTMLDataToUI(name, std::move(data));
    };
}

// The stored ignored list follows the one in memory; a list that grew while it was written is written
// again, so the preference never keeps an older list than the user state.
void storeIgnoredUpdates() {
    // The list is read afresh on every pass. If "a" is written while the user state grows to
    // "a,b", the second pass writes "a,b" and the third finds nothing new and returns. The limit
    // of eight ends the loop even if the list keeps changing.
    GlobalContext& context = GlobalContext::getInstance();
    if (!context.lobbyPrefs) return;
    std::wstring written;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring current = context.userState.getString();
        // The first pass skips this test: written is still empty then, and an empty list would
        // pass for one already stored.
        if (attempt > 0 && current == written) return;
        if (!context.lobbyPrefs->setPrefValue(kIgnoredUpdatesKey, current)) {
            orra::logPanel(LogLevel::Warn, kComponent, L"Failed to store the preference %s",
                           kIgnoredUpdatesKey);
            return;
        }
        written = current;
    }
}

}  // namespace

// Splits the generated fragment so that a report can add its children and state by joining text.
// This deletes the state element from the caller's parser, so the caller must have taken the full
// text before. If a check fails, head_ stays empty and write gives nothing.
void ReportFragmentText::take(XMLParser& generated, const XMLElement& payload) {
    head_.clear();
    headReadBack_ = false;
    std::wstring withoutState;
    std::wstring payloadText;
    const XMLElement state = generated.getNodeForXQuery(L"//state");
    // With the state gone, the payload must be the root's last child and must end in its own
    // closing tag. Otherwise text put after the head would land outside the payload.
    if (!state || !generated.deleteNode(state) || !generated.getXMLString(withoutState) ||
        !generated.getXMLStringOfNode(payload, payloadText) || !payloadText.ends_with(kPayloadEnd) ||
        !withoutState.ends_with(payloadText + std::wstring(kRootEnd)))
        return;
    // Cuts the two closing tags, 10 and 15 characters, so a text of 325 characters leaves a head
    // of 300 that ends just inside the payload.
    head_ = withoutState.substr(0, withoutState.size() - kPayloadEnd.size() - kRootEnd.size());
    XMLParser again;
    std::wstring reserialised;
    // Records whether the parser gives this text back unchanged. That is what lets
    // updateMessageStep send a joined fragment without parsing it again.
    headReadBack_ =
        again.initWithXMLString(withoutState) && again.getXMLString(reserialised) && reserialised == withoutState;
}

// Joins the head, the added children, the payload's end, the state and the root's end, which is
// the order replaceState also gives. It returns nothing when there is no head or an element can't
// be serialised; readBack may have been set by then, so the caller must set it again.
std::optional<std::wstring> ReportFragmentText::write(const FragmentChildren& added, std::wstring_view state,
                                                      bool& readBack) const {
    if (head_.empty()) return std::nullopt;
    std::wstring fragment;
    fragment.reserve(head_.size() + 256);
    fragment = head_;
    // One doubtful text is enough to turn this off for the whole fragment, be it the state or any
    // added child.
    readBack = headReadBack_ && readsBackAsWritten(state);
    for (const auto& [name, text] : added) {
        if (!appendSerialisedElement(fragment, name, text)) return std::nullopt;
        readBack = readBack && readsBackAsWritten(text);
    }
    fragment += kPayloadEnd;
    if (!appendSerialisedElement(fragment, L"state", state)) return std::nullopt;
    fragment += kRootEnd;
    return fragment;
}

// Runs decide while holding the manager's lock and leaves the slow or outward work to the steps,
// which run in the order they were pushed. When a caller already holds the lock, this returns
// before the steps have run, so the result can't tell whether they succeeded.
bool decideUnderManagerLock(const std::function<bool(AfterUnlockSteps&)>& decide) {
    AfterUnlockSteps steps;
    steps.reserve(2);  // a report's render and header
    bool result = false;
    {
        NotificationsManager::Access locked = GlobalContext::getInstance().notificationsManager.access();
        result = decide(steps);
        // Runs once the thread's outermost hold of the lock ends, also when a caller (a filing) holds it.
        if (!steps.empty())
            locked.afterUnlock([steps = std::move(steps)] {
                for (const std::function<void()>& step : steps) step();
            });
    }
    return result;
}

AppUpdateNotification::AppUpdateNotification(const AppUpdateKind& updateKind) : kind(updateKind) {
    // Never an open invitation of the header's count.
    finalStateReceived = true;
}

AppUpdateNotification::~AppUpdateNotification() = default;

bool AppUpdateNotification::parseNotification(const NotificationEnvelope& envelope) {
    // An expired entry refuses further deliveries, so a finished or ignored update is not brought
    // back by a repeat.
    if (state == NotificationState::Expired) {
        orra::logPanel(LogLevel::Trace, kComponent, L"Ignoring Notification %s", envelope.text());
        return false;
    }
    // Read before takeDelivery gets the object, so it tells whether the entry had no id when this
    // call began.
    const bool arriving = id.empty();
    const bool taken = takeDelivery(
        *this, envelope,
        [&](XMLParser& payload, ProductFields& readProduct, AppUpdateFields& readOwn) {
            // The product's fields come first, and if they can't be read the update's own fields
            // are not tried. That also keeps readUpdateFields from lowering the ignored count for
            // a broken payload.
            return readPayloadFields(payload, productFields(), readProduct, envelope.text()) &&
                   readUpdateFields(payload, envelope, readOwn);
        },
        product, fields);
    // The held report is fetched after generation has succeeded, because it is rendered on top of
    // the generated fragment.
    if (!taken || !generateNotificationXML()) return false;
    if (arriving) {
        // A report the Apps panel sent before the entry was filed is applied now.
        if (std::optional<std::wstring> held =
                LobbyAppBLMessageProcessor::getInstance().appsPanelReports.takeHeld(fields.updateContext))
            (void)handleAppsPanelMessage(*held);
    }
    // A held report that is refused does not fail the delivery: its result is dropped and the
    // entry stands as generated.
    return true;
}

bool AppUpdateNotification::readUpdateFields(XMLParser& payload, const NotificationEnvelope& envelope,
                                             AppUpdateFields& own) const {
    const std::wstring payloadText = envelope.payload().value_or(std::wstring());
    std::wstring context;
    if (!payload.stringValueForXQuery(L"//product/updateContext", context)) {
        orra::logPanel(LogLevel::Error, kComponent,
                       L"failed to get update context from notification payload... %s", payloadText);
        return false;
    }
    if (context.empty()) {
        orra::logPanel(LogLevel::Error, kComponent, L"Update context should not be empty... %s", payloadText);
        return false;
    }
    // The ignored list separates its contexts with commas.
    if (context.find(L',') != std::wstring::npos) {
        orra::logPanel(LogLevel::Error, kComponent, L"Update context should not hold a comma... %s",
                       payloadText);
        return false;
    }
    GlobalContext& global = GlobalContext::getInstance();
    // An update the user ignored earlier is refused here, and the panel's count for this kind is
    // lowered because no entry will stand for it.
    if (global.userState.isUpdateIgnored(context)) {
        global.lowerAppsPanelCountForIgnored(kind.count, context);
        orra::logPanel(LogLevel::Warn, kComponent, L"Update ignored earlier : %s", context);
        return false;
    }
    own.updateContext = std::move(context);
    return readKindFields(payload, payloadText, own);
}

bool AppUpdateNotification::buildFragment(XMLParser& parser, XMLElement& payload) {
    if (!buildTimelineFragment(*this, kind.className, {{L"avatarIcon", product.iconPath}}, payloadChildren(),
                               parser, payload))
        return false;
    addToPayload(parser, payload);
    return true;
}

// Rebuilds the entry as it looks before any report. The members change after the fragment is
// complete, so a failure leaves the previous fragment in place.
bool AppUpdateNotification::generateNotificationXML() {
    XMLParser parser;
    XMLElement payload;
    std::wstring fragment;
    if (!buildFragment(parser, payload) || !parser.getXMLString(fragment)) {
        orra::logPanel(LogLevel::Error, kComponent, L"%s : Notification Generation Failed", kind.className);
        return false;
    }
    // Must come after getXMLString, because take deletes the state element from this parser.
    reportText_.take(parser, payload);
    notificationXML = fragment;
    generatedFragment_ = std::move(fragment);
    // Remembers the time text this fragment was built with, so refreshGeneratedFragment can tell
    // when it is out of date.
    generatedTimeString_ = timeString;
    showsFailedAttempt_ = false;
    return true;
}

bool AppUpdateNotification::refreshGeneratedFragment() {
    (void)computeTimeAgoText();
    // While the time text is unchanged the earlier fragment is reused, so a run of progress
    // reports does not regenerate it for every one.
    if (generatedFragment_.empty() || timeString != generatedTimeString_) {
        const std::wstring reported = notificationXML;
        // Generation clears this flag along with replacing the fragment. Losing it here would turn
        // the next Install click from "retry" into a plain install if the report is then refused.
        const bool failedShown = showsFailedAttempt_;
        if (!generateNotificationXML()) return false;
        // Generating for a report leaves the reported fragment alone until the report is taken.
        notificationXML = reported;
        showsFailedAttempt_ = failedShown;
    }
    return true;
}

bool AppUpdateNotification::renderReport(std::wstring_view shownState, const FragmentChildren& added,
                                         const XMLStringMap* completion, std::wstring& fragment,
                                         bool& readBack) {
    // Joining text covers the plain reports. A completion needs the parser, since takeCompletion
    // works on its nodes.
    if (completion == nullptr) {
        if (std::optional<std::wstring> text = reportText_.write(added, shownState, readBack)) {
            fragment = std::move(*text);
            return true;
        }
    }
    // Undoes whatever a failed write left behind. Fragments made this way go to the UI through
    // NotificationList.
    readBack = false;
    XMLParser parser;
    // Starts from the generated fragment, so the children of an earlier report, such as its
    // progress text, don't pile up.
    if (!parser.initWithXMLString(generatedFragment_)) return false;
    const XMLElement payload = parser.getNodeForXQuery(L"/Notification/payload");
    if (!payload) return false;
    replaceState(parser, std::wstring(shownState));
    for (const auto& [name, text] : added) (void)parser.addChildToNode(name, text, payload);
    if (completion != nullptr) takeCompletion(*completion, parser, payload);
    return parser.getXMLString(fragment);
}

bool AppUpdateNotification::generateMessageStrings() {
    msgHTML = markupText(product.productName);
    trayText = localizedText(LocalizedStringId::Tray_UpdateAvailable, {product.productName});
    return true;
}

// requestKind is set just for a pending request and is otherwise left as the caller had it. The
// return value is true either way, so callers must look at pending.
bool AppUpdateNotification::getPendingRequestInfo(int32_t& requestKind, bool& pending) const {
    pending = state == NotificationState::New;
    if (pending) requestKind = 0;
    return true;
}

// Every state but these three counts as new, which is wider than the pending test, where the state
// must be exactly New.
bool AppUpdateNotification::isNew() const {
    return state != NotificationState::Expired && state != NotificationState::Complete &&
           state != NotificationState::InProgress;
}

AnalyticsEventData AppUpdateNotification::actionEvent(const wchar_t* action) const {
    return analyticsEvent(L"QSLC_UC_ACTION_TYPE", {{L"QSLC_newsFeed_type", kind.feedType},
                                                   {L"QSLC_ActionOnApps", action},
                                                   {L"QSLC_NotificationType", L"RequestForAction"},
                                                   {L"QSLC_CollabType", L"App_Updates"}});
}

// The payload is built at once from the current context, and the step only sends it. A null
// componentMode leaves that argument out. The log text is kept as a pointer, so it must outlive
// the step, as a literal does.
std::function<void()> AppUpdateNotification::userAction(const wchar_t* propertyId,
                                                        const wchar_t* componentMode,
                                                        const wchar_t* log) const {
    std::vector<XmlElementSpec> arguments{{L"context", fields.updateContext}, {L"event", L"click"}};
    if (componentMode != nullptr) arguments.emplace_back(L"componentMode", componentMode);
    std::wstring payload =
        xmlRecordText({L"propertyChange",
                       {},
                       {},
                       {{L"propertyID", propertyId},
                        {L"data",
                         {},
                         {},
                         {{L"applet", {}, {}, {{L"CommandLineArguments", {}, {}, std::move(arguments)}}}}}}});
    return [payload = std::move(payload), log] {
        if (PanelServices* services = GlobalContext::getInstance().services())
            (void)services->sendToApplet(L"AppsPanel_BL", L"1.0", L"UserAction", payload, Delivery::OneWay);
        orra::logPanel(LogLevel::Debug, kComponent, log, payload);
    };
}

// False means the message could not be read: no item index, or one such as "12a". An unknown
// number or a click on a finished update still gives true.
bool AppUpdateNotification::takeActionOnItem(const std::wstring& message) {
    XMLParser parser;
    std::wstring itemText;
    if (!parser.initWithXMLString(message) ||
        !parser.stringValueForXQuery(L"//actionMessage/itemIndex", itemText))
        return false;
    const std::optional<int32_t> item = itemIndexOf(itemText);
    if (!item) {
        orra::logPanel(LogLevel::Warn, kComponent, L"%s : item index is not a number : %s", kind.className,
                       itemText);
        return false;
    }
    return decideUnderManagerLock([&](AfterUnlockSteps& steps) {
        decideItem(*item, steps);
        return true;
    });
}

void AppUpdateNotification::decideItem(int32_t item, AfterUnlockSteps& steps) {
    // The Apps tab, the What's New page and a kind's own items still work on an expired entry; the
    // three that change its state do not.
    const bool changesState = item == Ignore || item == Install || item == Cancel;
    if (changesState && state == NotificationState::Expired) {
        orra::logPanel(LogLevel::Debug, kComponent, L"%s : update already finished, ignoring the item : %s",
                       kind.className, id);
        return;
    }
    switch (item) {
        case Ignore: {
            steps.push_back(
                userAction(kind.ignoreProperty, nullptr,
                           L"user selected to ignore an update...Sending message to Apps BL : %s."));
            // Set before the fragment is asked for, so it is requested for an expired entry. From
            // here on, Apps panel reports and further Ignore, Install or Cancel clicks are turned
            // away.
            state = NotificationState::Expired;
            std::wstring fragment;
            if (getNotificationXML(id, fragment))
                steps.push_back([message = updateMessage(fragment)] { sendToUI(message); });
            // The list in memory changes under the lock, while writing the preference waits until
            // the lock is free.
            if (GlobalContext::getInstance().userState.appendIgnoredUpdate(fields.updateContext))
                steps.push_back(storeIgnoredUpdates);
            steps.push_back([event = actionEvent(L"Ignore")]() mutable { sendAnalyticsEvent(event); });
            return;
        }
        case Install:
            // A second click while the first is under way sends nothing, so the Apps panel is not
            // asked twice.
            if (state == NotificationState::InProgress) {
                orra::logPanel(LogLevel::Debug, kComponent, kind.alreadyInProgressLog, id);
                return;
            }
            // The mode is chosen now. After an "error" report the state is New again and
            // showsFailedAttempt_ is set, so this click sends "retry"; after a cancelled one it
            // sends the kind's installMode.
            steps.push_back(userAction(L"userActionProperty",
                                       showsFailedAttempt_ ? L"retry" : kind.installMode, kind.installLog));
            state = NotificationState::InProgress;
            return;
        case Cancel:
            steps.push_back(
                userAction(L"userActionProperty", L"cancel",
                           L"user selected to cancel an update...Sending message to Apps BL : %s."));
            // The entry counts as in progress until a report with a cancelled mode sets it back to
            // New, so an Install click in between is ignored.
            state = NotificationState::InProgress;
            steps.push_back(
                [event = actionEvent(kind.cancelAction)]() mutable { sendAnalyticsEvent(event); });
            return;
        case AppsTab:
            steps.push_back([] {
                ClickActions actions;
                actions.switchTab(kAppsTabByUser);
                actions.perform();
            });
            return;
        case WhatsNew:
            // An empty page means there is nothing to open; the click's analytics event is posted
            // all the same.
            if (std::wstring page = whatsNewPage(); !page.empty())
                steps.push_back([page = std::move(page)] {
                    (void)openCheckedPage({page, PageRoute::JumpWithCode});
                });
            steps.push_back([event = actionEvent(L"What'sNew")]() mutable { sendAnalyticsEvent(event); });
            return;
        default:
            decideOwnItem(item, steps);
    }
}

bool AppUpdateNotification::takeActionOnOSTrayItem(const std::wstring& /*message*/) {
    (void)decideUnderManagerLock([](AfterUnlockSteps& steps) {
        // The click leaves the entry's state alone. The lock is taken just so that the tab switch
        // is queued behind any hold the thread already has.
        steps.push_back([] {
            ClickActions actions;
            actions.switchTab(kAppsTab);
            actions.perform();
            // The Apps tab recorded for the UI's return is kept by the tray handler.
            GlobalContext& context = GlobalContext::getInstance();
            if (context.panelSwitchTracking && LobbyAppBLMessageProcessor::getInstance().uiQuit)
                context.updatesTabTracking = false;
        });
        return true;
    });
    return true;
}

bool AppUpdateNotification::handleAppsPanelMessage(const std::wstring& report) {
    return decideUnderManagerLock([&](AfterUnlockSteps& steps) {
        // Checked before parsing, so a report for an expired or ignored update costs no XML work.
        if (!acceptsReport(report)) return false;
        XMLParser document;
        return document.initWithXMLString(report) && applyReport(readAppsPanelReport(document, report), steps);
    });
}

// Does the same as handleAppsPanelMessage for a report that has already been read, which saves
// parsing it again.
bool AppUpdateNotification::handleAppsPanelReport(const AppsPanelReport& report) {
    return decideUnderManagerLock(
        [&](AfterUnlockSteps& steps) { return acceptsReport(report.text) && applyReport(report, steps); });
}

bool AppUpdateNotification::acceptsReport(const std::wstring& report) const {
    if (state == NotificationState::Expired) return false;
    orra::logPanel(LogLevel::Debug, kComponent, L"Received progress message for update : %s.", report);
    if (GlobalContext::getInstance().userState.isUpdateIgnored(fields.updateContext)) {
        orra::logPanel(LogLevel::Warn, kComponent,
                       L"Update ignored earlier : %s. Ignoring the update progress.", fields.updateContext);
        return false;
    }
    return true;
}

// Picks the new state, the shown state and the payload's children by the report's mode, renders
// them, and stores the result last. Returning false leaves the state, the shown fragment and the
// failed-attempt flag as they were, and queues no steps.
bool AppUpdateNotification::applyReport(const AppsPanelReport& report, AfterUnlockSteps& steps) {
    // The first object's fields: the Apps panel writes them as its direct children.
    if (!report.updatesProducts || !report.object) return false;
    const ChildElementTexts& object = *report.object;
    const auto field = [&object](std::string_view name, std::wstring fallback = {}) {
        return object.find(name).value_or(std::move(fallback));
    };
    std::optional<std::wstring> reportedMode = object.find("mode");
    if (!reportedMode) return false;
    const std::wstring mode = std::move(*reportedMode);
    const std::wstring activity = field("currUIActivity");
    const bool uninstalling = kind.uninstallReportsIgnored && activity == L"Uninstall";

    if (!refreshGeneratedFragment()) return false;
    // A progress report keeps this value, so it does not move the entry from New to InProgress;
    // the click did that.
    std::wstring newState = state;
    // The state written into the fragment is separate from the entry's own: while an update is in
    // progress the fragment still says New.
    const wchar_t* shownState = NotificationState::New;
    FragmentChildren added;  // to the payload, in order
    added.reserve(3);
    bool completed = false;
    bool refreshHeader = false;
    if (std::find_if(kind.cancelledModes.begin(), kind.cancelledModes.end(), [&](const wchar_t* cancelled) {
            return mode == cancelled;
        }) != kind.cancelledModes.end()) {
        newState = NotificationState::New;
        refreshHeader = true;
        orra::logPanel(LogLevel::Debug, kComponent, L"Update cancelled ... Sending COMPLETE to container");
    } else if (mode == L"error") {
        // The report counts as handled, but an uninstall's error says nothing about the update, so
        // nothing is shown or changed.
        if (uninstalling) return true;
        newState = NotificationState::New;
        added.emplace_back(L"errorText", localizedText(kind.failedText));
        refreshHeader = true;
        orra::logPanel(LogLevel::Debug, kComponent, L"Update error ... Sending COMPLETE to container");
    } else if (mode == L"progress") {
        if (uninstalling) return true;
        const std::wstring progressText = field("progressText");
        const std::wstring progress = field("progress");
        const auto word = std::find_if(kind.progressWords.begin(), kind.progressWords.end(),
                                       [&](const ProgressWord& known) { return progressText == known.word; });
        if (word == kind.progressWords.end() && progress.empty())
            return false;  // nothing to show: no number and no word the panel knows
        // A report that doesn't mention cancelling is shown as one that can be cancelled.
        added.emplace_back(L"isCanceledEnabled", field("isCanceledEnabled", L"true"));
        // A known word wins over a number: with such a word and progress "40", the percentage is
        // "-1" and the word's text is shown. With "40" and no known word, the percentage is "40"
        // and the text is made from it.
        if (word != kind.progressWords.end()) {
            added.emplace_back(L"progressText", localizedText(word->text));
            added.emplace_back(L"progressPercentage", L"-1");
        } else {
            added.emplace_back(L"progressPercentage", progress);
            added.emplace_back(L"progressText", localizedText(LocalizedStringId::ProgPercent, {progress}));
        }
    } else if (mode == L"uptodate") {
        // Expired is final here: acceptsReport turns away whatever the Apps panel sends
        // afterwards.
        newState = NotificationState::Expired;
        shownState = NotificationState::Expired;
        completed = true;
    } else {
        return false;
    }

    std::wstring fragment;
    bool readBack = false;
    // The object's fields are copied into a map for "uptodate" alone, and having one is what sends
    // renderReport through the parser.
    const std::optional<XMLStringMap> completion =
        completed ? std::optional<XMLStringMap>(object.toMap()) : std::nullopt;
    if (!renderReport(shownState, added, completion ? &*completion : nullptr, fragment, readBack)) return false;
    // Nothing before this line touched the shown fragment or the state for good, so a failed
    // rendering can simply return.
    notificationXML = std::move(fragment);
    // Set again by each report that is shown, so a progress report after an error clears it.
    showsFailedAttempt_ = mode == L"error";
    state = newState;
    if (refreshHeader)
        steps.push_back([] { LobbyAppBLMessageProcessor::getInstance().refreshUpdatesHeaderForTimeline(); });
    // Queued after the header's refresh, so the header is brought up to date before the entry
    // itself is redrawn.
    steps.push_back(updateMessageStep(notificationXML, readBack));
    return true;
}
