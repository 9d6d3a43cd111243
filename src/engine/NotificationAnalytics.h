#pragma once

// What happens to a notification beyond the panel: whether its tray toast is grouped, the receipt, view and
// unpin analytics events, and the broadcast of a tray click to every panel of the container. No state; the
// caller's thread. The events and the broadcast wait for the container, so no lock may be held around them.

#include <string>

#include "host/TrayRecords.h"

class NotificationBase;

// True when the notification's toast is grouped under `groupKey`, with the grouped toast's title and its
// message template ("{0}" for the count). False, leaving the texts, for a null, ungroupable or ungrouped
// notification; `groupKey` gets the notification's key whenever there is one.
[[nodiscard]] bool getTrayGroupingInfo(const NotificationBase* notification, std::wstring& messageTemplate,
                                       std::wstring& title, std::wstring& groupKey);

void sendNotificationReceiptAnalytics(const NotificationBase& notification);
// `source`: "LOBBY_PANEL" or "OS_TOAST".
void sendNotificationViewAnalytics(const NotificationBase& notification, const std::wstring& source);
// `trigger`: "user" or "system".
void sendNotificationUnpinnedAnalytics(const NotificationBase& notification, const std::wstring& trigger);

// Tells every panel that the notification's toast was clicked; a null notification sends nothing. The
// payload goes without any authorization value it holds, since every panel receives it.
void broadcastOSTrayClick(const NotificationBase* notification);
// The same in two steps, so that the notification is read under the lock that guards it and the message
// sent after: the broadcast's text (empty when there is none), and its sending.
[[nodiscard]] std::wstring buildOSTrayClickBroadcast(const NotificationBase& notification);
void sendOSTrayClickBroadcast(const std::wstring& message);

// The parameters that open every event about a notification, for families that post events of their own:
// "Channel", "Client_AppId", "User GUID", the id, type, sub-type and "Tracking_System_Payload".
void addNotificationIdentityParams(AnalyticsEventData& event, const NotificationBase& notification);
// "Badging_Enabled" and "Badge_Count".
void addBadgeParams(AnalyticsEventData& event);
