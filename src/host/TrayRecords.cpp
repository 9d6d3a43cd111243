#include "host/TrayRecords.h"

bool TrayNotificationData::toXml(std::wstring& xml) const {
    return writeXmlRecord(
        {L"TrayNotificationData",
         {},
         {},
         {{L"iconType", codedText(iconType, {{1, L"warning"}, {2, L"error"}, {3, L"app"}}, L"info")},
          {L"title", title},
          {L"message", message},
          {L"notificationID", notificationID},
          {L"activityRequired", booleanText(activityRequired)},
          {L"onActionMessage", onActionMessage},
          {L"context", context},
          {L"contextHasLocalizationInfo", booleanText(contextHasLocalizationInfo)},
          receiver.toElement()}},
        xml);
}

bool AnalyticsEventData::addParam(const wchar_t* name, const wchar_t* value) {
    if (name == nullptr || value == nullptr) {
        return false;
    }
    params.emplace_back(name, value);
    return true;
}

bool AnalyticsEventData::toXml(std::wstring& xml) const {
    XmlElementSpec event{L"event", {}, {}, {{L"eventCode", eventCode}}};
    const std::pair<const wchar_t*, const std::wstring*> optionalFields[] = {
        {L"eventSubCode", &eventSubCode},
        {L"userGuid", &userGuid},
        {L"eventReqActionCode", &eventReqActionCode},
        {L"userTID", &userTID},
        {L"blob", &blob},
    };
    for (const auto& [name, text] : optionalFields) {
        if (!text->empty())
            event.children.push_back({name, *text});
    }
    XmlElementSpec paramData{L"eventParamData"};
    for (const auto& [name, value] : params) {
        paramData.children.push_back({L"eventParam", value, {{L"name", name}}});
    }
    event.children.push_back(std::move(paramData));
    return writeXmlRecord(event, xml);
}
