#include "notifications/apps/AppsNotificationNewAppAvailable.h"

#include "utils/LogSink.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

constexpr const wchar_t* kCancelledModes[] = {L"update", L"install", L"Try"};
constexpr ProgressWord kProgressWords[] = {
    {L"Waiting", LocalizedStringId::Waiting},
    {L"Cancelling", LocalizedStringId::Cancelling},
    {L"Finishing", LocalizedStringId::Finishing},
    {L"Extracting", LocalizedStringId::Extracting},
};

constexpr AppUpdateKind kNewAppAvailable{
    .className = L"AppsNotificationNewAppAvailable",
    .count = GlobalContext::AppsPanelCount::NewApps,
    .ignoreProperty = L"userActionIgnoreNewAppUpdate",
    .installMode = L"download",
    .installLog = L"User selected to install an update...Sending message to Apps BL : %s.",
    .alreadyInProgressLog = L"User selected to install an update... But update already in progress... : %s.",
    .cancelAction = L"CancelDownload",
    .feedType = L"AppsNewAppAvailable",
    .failedText = LocalizedStringId::InstallationFailed,
    .cancelledModes = kCancelledModes,
    .progressWords = kProgressWords,
    .uninstallReportsIgnored = false,
};

}  // namespace

AppsNotificationNewAppAvailable::AppsNotificationNewAppAvailable()
    : AppUpdateNotification(kNewAppAvailable) {}
AppsNotificationNewAppAvailable::~AppsNotificationNewAppAvailable() = default;

bool AppsNotificationNewAppAvailable::readKindFields(XMLParser& payload, const std::wstring& payloadText,
                                                     AppUpdateFields& own) const {
    std::wstring updateType;
    // Only a what's-new offer is a new app version.
    if (payload.stringValueForXQuery(L"//product/updateType", updateType) && updateType != L"WhatsNew") {
        orra::logPanel(LogLevel::Error, kComponent, L"Undefined update type... %s", payloadText);
        return false;
    }
    own.updateKind = 1;
    if (!payload.stringValueForXQuery(L"//product/mode", own.mode))
        orra::logPanel(LogLevel::Error, kComponent, L"Undefined mode ... %s", payloadText);
    return true;
}

FragmentChildren AppsNotificationNewAppAvailable::payloadChildren() const {
    std::wstring positive;
    if (fields.mode.empty() || fields.mode == L"install")
        positive = localizedText(LocalizedStringId::Action_Install);
    else if (fields.mode == L"try")
        positive = localizedText(LocalizedStringId::Action_Try);
    FragmentChildren children{{L"positiveItem", std::move(positive)},
                              {L"negativeItem", localizedText(LocalizedStringId::Action_Ignore)}};
    if (!product.prodInfoURL.empty())
        children.emplace_back(L"info", localizedText(LocalizedStringId::WhatNew));
    children.emplace_back(L"pendingString", localizedText(LocalizedStringId::Waiting));
    return children;
}

void AppsNotificationNewAppAvailable::takeCompletion(const XMLStringMap& /*object*/, XMLParser& fragment,
                                                     const XMLElement& /*payload*/) {
    std::wstring xml;
    (void)fragment.getXMLString(xml);
    orra::logPanel(LogLevel::Debug, kComponent, L"Update complete ... Sending COMPLETE to container: %s",
                   xml);
}
