#pragma once

// The analytics events a test's emulator received, read back from their XML: code and parameters in order.
// Header-only, for suites that link the emulator.

#include <string>
#include <utility>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace testing_support {

using EventParams = std::vector<std::pair<std::wstring, std::wstring>>;

struct SentAnalyticsEvent {
    std::wstring code;
    EventParams params;  // the event's own parameters, without the ones every event ends with ("OS" on)
};

[[nodiscard]] inline std::vector<SentAnalyticsEvent> analyticsEventsSent(
    const emulator::ContainerEmulator& host) {
    std::vector<SentAnalyticsEvent> events;
    for (const emulator::SentMessage& sent : host.sentMessages()) {
        if (sent.targetID != L"Analytics_CoreExt" || sent.name != L"qslc.analytics.ets.sendEvent") continue;
        XMLParser parser;
        SentAnalyticsEvent event;
        if (!parser.initWithXMLString(sent.payload) ||
            !parser.stringValueForXQuery(L"/event/eventCode", event.code))
            continue;
        int32_t count = 0;
        const XMLNodeList params = parser.getNodeListForXQuery(L"/event/eventParamData/eventParam", &count);
        for (int32_t index = 0; index < count; ++index) {
            const XMLElement param = parser.getNodeAtIndexFromNodeList(params, index);
            XMLStringMap attributes = parser.getAttrsMapOfNode(param);
            if (attributes[L"name"] == L"OS") break;
            event.params.emplace_back(attributes[L"name"], StringUtils::fromUTF8(param.text()));
        }
        events.push_back(std::move(event));
    }
    return events;
}

}  // namespace testing_support
