#include "notifications/apps/AppsNotificationUpdatesAvailable.h"

#include "engine/AnalyticsEvents.h"

namespace {

constexpr int32_t kAppUpdate = 3;
constexpr int32_t kWhatsNew = 1;

constexpr const wchar_t* kCancelledModes[] = {L"update"};
constexpr ProgressWord kProgressWords[] = {
    {L"Waiting", LocalizedStringId::Waiting},
    {L"Cancelling", LocalizedStringId::Cancelling},
    {L"Finishing", LocalizedStringId::Finishing},
};

constexpr AppUpdateKind kUpdatesAvailable{
    .className = L"AppsNotificationUpdatesAvailable",
    .count = GlobalContext::AppsPanelCount::Updates,
    .ignoreProperty = L"userActionIgnoreUpdate",
    .installMode = L"update",
    .installLog = L"user selected to install an update...Sending message to Apps BL : %s.",
    .alreadyInProgressLog = L"user selected to install an update... But update already in progress... : %s.",
    .cancelAction = L"CancelUpdate",
    .feedType = L"AppsUpdatesAvailable",
    .failedText = LocalizedStringId::UpdateFailed,
    .cancelledModes = kCancelledModes,
    .progressWords = kProgressWords,
    .uninstallReportsIgnored = true,
};

void post(AfterUnlockSteps& steps, AnalyticsEventData event) {
    steps.push_back([event = std::move(event)]() mutable { sendAnalyticsEvent(event); });
}

}  // namespace

AppsNotificationUpdatesAvailable::AppsNotificationUpdatesAvailable()
    : AppUpdateNotification(kUpdatesAvailable) {}
AppsNotificationUpdatesAvailable::~AppsNotificationUpdatesAvailable() = default;

bool AppsNotificationUpdatesAvailable::readKindFields(XMLParser& payload, const std::wstring& /*payloadText*/,
                                                      AppUpdateFields& own) const {
    std::wstring text;
    own.updateKind = payload.stringValueForXQuery(L"//product/updateType", text) && text == L"AppUpdate"
                         ? kAppUpdate
                         : kWhatsNew;
    text = L"false";
    (void)payload.stringValueForXQuery(L"//product/rebootRequired", text);
    if (text == L"true" || text == L"false") own.rebootRequired = text == L"true";
    own.releaseNotes.clear();
    int32_t count = 0;
    (void)payload.getNodeListForXQuery(L"//product/updatesInfo/infoList/info", &count);
    for (int32_t index = 0; index < count; ++index) {
        std::wstring note;
        if (payload.stringValueForXQuery(
                L"//product/updatesInfo/infoList/info[" + std::to_wstring(index) + L"]", note))
            own.releaseNotes.push_back(std::move(note));
    }
    return true;
}

FragmentChildren AppsNotificationUpdatesAvailable::payloadChildren() const {
    FragmentChildren children;
    if (fields.rebootRequired)
        children.emplace_back(L"restartRequiredString", localizedText(LocalizedStringId::RestartRequired));
    children.insert(children.end(), {{L"positiveItem", localizedText(LocalizedStringId::Action_Update)},
                                     {L"negativeItem", localizedText(LocalizedStringId::Action_Ignore)},
                                     {L"moreInfoLink", localizedText(LocalizedStringId::MoreInformation)},
                                     {L"releaseNotesString", localizedText(LocalizedStringId::WhatNew)},
                                     {L"pendingString", localizedText(LocalizedStringId::Waiting)},
                                     {L"closeString", localizedText(LocalizedStringId::Close)}});
    if (fields.updateKind == kAppUpdate) children.emplace_back(L"updateType", L"AppUpdate");
    return children;
}

void AppsNotificationUpdatesAvailable::addToPayload(XMLParser& fragment, const XMLElement& payload) const {
    XMLElement notes;
    (void)fragment.addChildToNode(L"releaseNotes", L"", payload, notes);
    // A note is shown as markup, like the product name: its text is escaped once for it.
    for (const std::wstring& note : fields.releaseNotes)
        (void)fragment.addChildToNode(L"note", markupText(note), notes);
}

std::wstring AppsNotificationUpdatesAvailable::whatsNewPage() const {
    return fields.updateKind == kAppUpdate ? product.prodInfoURL : std::wstring();
}

void AppsNotificationUpdatesAvailable::decideOwnItem(int32_t item, AfterUnlockSteps& steps) {
    if (item == 16) {
        post(steps, actionEvent(L"Close"));
    } else if (item == 17) {
        if (!productLinkURL.empty())
            steps.push_back([page = productLinkURL] {
                (void)openCheckedPage({page, PageRoute::JumpWithCode});
            });
        post(steps, actionEvent(L"MoreInformation"));
    }
}

void AppsNotificationUpdatesAvailable::takeCompletion(const XMLStringMap& object, XMLParser& fragment,
                                                      const XMLElement& payload) {
    if (const auto link = object.find(L"productLinkURL"); link != object.end()) productLinkURL = link->second;
    for (const wchar_t* replaced : {L"//payload/releaseNotesString", L"//payload/restartRequiredString"}) {
        if (const XMLElement node = fragment.getNodeForXQuery(replaced)) (void)fragment.deleteNode(node);
    }
    (void)fragment.addChildToNode(L"releaseNotesString", localizedText(LocalizedStringId::MoreInformation),
                                  payload);
}
