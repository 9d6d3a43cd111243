#include "notifications/apps/AppUpdateNotification.h"

#include <algorithm>
#include <optional>

#include "engine/AnalyticsEvents.h"
#include "engine/NotificationList.h"
#include "engine/PanelServices.h"
#include "host/XmlRecord.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/LogSink.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
// The Apps tab of the panel's own item: a user's switch, which posts its quick-start event.
constexpr TabSwitch kAppsTabByUser{L"AppsPanel_UI", 3, false};

enum Item : int32_t { Ignore = 0, Install = 1, Cancel = 3, AppsTab = 12, WhatsNew = 15 };

// An item index is a whole number written in digits alone; anything else names no item.
std::optional<int32_t> itemIndexOf(const std::wstring& text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return std::nullopt;
    if (text.size() > 9) return -1;  // no item has such a number
    return std::stoi(text);
}

// Re-creates the fragment's state element as its root's last child.
void replaceState(XMLParser& fragment, const std::wstring& state) {
    XMLElement root;
    if (!fragment.getRootNode(root)) return;
    if (const XMLElement old = fragment.getNodeForXQuery(L"//state")) (void)fragment.deleteNode(old);
    (void)fragment.addChildToNode(L"state", state, root);
}

void sendToUI(const std::wstring& content) {
    if (PanelServices* services = GlobalContext::getInstance().services())
        (void)services->sendHTMLContentToUI(content);
}

// The "UpdateNotification" message of one fragment.
std::wstring updateMessage(const std::wstring& fragment) {
    NotificationList list(L"UpdateNotification");
    (void)list.append(fragment);
    std::wstring message = list.message();
    orra::logPanel(LogLevel::Debug, kComponent, L"sending data to render on UI....%s", message);
    return message;
}

// The stored ignored list follows the one in memory; a list that grew while it was written is written
// again, so the preference never keeps an older list than the user state.
void storeIgnoredUpdates() {
    GlobalContext& context = GlobalContext::getInstance();
    if (!context.lobbyPrefs) return;
    std::wstring written;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring current = context.userState.getString();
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

bool decideUnderManagerLock(const std::function<bool(AfterUnlockSteps&)>& decide) {
    auto steps = std::make_shared<AfterUnlockSteps>();
    bool result = false;
    {
        NotificationsManager::Access locked = GlobalContext::getInstance().notificationsManager.access();
        result = decide(*steps);
        // Runs once the thread's outermost hold of the lock ends, also when a caller (a filing) holds it.
        if (!steps->empty())
            locked.afterUnlock([steps] {
                for (const std::function<void()>& step : *steps) step();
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
    if (state == NotificationState::Expired) {
        orra::logPanel(LogLevel::Trace, kComponent, L"Ignoring Notification %s", envelope.text());
        return false;
    }
    const bool arriving = id.empty();
    const bool taken = takeDelivery(
        *this, envelope,
        [&](XMLParser& payload, ProductFields& readProduct, AppUpdateFields& readOwn) {
            return readPayloadFields(payload, productFields(), readProduct, envelope.text()) &&
                   readUpdateFields(payload, envelope, readOwn);
        },
        product, fields);
    if (!taken || !generateNotificationXML()) return false;
    if (arriving) {
        // A report the Apps panel sent before the entry was filed is applied now.
        if (std::optional<std::wstring> held =
                LobbyAppBLMessageProcessor::getInstance().appsPanelReports.takeHeld(fields.updateContext))
            (void)handleAppsPanelMessage(*held);
    }
    return true;
}

bool AppUpdateNotification::readUpdateFields(XMLParser& payload, const NotificationEnvelope& envelope,
                                             AppUpdateFields& own) const {
    const std::wstring& payloadText = *envelope.payload();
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

bool AppUpdateNotification::generateNotificationXML() {
    XMLParser parser;
    XMLElement payload;
    std::wstring fragment;
    if (!buildFragment(parser, payload) || !parser.getXMLString(fragment)) {
        orra::logPanel(LogLevel::Error, kComponent, L"%s : Notification Generation Failed", kind.className);
        return false;
    }
    notificationXML = fragment;
    generatedFragment_ = std::move(fragment);
    generatedTimeString_ = timeString;
    showsFailedAttempt_ = false;
    return true;
}

bool AppUpdateNotification::loadFreshFragment(XMLParser& parser, XMLElement& payload) {
    (void)computeTimeAgoText();
    if (generatedFragment_.empty() || timeString != generatedTimeString_) {
        const std::wstring reported = notificationXML;
        const bool failedShown = showsFailedAttempt_;
        if (!generateNotificationXML()) return false;
        // Generating for a report leaves the reported fragment alone until the report is taken.
        notificationXML = reported;
        showsFailedAttempt_ = failedShown;
    }
    if (!parser.initWithXMLString(generatedFragment_)) return false;
    payload = parser.getNodeForXQuery(L"/Notification/payload");
    return static_cast<bool>(payload);
}

bool AppUpdateNotification::generateMessageStrings() {
    msgHTML = markupText(product.productName);
    trayText = localizedText(LocalizedStringId::Tray_UpdateAvailable, {product.productName});
    return true;
}

bool AppUpdateNotification::getPendingRequestInfo(int32_t& requestKind, bool& pending) const {
    pending = state == NotificationState::New;
    if (pending) requestKind = 0;
    return true;
}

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
            state = NotificationState::Expired;
            std::wstring fragment;
            if (getNotificationXML(id, fragment))
                steps.push_back([message = updateMessage(fragment)] { sendToUI(message); });
            if (GlobalContext::getInstance().userState.appendIgnoredUpdate(fields.updateContext))
                steps.push_back(storeIgnoredUpdates);
            steps.push_back([event = actionEvent(L"Ignore")]() mutable { sendAnalyticsEvent(event); });
            return;
        }
        case Install:
            if (state == NotificationState::InProgress) {
                orra::logPanel(LogLevel::Debug, kComponent, kind.alreadyInProgressLog, id);
                return;
            }
            steps.push_back(userAction(L"userActionProperty",
                                       showsFailedAttempt_ ? L"retry" : kind.installMode, kind.installLog));
            state = NotificationState::InProgress;
            return;
        case Cancel:
            steps.push_back(
                userAction(L"userActionProperty", L"cancel",
                           L"user selected to cancel an update...Sending message to Apps BL : %s."));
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
    return decideUnderManagerLock([&](AfterUnlockSteps& steps) { return applyReport(report, steps); });
}

bool AppUpdateNotification::applyReport(const std::wstring& report, AfterUnlockSteps& steps) {
    if (state == NotificationState::Expired) return false;
    orra::logPanel(LogLevel::Debug, kComponent, L"Received progress message for update : %s.", report);
    if (GlobalContext::getInstance().userState.isUpdateIgnored(fields.updateContext)) {
        orra::logPanel(LogLevel::Warn, kComponent,
                       L"Update ignored earlier : %s. Ignoring the update progress.", fields.updateContext);
        return false;
    }
    // The first object's fields: the Apps panel writes them as its direct children.
    XMLParser reportDocument;
    if (!reportDocument.initWithXMLString(report) ||
        !reportDocument.nodeExistsXQuery(L"//productsInfo/actionDetails/UpdateProducts"))
        return false;
    const XMLElement firstObject = reportDocument.getNodeForXQuery(L"//productsInfo/objects/object[0]");
    if (!firstObject) return false;
    const XMLStringMap object = reportDocument.getMapFromNode(firstObject);
    const auto field = [&object](const wchar_t* name, std::wstring fallback = {}) {
        const auto found = object.find(name);
        return found == object.end() ? fallback : found->second;
    };
    if (!object.contains(L"mode")) return false;
    const std::wstring mode = field(L"mode");
    const std::wstring activity = field(L"currUIActivity");
    const bool uninstalling = kind.uninstallReportsIgnored && activity == L"Uninstall";

    XMLParser fragment;
    XMLElement payload;
    if (!loadFreshFragment(fragment, payload)) return false;
    std::wstring newState = state;
    bool refreshHeader = false;
    if (std::find_if(kind.cancelledModes.begin(), kind.cancelledModes.end(), [&](const wchar_t* cancelled) {
            return mode == cancelled;
        }) != kind.cancelledModes.end()) {
        newState = NotificationState::New;
        replaceState(fragment, newState);
        refreshHeader = true;
        orra::logPanel(LogLevel::Debug, kComponent, L"Update cancelled ... Sending COMPLETE to container");
    } else if (mode == L"error") {
        if (uninstalling) return true;
        newState = NotificationState::New;
        replaceState(fragment, newState);
        (void)fragment.addChildToNode(L"errorText", localizedText(kind.failedText), payload);
        refreshHeader = true;
        orra::logPanel(LogLevel::Debug, kComponent, L"Update error ... Sending COMPLETE to container");
    } else if (mode == L"progress") {
        if (uninstalling) return true;
        replaceState(fragment, NotificationState::New);
        const std::wstring progressText = field(L"progressText");
        const std::wstring progress = field(L"progress");
        const std::wstring cancelEnabled = field(L"isCanceledEnabled", L"true");
        const auto word = std::find_if(kind.progressWords.begin(), kind.progressWords.end(),
                                       [&](const ProgressWord& known) { return progressText == known.word; });
        if (word == kind.progressWords.end() && progress.empty())
            return false;  // nothing to show: no number and no word the panel knows
        (void)fragment.addChildToNode(L"isCanceledEnabled", cancelEnabled, payload);
        if (word != kind.progressWords.end()) {
            (void)fragment.addChildToNode(L"progressText", localizedText(word->text), payload);
            (void)fragment.addChildToNode(L"progressPercentage", L"-1", payload);
        } else {
            (void)fragment.addChildToNode(L"progressPercentage", progress, payload);
            (void)fragment.addChildToNode(L"progressText",
                                          localizedText(LocalizedStringId::ProgPercent, {progress}), payload);
        }
    } else if (mode == L"uptodate") {
        newState = NotificationState::Expired;
        replaceState(fragment, newState);
        takeCompletion(object, fragment, payload);
    } else {
        return false;
    }

    std::wstring cached;
    if (!fragment.getXMLString(cached)) return false;
    notificationXML = std::move(cached);
    showsFailedAttempt_ = mode == L"error";
    state = newState;
    if (refreshHeader)
        steps.push_back([] { LobbyAppBLMessageProcessor::getInstance().refreshUpdatesHeaderForTimeline(); });
    steps.push_back([message = updateMessage(notificationXML)] { sendToUI(message); });
    return true;
}
