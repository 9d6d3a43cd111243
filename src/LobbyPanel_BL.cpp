// The applet's three exports, the only symbols the library makes visible.

#include "engine/GlobalContext.h"
#include "host/AppletEntryPoints.h"
#include "host/HostBoundary.h"
#include "notifications/apps/AppsNotificationClasses.h"
#include "notifications/collab/CollabRegistration.h"
#include "processor/LobbyAppBLMessageProcessor.h"

namespace {

ProcessMessageManager& panelProcessor() {
    return LobbyAppBLMessageProcessor::getInstance();
}

// The families' classes, before any notification can arrive.
void registerNotificationClasses() {
    registerAppsNotificationClasses();
    registerCollaborationNotifications();
}

// A container that unloads the library without finalize: every thread of the panel ends here, before any
// object of the library is destroyed under a thread still using it. Nothing is sent.
__attribute__((destructor)) void stopThreadsOnUnload() {
    (void)LobbyAppBLMessageProcessor::getInstance().resetThreadHandles();
    GlobalContext::getInstance().finalize();
}

}  // namespace

extern "C" {

LOBBY_EXPORT int32_t initialize(const wchar_t* startupXml, const HostCallbacks* callbacks) {
    registerNotificationClasses();
    return initializeApplet(&panelProcessor, startupXml, callbacks);
}

LOBBY_EXPORT const wchar_t* processMessage(const RawMessage* message, ReplyReleaseFn* releaseSlot) {
    return processAppletMessage(&panelProcessor, message, releaseSlot);
}

LOBBY_EXPORT int32_t finalize(const wchar_t* text) {
    return finalizeApplet(&panelProcessor, text);
}

}  // extern "C"
