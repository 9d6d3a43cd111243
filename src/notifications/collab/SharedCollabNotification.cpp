#include "notifications/collab/SharedCollabNotification.h"

#include <list>

#include "engine/GlobalContext.h"
#include "engine/InvitationActions.h"
#include "engine/LocalizedStrings.h"
#include "engine/NotificationEnvelope.h"
#include "engine/PanelServices.h"
#include "engine/UrlAllowList.h"
#include "engine/XmlEscaping.h"
#include "host/XmlRecord.h"
#include "notifications/collab/CollabServices.h"
#include "utils/HTTPConnector.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

std::wstring localized(LocalizedStringId id) {
    return GlobalContext::getInstance().localizedStrings.get(id);
}

bool hasScheme(const std::wstring& url, std::initializer_list<const wchar_t*> schemes) {
    const std::optional<ParsedUrl> parsed = parseUrl(url);
    if (!parsed) return false;
    for (const wchar_t* scheme : schemes) {
        if (parsed->scheme == scheme) return true;
    }
    return false;
}

// The cloud's own https addresses, as allow-list patterns; none while the list does not hold the cloud.
std::list<std::wstring> cloudOwnPatterns(const std::wstring& cloudId) {
    std::list<std::wstring> patterns;
    if (cloudId.empty()) return patterns;
    const std::map<std::wstring, CloudRecord> clouds = GlobalContext::getInstance().cloudList.get();
    const auto cloud = clouds.find(cloudId);
    if (cloud == clouds.end()) return patterns;
    for (const std::wstring& address : {cloud->second.assetStorageUri, cloud->second.fileViewUri}) {
        if (hasScheme(address, {L"https"})) patterns.push_back(address);
    }
    return patterns;
}

// "<handleViaAJAX>" right after the fragment's "sourceId" element, whose text the DOM escaped, so the first
// end of that element is its own.
bool insertAfterSourceId(std::wstring& xml, const std::wstring& element) {
    const size_t start = xml.find(L"<sourceId");
    if (start == std::wstring::npos) return false;
    const size_t tagEnd = xml.find(L'>', start);
    if (tagEnd == std::wstring::npos) return false;
    size_t after = tagEnd + 1;
    if (xml[tagEnd - 1] != L'/') {
        const size_t close = xml.find(L"</sourceId>", tagEnd);
        if (close == std::wstring::npos) return false;
        after = close + std::wstring_view(L"</sourceId>").size();
    }
    xml.insert(after, element);
    return true;
}

void sendToUI(const std::wstring& content) {
    if (PanelServices* services = GlobalContext::getInstance().services()) {
        (void)services->sendHTMLContentToUI(content);
    }
}

}  // namespace

CloudRecord cloudRecordFor(const std::wstring& cloudId) {
    const std::map<std::wstring, CloudRecord> clouds = GlobalContext::getInstance().cloudList.get();
    const auto cloud = clouds.find(cloudId);
    return cloud == clouds.end() ? CloudRecord{} : cloud->second;
}

bool isCloudOwnAddress(const std::wstring& cloudId, const std::wstring& url) {
    const std::list<std::wstring> patterns = cloudOwnPatterns(cloudId);
    return !patterns.empty() && isURLWhitelisted(url, patterns);
}

std::wstring openFolderRequestBody(const std::wstring& folderURL, const std::wstring& cloudId) {
    std::vector<XmlElementSpec> children{{L"folderURL", folderURL}};
    if (!cloudId.empty()) children.emplace_back(L"cloudId", cloudId);
    return xmlRecordText({L"request", {}, {}, std::move(children)});
}

SharedCollabNotification::SharedCollabNotification(const SharedClassRow& row)
    : CollabNotification(row.collab), shared_(row) {}

bool SharedCollabNotification::gateAccepts(const NotificationEnvelope& envelope) const {
    GlobalContext& context = GlobalContext::getInstance();
    if (shared_.family->gate == SharedGate::SharedLibraries) {
        if (context.bazaroDesignLibrary.load()) return true;
        orra::logPanel(orra::LogLevel::Info, kComponent, L"Design Library not enabled. Rejecting the notification.");
        return false;
    }
    const std::wstring& type = envelope.type();
    if (type == shared_.family->publicType && !context.filesPanelEnabled.load()) {
        orra::logPanel(orra::LogLevel::Info, kComponent,
                       L"Files Panel not enabled for this user on public cloud. Rejecting the notification.");
        return false;
    }
    if (type == shared_.family->privateType && !context.slePrivate.load()) {
        orra::logPanel(orra::LogLevel::Info, kComponent,
                       L"Files Panel not enabled for this user on private cloud. Rejecting the notification for "
                       L"private cloud.");
        return false;
    }
    return true;
}

bool SharedCollabNotification::parseNotification(const NotificationEnvelope& envelope) {
    if (!gateAccepts(envelope) || !CollabNotification::parseNotification(envelope)) return false;
    if (shared_.folderURLComponent && !fields().notificationTargetURL.empty()) {
        orra::logPanel(orra::LogLevel::Debug, shared_.folderURLComponent, L"%s : _notificationFolderURL : %s",
                       shared_.folderURLComponent, fields().notificationTargetURL);
    }
    return true;
}

bool SharedCollabNotification::generateNotificationXML() {
    // The panel knows each family under its public namespace only.
    const std::wstring received = type;
    if (shared_.presentsPublicType && type == shared_.family->privateType) type = shared_.family->publicType;
    const bool generated = CollabNotification::generateNotificationXML();
    type = received;
    if (!generated || !shared_.answersOverHttp) return generated;
    const wchar_t* viaUI = received == shared_.family->privateType ? L"false" : L"true";
    if (!insertAfterSourceId(notificationXML, L"<handleViaAJAX>" + std::wstring(viaUI) + L"</handleViaAJAX>")) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", row().className);
        notificationXML.clear();
        return false;
    }
    return true;
}

const SharedWording* SharedCollabNotification::chosenWording() const {
    const bool privateCloud = !fields().notificationCloudId.empty();
    const SharedWording* plain = nullptr;
    for (const SharedWording& wording : shared_.wordings) {
        if (wording.privateCloud != privateCloud) continue;
        if (wording.role == nullptr) {
            if (plain == nullptr) plain = &wording;
        } else if (fields().recipientRole == wording.role) {
            return &wording;
        }
    }
    return plain;
}

bool SharedCollabNotification::generateMessageStrings() {
    const CollabClassRow& collab = row();
    const SharedWording* wording = chosenWording();
    msgHTML.clear();
    trayText.clear();
    trayTitle = collab.trayTitle ? localized(*collab.trayTitle) : std::wstring();
    if (wording == nullptr) return true;

    const std::wstring fullName = localized(LocalizedStringId::FullName);
    std::vector<std::wstring> panelArguments;
    for (MessageArgument argument : collab.panelMessage.arguments)
        panelArguments.push_back(argumentText(argument, fullName));
    std::vector<std::wstring> trayArguments;
    for (MessageArgument argument : collab.trayText.arguments)
        trayArguments.push_back(argumentText(argument, fullName));
    if (wording->privateCloud) {
        const std::wstring cloudName = cloudRecordFor(fields().notificationCloudId).name;
        std::wstring escapedName = cloudName;
        (void)escapeXMLEntities(escapedName);
        panelArguments.push_back(escapedName);
        trayArguments.push_back(cloudName);
    }
    msgHTML = formatPlaceholders(localized(wording->panel), panelArguments);
    if (wording->tray) trayText = formatPlaceholders(localized(*wording->tray), trayArguments);
    return true;
}

bool SharedCollabNotification::takeActionOnItem(const std::wstring& message) {
    if (!shared_.opensFolder) return CollabNotification::takeActionOnItem(message);
    if (row().clicks.reading != ClickIndex::Ignored) {
        // Only the folder's link goes to the Files panel; the profile and the rest are the row's.
        XMLParser parser;
        std::wstring itemIndex;
        if (!parser.initWithXMLString(message) ||
            !parser.stringValueForXQuery(L"//actionMessage/itemIndex", itemIndex) || itemIndex != L"0") {
            return CollabNotification::takeActionOnItem(message);
        }
    }
    sendFeedReadEvent();
    return openFolder(shared_.folderClickTrace);
}

bool SharedCollabNotification::takeActionOnOSTrayItem(const std::wstring& message) {
    if (!shared_.trayOpensObject) return CollabNotification::takeActionOnOSTrayItem(message);
    if (shared_.opensFolder) return openFolder(shared_.folderTrayTrace);
    std::wstring address;
    collabServices().underStoreLock([&] { address = fields().notificationTargetURL; });
    if (address.empty()) return false;
    (void)openObjectPage(address, row().activitySuffix);
    return true;
}

bool SharedCollabNotification::openFolder(const wchar_t* trace) const {
    CollabPayloadFields current;
    collabServices().underStoreLock([&] { current = fields(); });
    if (current.notificationTargetURL.empty()) return false;
    if (!hasScheme(current.notificationTargetURL, {L"http", L"https"})) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"%s : folder address is not http or https. Not opened",
                       row().className);
        return false;
    }
    const std::wstring body = openFolderRequestBody(current.notificationTargetURL, current.notificationCloudId);
    if (trace) orra::logPanel(orra::LogLevel::Debug, kComponent, trace, body);
    if (PanelServices* services = GlobalContext::getInstance().services()) {
        (void)services->sendToApplet(L"FilesPanel_BL", L"1.0", L"openFolderForCloud", body, Delivery::OneWay);
    }
    return true;
}

bool SharedCollabNotification::isAddressAllowed(const std::wstring& url) const {
    if (CollabNotification::isAddressAllowed(url)) return true;
    std::wstring cloudId;
    collabServices().underStoreLock([&] { cloudId = fields().notificationCloudId; });
    return isCloudOwnAddress(cloudId, url);
}

bool SharedCollabNotification::takeAcceptRejectActionViaHttp(const std::wstring& message) {
    if (!shared_.answersOverHttp) return CollabNotification::takeAcceptRejectActionViaHttp(message);
    const CollabClassRow& collab = row();
    if (collab.clickTrace) orra::logPanel(orra::LogLevel::Debug, kComponent, collab.clickTrace, message);
    XMLParser parser;
    if (!parser.initWithXMLString(message)) {
        if (collab.clickParseFailure)
            orra::logPanel(orra::LogLevel::Error, kComponent, collab.clickParseFailure, message);
        return false;
    }
    std::wstring itemIndex = L"2";
    std::wstring body;
    (void)parser.stringValueForXQuery(L"//itemIndex", itemIndex);
    (void)parser.stringValueForXQuery(L"//xmlbody", body);
    const std::optional<long long> index = clickIndexNumber(itemIndex);
    if (!index) return false;
    if (*index != 0 && *index != 1) return true;
    const bool accept = *index == 1;

    ActionRequest request;
    std::wstring notificationId;
    std::wstring cloudId;
    bool privateRoad = false;
    collabServices().underStoreLock([&] {
        privateRoad = type == shared_.family->privateType;
        if (!privateRoad) return;
        request = accept ? fields().acceptRequest : fields().rejectRequest;
        notificationId = id;
        cloudId = fields().notificationCloudId;
        setState(NotificationState::InProgress);
    });
    // The public road answers through the panel UI's own call: nothing was done here, so nothing is reported.
    if (!privateRoad) return false;

    // The call carries the user's token: only over https, to an allowed server or the cloud's own address.
    uint32_t result = kHTTPInvalidURL;
    if (hasScheme(request.url, {L"https"}) && isAddressAllowed(request.url)) {
        result = sendInvitationActionViaHttp(request, body, cloudOwnPatterns(cloudId));
    } else {
        orra::logPanel(orra::LogLevel::Warn, kComponent,
                       L"%s : request address is not https or not allowed. Not sent", collab.className);
    }
    sendToUI(xmlRecordText({L"htmlContent",
                            {},
                            {},
                            {{L"messageName", L"processSuccessFailureResponseViaHttp"},
                             {L"htmlData",
                              {},
                              {},
                              {{L"id", notificationId},
                               {L"previousState", accept ? L"WAIT_ACCEPT" : L"WAIT_REJECT"},
                               {L"response", std::to_wstring(result)}}}}}));
    sendInvitationEvent(accept ? L"QSLC_UC_ACCEPT_REQUEST" : L"QSLC_UC_REJECT_REQUEST", accept ? L"Accept" : L"Ignore");
    return true;
}
