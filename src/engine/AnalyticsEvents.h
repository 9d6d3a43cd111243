#pragma once

// Analytics events: every event leaves with the system's fields and the parameters its code always
// carries, as the analytics extension's "qslc.analytics.ets.sendEvent". getAnalyticsFeedType names a
// notification kind for the events about it. Any thread; each event belongs to its caller.

#include <string>

#include "engine/GlobalContext.h"
#include "host/TrayRecords.h"

// Adds "OS", "OSVersion", "OS_Lang" and then what the event's code adds (sub-code and product fields).
void completeAnalyticsEvent(AnalyticsEventData& event, const EnvironmentInfo& environment);

// Completes the event with the context's environment and sends it; nothing is reported back.
void sendAnalyticsEvent(AnalyticsEventData& event);

// The feed and collaboration names of a notification namespace and sub-type; both empty for an unlisted
// sub-type of a listed namespace. False only for a namespace outside the table.
[[nodiscard]] bool getAnalyticsFeedType(std::wstring& feedType, std::wstring& collabType, const std::wstring& type,
                                        const std::wstring& subType);
