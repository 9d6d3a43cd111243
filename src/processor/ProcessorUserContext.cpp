// The user's features and clouds, as the container reports them after sign-in.

#include "engine/GlobalContext.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "processor/UserContextReader.h"
#include "utils/LogSink.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";

// An absent value leaves the target alone, so a report that does not mention a setting keeps the
// one in use. The overload below is the more specialised one and is chosen for targets that are
// set through LockedValue.
template <typename Value, typename Target>
void storeIfNamed(const std::optional<Value>& value, Target& target) {
    if (value)
        target = *value;
}

template <typename Value>
void storeIfNamed(const std::optional<Value>& value, LockedValue<Value>& target) {
    if (value)
        target.set(*value);
}

}  // namespace

HandlerResult LobbyAppBLMessageProcessor::UserContextData(const std::wstring& payload) {
    UserContextSettings settings;
    // Nothing in the context has been touched yet, so an unreadable report changes no setting.
    if (!readUserContext(payload, settings))
        return HandlerResult::ofStatic(L"Failure");
    GlobalContext& context = GlobalContext::getInstance();
    // Unlike the settings below, the patterns are replaced without a test: a report with no
    // pattern entry empties the list.
    context.allowedUrlPatterns.set(std::move(settings.allowedUrlPatterns));
    storeIfNamed(settings.assetServiceUrl, context.assetServiceUrl);
    storeIfNamed(settings.webServiceUrl, context.webServiceUrl);
    storeIfNamed(settings.bazaroDesignLibrary, context.bazaroDesignLibrary);
    storeIfNamed(settings.filesPanelEnabled, context.filesPanelEnabled);
    storeIfNamed(settings.slePrivate, context.slePrivate);
    storeIfNamed(settings.lobbyPanelBadging, context.lobbyPanelBadging);
    storeIfNamed(settings.notificationContrast, context.notificationContrast);
    storeIfNamed(settings.keepNotificationStateForSLBadging, context.keepNotificationStateForSLBadging);
    storeIfNamed(settings.pinnedNotificationsFeature, context.pinnedNotificationsFeature);
    storeIfNamed(settings.pinnedCollapsedValue, context.pinnedCollapsedValue);
    storeIfNamed(settings.activityDuration, context.activityDuration);
    // Before sign-in the values are only stored; Init puts the contrast and the collapsed value
    // into its own message.
    if (context.signedIn) {
        if (settings.notificationContrast)
            sendContrastStatusToUI(*settings.notificationContrast);
        // The value is taken from the context and not from the report, so a feature that is
        // enabled without data sends the value kept from before.
        if (settings.pinnedNotificationsFeature.value_or(false))
            sendPinnedCollapsedValueToUI(context.pinnedCollapsedValue.get());
    }
    return HandlerResult::ofStatic(L"Success");
}

HandlerResult LobbyAppBLMessageProcessor::UpdateCloudList(const std::wstring& payload) {
    orra::logPanel(LogLevel::Trace, kComponent, L"LobbyAppBLMessageProcessor::UpdateCloudList received");
    CloudList clouds;
    if (!readCloudList(payload, clouds)) {
        // The clouds the user had stay: an unreadable list is no reason to lose them.
        orra::logPanel(LogLevel::Error, kComponent, L"Failed to parse Notification : %s", payload);
        return HandlerResult::ofStatic(L"Failure");
    }
    // The list is replaced as a whole: a cloud that is not in the new one is gone, and a readable
    // list without clouds leaves none.
    GlobalContext::getInstance().cloudList.set(std::move(clouds));
    return HandlerResult::ofStatic(L"Success");
}
