/*
 * Turns fixed tables into the XML texts with which the panel registers for the messages and
 * notification kinds it wants. Each table of kinds becomes one request: observer() makes an
 * element of a row, and registration() gathers the elements and adds the namespace. The list of
 * message names becomes a separate document. Nothing is stored between calls, so the two public
 * functions can be called in any order and repeatedly.
 */
#include "processor/ObserverRegistration.h"

#include "host/XmlRecord.h"

namespace {

// The pinned group's name comes last: the container routes every property change by these names, so
// without it the pinned items that the panel asks for could never be delivered.
constexpr const wchar_t* kMessageTypes[] = {
    L"qslc.lobby.BL.Notifications.Group.Load.Timeline",
    L"qslc.lobby.BL.Notifications.Group.Load.UpdatesRequests",
    L"qslc.lobby.BL.Notifications.Group.Load.History",
    L"qslc.lobby.BL.Notifications.UpdatesRequests",
    L"qslc.lobby.BL.Notifications.Updates.Data",
    L"qslc.lobby.BL.Notifications.Timeline",
    L"qslc.lobby.BL.Notifications.Timeline.Data",
    L"qslc.serverTimestamp",
    L"qslc.lobby.BL.Notifications.ShowUpdatesAndRequestsView",
    L"qslc.lobby.BL.Notifications.Group.Load.Pinned",
};

// Holds pointers to literals so that the tables can be constexpr. A part that does not apply is an
// empty string and not nullptr, because observer() reads the first character of both.
struct ObservedKind {
    const wchar_t* type;
    const wchar_t* subType;  // empty: every sub-type of the type
};

// A row is a pair, so the same sub-type is listed again for each type that uses it. The invitation
// itself, "sharing.invite", belongs to the table below; the acceptances belong here.
constexpr ObservedKind kTimelineKinds[] = {
    {L"com.quillon.portfoly.v1", L"notification.project.appreciated"},
    {L"com.quillon.portfoly.v1", L"notification.project.comment"},
    {L"com.quillon.portfoly.v1", L"notification.project.collection.add"},
    {L"com.quillon.portfoly.v1", L"notification.wip.comment"},
    {L"com.quillon.portfoly.v1", L"notification.collection.follower"},
    {L"com.quillon.portfoly.v1", L"notification.user.follower"},
    {L"com.quillon.portfoly.v1", L"notification.user.social.friend.join"},
    {L"FONTS_NOTIFICATIONS", L"GLYPH_LINK"},
    {L"com.quillon.nimbulo.v1", L"sharing.invite.accept.other"},
    {L"com.quillon.nimbulo.v1", L"notification.asset.comment"},
    {L"com.quillon.nimbulo.v1", L"sharing.collaboration.updaterole"},
    {L"com.quillon.slep.v1", L"sharing.invite.accept.other"},
    {L"com.quillon.slep.v1", L"notification.asset.comment"},
    {L"com.quillon.slep.v1", L"sharing.collaboration.updaterole"},
    {L"com.quillon.designlibrary.v1", L"sharing.invite.accept.self"},
    {L"com.quillon.designlibrary.v1", L"sharing.invite.accept.other"},
    {L"com.quillon.designlibrary.v1", L"sharing.collaboration.updaterole"},
    {L"com.quillon.slep.designlibrary.v1", L"sharing.invite.accept.self"},
    {L"com.quillon.slep.designlibrary.v1", L"sharing.invite.accept.other"},
    {L"com.quillon.slep.designlibrary.v1", L"sharing.collaboration.updaterole"},
    {L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS"},
    {L"APPS_NOTIFICATIONS", L"UPDATE_INSTALL_NOTIFICATIONS"},
    {L"ADDON_NOTIFICATIONS", L"ADDON_STATUS"},
    {L"com.quillon.qslc.generic.v1", L""},
    {L"com.quillon.yonder.production.v1", L"sharing.invite.accept.self"},
    {L"com.quillon.yonder.production.v1", L"sharing.invite.accept.other"},
};

// A type may appear in both tables, as APPS_NOTIFICATIONS does, and the sub-type then decides
// where it arrives. No pair of type and sub-type is in both.
constexpr ObservedKind kUpdatesRequestsKinds[] = {
    {L"com.quillon.portfoly.v1", L"invitation.feedback.circle"},
    {L"com.quillon.portfoly.v1", L"invitation.coown.project"},
    {L"com.quillon.portfoly.v1", L"invitation.coown.collection"},
    {L"com.quillon.nimbulo.v1", L"sharing.invite"},
    {L"com.quillon.slep.v1", L"sharing.invite"},
    {L"com.quillon.designlibrary.v1", L"sharing.invite"},
    {L"com.quillon.slep.designlibrary.v1", L"sharing.invite"},
    {L"APPS_NOTIFICATIONS", L"UPDATES_AVAILABLE_NOTIFICATIONS"},
    {L"APPS_NOTIFICATIONS", L"NEWAPP_AVAILABLE_NOTIFICATIONS"},
    {L"com.quillon.yonder.production.v1", L"sharing.invite"},
};

// One "Observer" element: a type and a sub-type, each only when not empty.
XmlElementSpec observer(const ObservedKind& kind) {
    XmlElementSpec element(L"Observer");
    if (*kind.type)
        element.children.emplace_back(L"type", kind.type);
    // For the row "com.quillon.qslc.generic.v1" with its empty sub-type the element has a type
    // child alone, which asks for all its sub-types.
    if (*kind.subType)
        element.children.emplace_back(L"sub-type", kind.subType);
    return element;
}

// The array length is deduced, so a row can be added to a table without updating a count. The ten
// rows of kUpdatesRequestsKinds give ten Observer elements in table order.
template <size_t N>
std::wstring registration(const ObservedKind (&kinds)[N], const wchar_t* observerNamespace) {
    XmlElementSpec observers(L"Observers");
    for (const ObservedKind& kind : kinds)
        observers.children.push_back(observer(kind));
    return xmlRecordText({L"NEMessage",
                          {},
                          {{L"action", L"RegisterObservers"}},
                          {std::move(observers), {L"observer-namespace", observerNamespace}}});
}

}  // namespace

// Writes the names in array order, one msgType element each.
std::wstring commandCenterMessageTypes() {
    XmlElementSpec root(L"msgTypes");
    for (const wchar_t* name : kMessageTypes)
        root.children.emplace_back(L"msgType", name);
    return xmlRecordText(root);
}

// Both namespaces are also listed in kMessageTypes. If one is renamed here it has to be renamed
// there too, or the container would not route its changes to the panel.
std::vector<std::wstring> observerRegistrations() {
    return {registration(kTimelineKinds, L"qslc.lobby.BL.Notifications.Timeline"),
            registration(kUpdatesRequestsKinds, L"qslc.lobby.BL.Notifications.UpdatesRequests")};
}
