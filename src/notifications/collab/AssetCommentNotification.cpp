#include "notifications/collab/AssetCommentNotification.h"

#include "engine/GlobalContext.h"
#include "engine/LocalizedStrings.h"
#include "engine/NotificationEnvelope.h"
#include "engine/UrlAllowList.h"
#include "engine/XmlEscaping.h"
#include "notifications/collab/AssetAddress.h"
#include "notifications/collab/AssetThumbnailJob.h"
#include "notifications/collab/CollabServices.h"
#include "notifications/collab/SharedCollabNotification.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

std::wstring localized(LocalizedStringId id) {
    return GlobalContext::getInstance().localizedStrings.get(id);
}

const Json::Value* member(const Json::Value& object, const char* name) {
    return object.isObject() ? object.find(name, name + std::char_traits<char>::length(name)) : nullptr;
}

bool isHttpsAddress(const std::wstring& url) {
    const std::optional<ParsedUrl> parsed = parseUrl(url);
    return parsed && parsed->scheme == L"https";
}

}  // namespace

AssetCommentNotification::AssetCommentNotification(const CollabClassRow& row, const AssetCommentClass& kind)
    : CollabNotification(row), kind_(kind) {}

AssetCommentNotification::~AssetCommentNotification() {
    if (!registeredAsset_.empty()) kind_.map().forget(registeredAsset_, this);
}

std::optional<AssetCommentNotification::CommentFields> AssetCommentNotification::readComment(
    const NotificationEnvelope& envelope, const std::wstring& className) {
    Json::Value root;
    const std::optional<std::wstring> payloadText = envelope.payload();
    if (!payloadText || !parsePayloadJson(*payloadText, root)) return std::nullopt;
    const Json::Value* comment = member(root, "comment");
    if (comment == nullptr) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"failed to get comment from %s notification.. %s", className,
                       envelope.text());
        return std::nullopt;
    }
    CommentFields fields;
    fields.commentRaw = payloadScalarText(*comment);
    fields.comment = fields.commentRaw;
    (void)escapeXMLEntities(fields.comment);
    if (const Json::Value* asset = member(root, "asset")) {
        if (const Json::Value* region = member(*asset, "region")) fields.region = payloadScalarText(*region);
        if (const Json::Value* url = member(*asset, "url")) {
            const AssetReference reference = parseAssetURL(payloadScalarText(*url));
            fields.assetId = reference.assetId;
            fields.location = reference.location;
        }
    }
    return fields;
}

bool AssetCommentNotification::parseNotification(const NotificationEnvelope& envelope) {
    const std::optional<CommentFields> read = readComment(envelope, row().className);
    if (!read) return false;
    // The map's entry is known before the fragment is made, so a thumbnail on disk shows at once; a refused
    // envelope leaves the object, and its place in the map, as they were.
    AssetThumbnailMap& map = kind_.map();
    const std::shared_ptr<AssetCommentNotification> self =
        std::static_pointer_cast<AssetCommentNotification>(weak_from_this().lock());
    const AssetThumbnailMap::Registration registration =
        map.registerNotification(read->assetId, {envelope.id(), this, std::weak_ptr<ThumbnailViewer>(self)});
    const CommentFields before{comment_, commentRaw_, region_, assetId_, location_};
    const std::wstring pathBefore = thumbnailPath_;
    comment_ = read->comment;
    commentRaw_ = read->commentRaw;
    region_ = read->region;
    assetId_ = read->assetId;
    location_ = read->location;
    thumbnailPath_ = registration.thumbnailPath;
    if (!CollabNotification::parseNotification(envelope)) {
        if (registration.needsDownload) map.markFailed(read->assetId, registration.download);
        if (read->assetId != registeredAsset_) map.forget(read->assetId, this);
        comment_ = before.comment;
        commentRaw_ = before.commentRaw;
        region_ = before.region;
        assetId_ = before.assetId;
        location_ = before.location;
        thumbnailPath_ = pathBefore;
        return false;
    }
    if (!registeredAsset_.empty() && registeredAsset_ != assetId_) map.forget(registeredAsset_, this);
    registeredAsset_ = assetId_;
    if (registration.needsDownload) queueThumbnail(registration.download);
    return true;
}

void AssetCommentNotification::queueThumbnail(uint64_t download) {
    // The job marks the entry failed when it is dropped without running.
    auto job = std::make_shared<AssetThumbnailJob>(
        kind_.map(), AssetThumbnailRequest{assetId_, location_, region_, fields().notificationTargetURL}, download);
    const std::shared_ptr<JobsManager> jobs = GlobalContext::getInstance().jobManager();
    if (!jobs) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"%s::parseNotification : jobManager not initialized.",
                       row().className);
        return;
    }
    if (!jobs->startThreads()) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"%s::parseNotification : Error initializing jobManager.",
                       row().className);
        return;
    }
    (void)jobs->enqueueJob(std::move(job));
}

void AssetCommentNotification::showThumbnail(const std::wstring& path) {
    thumbnailPath_ = path;
    notificationXML.clear();
    (void)generateNotificationXML();
}

bool AssetCommentNotification::generateNotificationXML() {
    // The type the panel knows, for the time of the render.
    const std::wstring received = type;
    if (kind_.presentedFrom && type == kind_.presentedFrom) type = kind_.presentedAs;
    const bool rendered = CollabNotification::generateNotificationXML();
    type = received;
    if (!rendered) return false;
    XMLParser parser;
    XMLElement root;
    XMLElement payloadElement;
    std::wstring xml;
    if (!parser.initWithXMLString(notificationXML) || !parser.getRootNode(root)) return false;
    (void)parser.addChildToNode(L"payload", L"", root, payloadElement);
    if (!thumbnailPath_.empty()) (void)parser.addChildToNode(L"projectIcon", thumbnailPath_, payloadElement);
    (void)parser.addChildToNode(L"comment", formatPlaceholders(localized(LocalizedStringId::Quotes), {comment_}),
                                payloadElement);
    if (!parser.getXMLString(xml)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", row().className);
        return false;
    }
    notificationXML = std::move(xml);
    return true;
}

bool AssetCommentNotification::generateMessageStrings() {
    const CollabPayloadFields& read = fields();
    const std::wstring fullName = localized(LocalizedStringId::FullName);
    const std::wstring panelName =
        formatPlaceholders(fullName, {read.notificationUserFirstName, read.notificationUserLastName});
    const std::wstring trayName =
        formatPlaceholders(fullName, {read.notificationUserFirstNameRaw, read.notificationUserLastNameRaw});
    const std::wstring assetLink = kind_.assetLinkAlways || !read.notificationTargetURL.empty()
                                       ? L"<a id=\"0\">" + read.notificationFolderName + L"</a>"
                                       : L"<b>" + read.notificationFolderName + L"</b>";
    const bool privateCloud = !read.notificationCloudId.empty() && kind_.privatePanelText;
    if (privateCloud) {
        std::wstring cloudName = cloudRecordFor(read.notificationCloudId).name;
        const std::wstring cloudNameRaw = cloudName;
        (void)escapeXMLEntities(cloudName);
        msgHTML = formatPlaceholders(localized(*kind_.privatePanelText), {panelName, assetLink, cloudName});
        trayText = formatPlaceholders(localized(*kind_.privateTrayText),
                                      {trayName, read.notificationFolderNameRaw, cloudNameRaw, commentRaw_});
    } else {
        msgHTML = formatPlaceholders(localized(kind_.panelText), {panelName, assetLink});
        trayText = formatPlaceholders(localized(kind_.trayText), {trayName, read.notificationFolderNameRaw, commentRaw_});
    }
    trayTitle = row().trayTitle ? localized(*row().trayTitle) : std::wstring();
    return true;
}

bool AssetCommentNotification::takeActionOnItem(const std::wstring& message) {
    CollabServices& services = collabServices();
    if (row().feedReadType) {
        AnalyticsEventData event;
        event.eventCode = L"QSLC_LOBBY_FEED_READ";
        (void)event.addParam(L"QSLC_NotificationType", L"TimeLineEntry");
        (void)event.addParam(L"QSLC_newsFeed_type", row().feedReadType);
        services.sendAnalyticsEvent(event);
    }
    XMLParser parser;
    std::wstring itemIndex;
    if (!parser.initWithXMLString(message) || !parser.stringValueForXQuery(L"//actionMessage/itemIndex", itemIndex))
        return false;
    if (itemIndex != L"10") return openAssetPage();
    std::wstring profile;
    services.underStoreLock([&] { profile = fields().notificationUserURL; });
    if (profile.empty()) return false;
    (void)services.launchProfile(profile);
    return true;
}

bool AssetCommentNotification::takeActionOnOSTrayItem(const std::wstring& /*message*/) {
    return openAssetPage();
}

bool AssetCommentNotification::openAssetPage() const {
    CollabServices& services = collabServices();
    std::wstring address;
    std::wstring cloudId;
    services.underStoreLock([&] {
        address = fields().notificationTargetURL;
        cloudId = fields().notificationCloudId;
    });
    if (address.empty()) return false;
    if (cloudId.empty()) return openObjectPage(address, true);
    // A private cloud's page opens signed in as the cloud's own client: over https only.
    if (!isHttpsAddress(address)) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"%s : the asset page is not https. Not opened : %s",
                       row().className, address);
        return false;
    }
    const CloudRecord cloud = cloudRecordFor(cloudId);
    JumpURLRequest request;
    request.clientId = cloud.jumpTargetClientId;
    request.redirectURI = address;
    request.scope = cloud.jumpTargetScope;
    request.responseType = L"code";
    (void)services.openJumpURL(request);
    return true;
}
