#include "notifications/apps/AppsNotificationUpdated.h"

#include "engine/TextTruncation.h"
#include "notifications/apps/ClickActions.h"
#include "notifications/apps/TimelineFragment.h"

namespace {

using orra::LogLevel;

constexpr size_t kTrayNameLength = 36;
constexpr size_t kTrayNameWithVersionLength = 30;

constexpr PayloadField<UpdatedFields> kUpdatedFields[] = {
    {{"//product/updateVersion", WhenAbsent::Keeps, LogLevel::Warn,
      L"No App Update version found in notification.. %s"},
     &UpdatedFields::updateVersion},
    {{"//product/isSelfUpdate", WhenAbsent::Clears, LogLevel::Debug}, &UpdatedFields::isSelfUpdate},
    {{"//product/isAutoUpdate", WhenAbsent::Clears, LogLevel::Debug}, &UpdatedFields::isAutoUpdate},
};

}  // namespace

AppsNotificationUpdated::AppsNotificationUpdated() = default;
AppsNotificationUpdated::~AppsNotificationUpdated() = default;

bool AppsNotificationUpdated::parseNotification(const NotificationEnvelope& envelope) {
    return parseWithOwnFields<UpdatedFields>(envelope, kUpdatedFields, updated) && generateNotificationXML();
}

bool AppsNotificationUpdated::generateNotificationXML() {
    return renderTimelineFragment(*this, L"AppsNotificationUpdated", {{L"serviceIcon", product.iconPath}},
                                  {{L"isSelfUpdate", isManualUpdate() ? L"false" : L"true"}},
                                  notificationXML);
}

bool AppsNotificationUpdated::generateMessageStrings() {
    const std::wstring name = markupText(product.productName);
    const std::wstring& rawName = product.productName;
    if (isManualUpdate()) {
        const std::wstring nameMarkup =
            product.prodInfoURL.empty() ? strongMarkup(name) : anchorMarkup(L"0", name);
        if (updated.updateVersion.empty()) {
            trayText = localizedText(LocalizedStringId::Tray_ProductUpdatedNoVersion,
                                     {truncateTextWithEllipsis(rawName, kTrayNameLength)});
            msgHTML = localizedText(LocalizedStringId::ProductUpgradedNoVersion, {nameMarkup});
        } else {
            trayText = localizedText(
                LocalizedStringId::Tray_ProductUpdatedVersion,
                {truncateTextWithEllipsis(rawName, kTrayNameWithVersionLength), updated.updateVersion});
            msgHTML = localizedText(LocalizedStringId::ProductUpgradedVersion,
                                    {nameMarkup, markupText(updated.updateVersion)});
        }
        return true;
    }
    trayTitle = localizedText(LocalizedStringId::Skyloft);
    trayText = localizedText(isAutoUpdate() ? LocalizedStringId::Tray_AutoUpdateInstalled
                                            : LocalizedStringId::Tray_SelfUpdateInstalled,
                             {truncateTextWithEllipsis(rawName, kTrayNameLength)});
    if (product.prodInfoURL.empty()) {
        msgHTML = localizedText(LocalizedStringId::ProductUpgradedNoVersion, {strongMarkup(name)});
    } else {
        msgHTML = joinedText({localizedText(LocalizedStringId::ProductUpgradedNoVersion, {name}), kLinkSeparator,
                              anchorMarkup(L"0", localizedText(LocalizedStringId::WhatNewProduct))});
    }
    return true;
}

bool AppsNotificationUpdated::takeActionOnItem(const std::wstring& /*message*/) {
    return actOnClick([&](ClickActions& actions) {
        if (!product.prodInfoURL.empty()) actions.openPage(product.prodInfoURL, PageRoute::JumpWithToken);
        actions.postEvent(analyticsEvent(L"QSLC_LOBBY_FEED_READ",
                                         {{L"QSLC_NotificationType", L"TimeLineEntry"},
                                          {L"QSLC_newsFeed_type", L"ProductUpdatedNotification"}}));
        return true;
    });
}

bool AppsNotificationUpdated::takeActionOnOSTrayItem(const std::wstring& /*message*/) {
    return actOnClick([&](ClickActions& actions) {
        actions.switchTab(isManualUpdate() ? kAppsTab : kLobbyTab);
        return true;
    });
}
