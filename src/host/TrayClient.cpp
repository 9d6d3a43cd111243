#include "host/TrayClient.h"

#include "host/ContainerMessage.h"
#include "host/HostSend.h"

namespace {

const AppletAddress kTrayExtension{L"TrayNotificationManager_CoreExt", L"1.0", {}};

void fillIfEmpty(std::wstring& field, const std::wstring& value) {
    if (field.empty())
        field = value;
}

}  // namespace

TrayClient::TrayClient(const CallbackBlock* callbacks, AppletAddress identity)
    : callbacks_(callbacks), identity_(std::move(identity)) {}

std::wstring TrayClient::deliver(const wchar_t* type, const AppletAddress& target, const std::wstring& name,
                                 const std::wstring& payload) {
    ContainerMessage message = makeContainerMessage(type, identity_, target, name, payload, 1);
    return sendThroughHost(callbacks_, message);
}

std::wstring TrayClient::showTrayNotification(TrayNotificationData& notification) {
    fillIfEmpty(notification.receiver.id, identity_.id);
    fillIfEmpty(notification.receiver.version, identity_.version);
    fillIfEmpty(notification.receiver.instanceId, identity_.instanceId);
    return deliver(L"Applet", kTrayExtension, L"ShowTrayNotification", recordPayload(notification));
}

std::wstring TrayClient::removeTrayNotification(const std::wstring& payload) {
    return deliver(L"Applet", kTrayExtension, L"RemoveTrayNotification", payload);
}

bool TrayClient::sendCommandCenterMessage(const std::wstring& name, const std::wstring& payload,
                                          const std::wstring& targetID, const std::wstring& targetVersion,
                                          const std::wstring& targetInstanceID) {
    if (name.empty()) {
        return false;
    }
    (void)deliver(L"CmdCtr", {targetID, targetVersion, targetInstanceID}, name, payload);
    return true;
}
