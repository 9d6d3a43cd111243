// The applet's three exports, the only symbols the library makes visible.

#include "host/AppletEntryPoints.h"
#include "host/HostBoundary.h"
#include "notifications/apps/AppsNotificationClasses.h"
#include "processor/LobbyAppBLMessageProcessor.h"

namespace {

ProcessMessageManager& panelProcessor() {
    return LobbyAppBLMessageProcessor::getInstance();
}

// The families' classes, before any notification can arrive.
void registerNotificationClasses() {
    registerAppsNotificationClasses();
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
