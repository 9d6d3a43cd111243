#include "notifications/apps/AppsNotificationInstalled.h"

#include "engine/TextTruncation.h"
#include "notifications/apps/ClickActions.h"
#include "notifications/apps/TimelineFragment.h"

namespace {

using orra::LogLevel;

constexpr size_t kTrayNameLength = 36;

constexpr PayloadField<InstalledFields> kInstalledFields[] = {
    {{"//product/launchPath", WhenAbsent::Keeps, LogLevel::Warn,
      L"No App launch path found in notification.. %s"},
     &InstalledFields::launchPath},
    {{"//product/ProdTutorialURL", WhenAbsent::Keeps, LogLevel::Warn,
      L"No App tutorial link found in notification.. %s"},
     &InstalledFields::prodTutorialURL},
    {{"//product/willLaunch", WhenAbsent::Keeps, LogLevel::Warn,
      L"No Will Launch parameter found in notification.. %s"},
     &InstalledFields::willLaunch},
};

}  // namespace

AppsNotificationInstalled::AppsNotificationInstalled() = default;
AppsNotificationInstalled::~AppsNotificationInstalled() = default;

bool AppsNotificationInstalled::parseNotification(const NotificationEnvelope& envelope) {
    return parseWithOwnFields<InstalledFields>(envelope, kInstalledFields, installed) &&
           generateNotificationXML();
}

bool AppsNotificationInstalled::generateNotificationXML() {
    return renderTimelineFragment(*this, L"AppsNotificationInstalled", {{L"serviceIcon", product.iconPath}},
                                  {}, notificationXML);
}

bool AppsNotificationInstalled::generateMessageStrings() {
    const std::wstring name = spanMarkup(L"prodName", markupText(product.productName));
    if (installed.prodTutorialURL.empty()) {
        msgHTML = localizedText(LocalizedStringId::ProductInstalled, {strongMarkup(name)});
    } else {
        msgHTML = joinedText({localizedText(LocalizedStringId::ProductInstalled, {name}), kLinkSeparator,
                              anchorMarkup(L"1", localizedText(LocalizedStringId::ProductInstalledTutorial))});
    }
    trayTitle = localizedText(LocalizedStringId::Skyloft);
    trayText =
        localizedText(installed.willLaunch == L"true" ? LocalizedStringId::Tray_ProductInstalledandLaunched
                                                      : LocalizedStringId::Tray_ProductInstalled,
                      {truncateTextWithEllipsis(product.productName, kTrayNameLength)});
    return true;
}

bool AppsNotificationInstalled::takeActionOnItem(const std::wstring& message) {
    return actOnPanelLink(
        message, L"1", [&] { return installed.prodTutorialURL; },
        [&] {
            return analyticsEvent(L"QSLC_LEARN_TUT", {{L"QSLC_LearnTut_Source", L"Lobby"},
                                                      {L"QSLC_NotificationType", L"TimeLineEntry"},
                                                      {L"QSLC_newsFeed_type", L"ProductInstallNotification"},
                                                      {L"Product_ID", product.productName},
                                                      {L"Product_Version", product.version},
                                                      {L"Product_Language", product.productLanguage}});
        });
}

bool AppsNotificationInstalled::takeActionOnOSTrayItem(const std::wstring& /*message*/) {
    return actOnClick([](ClickActions& actions) {
        actions.switchTab(kAppsTab);
        return true;
    });
}
