#pragma once

// The tray notification record and the analytics event record, each written as one XML document with one
// child element per field in a fixed order. Plain values owned by their caller.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/ContainerRecords.h"

struct TrayNotificationData {
    int32_t iconType = 0;  // 1 warning, 2 error, 3 app; anything else info
    std::wstring message;
    std::wstring title;
    std::wstring notificationID;
    bool activityRequired = false;
    std::wstring onActionMessage;
    std::wstring context;
    ReceiverClientInfo receiver;
    bool contextHasLocalizationInfo = false;

    [[nodiscard]] bool toXml(std::wstring& xml) const;
};

struct AnalyticsEventData {
    std::vector<std::pair<std::wstring, std::wstring>> params;  // in insertion order
    std::wstring eventCode;
    std::wstring eventSubCode;
    std::wstring userGuid;
    std::wstring eventReqActionCode;
    std::wstring userTID;
    std::wstring blob;

    // Appends the pair; false, adding nothing, when either text is none.
    bool addParam(const wchar_t* name, const wchar_t* value);
    // eventCode always, the other texts only when not empty, then eventParamData (possibly empty).
    [[nodiscard]] bool toXml(std::wstring& xml) const;
};
