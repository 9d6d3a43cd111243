#include "engine/AnalyticsEvents.h"

#include <utility>
#include <vector>

#include "engine/PanelServices.h"
#include "utils/LogSink.h"

namespace {

constexpr wchar_t kComponent[] = L"Analytics";
constexpr wchar_t kNullSubCode[] = L"NULL_SUB_CODE";

enum class SubCode { Unchanged, Null };
enum class ProductFields { None, Lobby, UC, UCUpdateAll };

struct CompletionRule {
    std::vector<const wchar_t*> codes;
    SubCode subCode;
    ProductFields fields;
};

const std::vector<CompletionRule>& completionRules() {
    static const std::vector<CompletionRule> rules = {
        {{L"QSLC_LOBBY_FEED_READ"}, SubCode::Null, ProductFields::Lobby},
        {{L"QSLC_LOBBY_QS_DL_APP", L"QSLC_LOBBY_QS_DL_APP_SKIP", L"QSLC_LOBBY_QS_ADD_FILE",
          L"QSLC_LOBBY_QS_ADD_FILE_SKIP", L"QSLC_LOBBY_QS_ADD_FONT", L"QSLC_LOBBY_QS_ADD_FONT_SKIP",
          L"QSLC_LOBBY_QS_LINK_PF", L"QSLC_LOBBY_QS_LINK_PF_SKIP"},
         SubCode::Unchanged,
         ProductFields::Lobby},
        {{L"QSLC_UC_ACCEPT_REQUEST", L"QSLC_UC_REJECT_REQUEST", L"QSLC_UC_ACCEPT_ALL"}, SubCode::Null,
         ProductFields::UC},
        {{L"QSLC_UC_UPDATE_ALL"}, SubCode::Null, ProductFields::UCUpdateAll},
        {{L"QSLC_UC_ERRORS", L"QSLC_UC_VISITS", L"QSLC_UC_ACTION_TYPE"}, SubCode::Unchanged, ProductFields::UC},
    };
    return rules;
}

const CompletionRule* ruleFor(const std::wstring& code) {
    for (const CompletionRule& rule : completionRules()) {
        for (const wchar_t* listed : rule.codes) {
            if (code == listed) return &rule;
        }
    }
    return nullptr;
}

struct FeedTypeRow {
    const wchar_t* type;
    const wchar_t* subType;  // none: any sub-type
    const wchar_t* feedType;
    const wchar_t* collabType;
};

constexpr wchar_t kPortfoly[] = L"com.quillon.portfoly.v1";
constexpr wchar_t kNimbulo[] = L"com.quillon.nimbulo.v1";
constexpr wchar_t kDesignLibrary[] = L"com.quillon.designlibrary.v1";
constexpr wchar_t kApps[] = L"APPS_NOTIFICATIONS";

constexpr FeedTypeRow kFeedTypes[] = {
    {kPortfoly, L"notification.project.comment", L"PortfolyProjectComment", L""},
    {kPortfoly, L"notification.project.appreciated", L"PortfolyProjectAppreciated", L""},
    {kPortfoly, L"notification.project.collection.add", L"PortfolyProjectAddedToCollection", L""},
    {kPortfoly, L"notification.wip.comment", L"PortfolyProjectWIPComment", L""},
    {kPortfoly, L"notification.collection.follower", L"PortfolyCollectionFollower", L""},
    {kPortfoly, L"notification.user.follower", L"PortfolyUserFollower", L""},
    {kPortfoly, L"notification.user.social.friend.join", L"PortfolyUserSocialFriendJoin", L""},
    {kPortfoly, L"invitation.feedback.circle", L"PortfolyFeedbackCircleInvite", L"Portfoly_ReqOrInvite"},
    {kPortfoly, L"invitation.coown.project", L"PortfolyCoOwnProjectInvite", L"Portfoly_ReqOrInvite"},
    {kPortfoly, L"invitation.coown.collection", L"PortfolyCoOwnCollectionInvite", L"Portfoly_ReqOrInvite"},
    {kNimbulo, L"sharing.invite", L"FolderCollaborationInvite", L"SL_Invites"},
    {kNimbulo, L"sharing.invite.accept.self", L"FolderCollabAcceptSelf", L""},
    {kNimbulo, L"sharing.invite.accept.other", L"FolderCollabAcceptOther", L""},
    {kNimbulo, L"notification.asset.comment", L"FolderCollabAssetComment", L""},
    {kDesignLibrary, L"sharing.invite", L"DesignLibraryInvite", L"DesignLibrary_ReqOrInvite"},
    {kDesignLibrary, L"sharing.invite.accept.self", L"DesignLibraryAcceptSelf", L""},
    {kDesignLibrary, L"sharing.invite.accept.other", L"DesignLibraryAcceptOther", L""},
    {kApps, L"UPDATES_AVAILABLE_NOTIFICATIONS", L"AppsUpdatesAvailable", L"App_Updates"},
    {kApps, L"NEWAPP_AVAILABLE_NOTIFICATIONS", L"AppsNewAppAvailable", L"App_Updates"},
    {kApps, L"APP_INSTALL_NOTIFICATIONS", L"ProductInstallNotification", L""},
    {kApps, L"UPDATE_INSTALL_NOTIFICATIONS", L"ProductUpdatedNotification", L""},
    {L"FONTS_NOTIFICATIONS", nullptr, L"FontGlyphlinkUpdates", L""},
    {L"ADDON_NOTIFICATIONS", nullptr, L"AddOnsNotificationStatus", L""},
    {L"com.quillon.qslc.generic.v1", nullptr, L"CustomNotifications", L""},
};

}  // namespace

void completeAnalyticsEvent(AnalyticsEventData& event, const EnvironmentInfo& environment) {
    event.params.emplace_back(L"OS", environment.os);
    event.params.emplace_back(L"OSVersion", environment.osVersion);
    event.params.emplace_back(L"OS_Lang", environment.osLanguage);
    const CompletionRule* rule = ruleFor(event.eventCode);
    if (rule == nullptr) {
        return;
    }
    if (rule->subCode == SubCode::Null) {
        event.eventSubCode = kNullSubCode;
    }
    switch (rule->fields) {
        case ProductFields::Lobby:
            event.params.emplace_back(L"Product_ID", L"Lobby");
            event.params.emplace_back(L"Product_Version", environment.productVersion);
            event.params.emplace_back(L"Product_Language", environment.osLanguage);
            break;
        case ProductFields::UCUpdateAll:
            event.params.emplace_back(L"QSLC_newsFeed_type", L"ProductUpdated");
            event.params.emplace_back(L"Product_ID", L"UC");
            break;
        case ProductFields::UC:
            event.params.emplace_back(L"Product_ID", L"UC");
            break;
        case ProductFields::None:
            break;
    }
}

void sendAnalyticsEvent(AnalyticsEventData& event) {
    GlobalContext& context = GlobalContext::getInstance();
    PanelServices* services = context.services();
    if (services == nullptr) {
        return;
    }
    completeAnalyticsEvent(event, context.environmentInfo.get());
    std::wstring xml;
    if (!event.toXml(xml)) {
        return;
    }
    orra::logPanel(orra::LogLevel::Trace, kComponent, L"Sending Analytics event : %s", xml);
    (void)services->sendToApplet(L"Analytics_CoreExt", L"1.0", L"qslc.analytics.ets.sendEvent", xml,
                                 Delivery::Synchronous);
}

bool getAnalyticsFeedType(std::wstring& feedType, std::wstring& collabType, const std::wstring& type,
                          const std::wstring& subType) {
    feedType.clear();
    collabType.clear();
    bool namespaceListed = false;
    for (const FeedTypeRow& row : kFeedTypes) {
        if (type != row.type) continue;
        namespaceListed = true;
        if (row.subType == nullptr || subType == row.subType) {
            feedType = row.feedType;
            collabType = row.collabType;
            return true;
        }
    }
    return namespaceListed;
}
