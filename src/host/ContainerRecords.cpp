/*
 * Describes each request payload as an element name with an ordered list of children and leaves
 * the writing to writeXmlRecord, whose result goes straight back to the caller. Flags, counts and
 * coded numbers become text first; plain texts go in as they are. The alert's receiver is the one
 * nested element, built by its own method.
 */
#include "host/ContainerRecords.h"

#include "utils/StringUtils.h"

// Gives a spec rather than finished XML, which lets AlertData nest it as its last child.
XmlElementSpec ReceiverClientInfo::toElement() const {
    return {L"ActionReceiverClientInfo",
            {},
            {},
            {{L"id", id}, {L"version", version}, {L"instanceId", instanceId}}};
}

bool AlertData::toXml(std::wstring& xml) const {
    // 3, the field's default, is absent from the table and so falls to the last argument,
    // no_network, as do 7 and -1.
    const wchar_t* visibility = codedText(visibilityState,
                                          {{0, L"modal"},
                                           {1, L"hide_modal"},
                                           {2, L"hide_no_network"},
                                           {4, L"signin"},
                                           {5, L"generic"},
                                           {6, L"no_network_retryafter"}},
                                          L"no_network");
    return writeXmlRecord({L"AlertData",
                           {},
                           {},
                           {{L"showIcon", booleanText(showIcon)},
                            {L"iconType", codedText(iconType, {{0, L"warn"}}, L"panel")},
                            {L"titleText", titleText},
                            {L"alertText", alertText},
                            {L"isModal", booleanText(isModal)},
                            {L"onActionMessage", onActionMessage},
                            {L"context", context},
                            {L"okText", okText},
                            {L"cancelText", cancelText},
                            {L"visibilityState", visibility},
                            receiver.toElement()}},
                          xml);
}

// errorHandlingEnabled is already a text here, so unlike the alert's flags it is passed on just as
// the caller spelled it.
bool JumpURLRequest::toXml(std::wstring& xml) const {
    return writeXmlRecord({L"JumpUrlData",
                           {},
                           {},
                           {{L"clientId", clientId},
                            {L"redirectURI", redirectURI},
                            {L"scope", scope},
                            {L"responseType", responseType},
                            {L"proxyUserName", proxyUserName},
                            {L"proxyPassword", proxyPassword},
                            {L"errorHandlingEnabled", errorHandlingEnabled}}},
                          xml);
}

// The count is written even when showCount is false, so a record of false and 5 still carries the
// 5.
bool Dock::toXml(std::wstring& xml) const {
    return writeXmlRecord(
        {L"Dock",
         {},
         {},
         {{L"showCount", booleanText(showCount)}, {L"count", StringUtils::intToString(count)}}},
        xml);
}

bool NotificationIconData::toXml(std::wstring& xml) const {
    // A default record has iconType 0 and so says sync; the fallback normal needs a number outside
    // the table, such as 5.
    const wchar_t* icon = codedText(
        iconType, {{0, L"sync"}, {1, L"syncerror"}, {2, L"badge"}, {3, L"syncpaused"}, {4, L"offline"}},
        L"normal");
    return writeXmlRecord({L"NotificationIconData",
                           {},
                           {},
                           {{L"iconType", icon},
                            {L"showCount", booleanText(showCount)},
                            {L"count", StringUtils::intToString(count)}}},
                          xml);
}
