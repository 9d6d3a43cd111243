// Envelopes from the wire into a custom notification: parse, render twice (built, then patched) and ask
// what the tray would, and click an item named by the input's tail. The first byte picks what the rest is: a
// whole envelope, or the JSON payload of an otherwise fixed custom envelope (so that the payload walk is
// reached often). Nothing is sent: the global context is never initialized, and its allow-list is empty.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/NotificationEnvelope.h"
#include "notifications/apps/CustomNotification.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

std::wstring customEnvelope(const std::wstring& payload) {
    XMLParser parser;
    XMLElement root;
    if (!parser.initWithXMLString(L"<notification/>") || !parser.getRootNode(root)) return {};
    (void)parser.addChildToNode(L"notification-id", L"fuzz-1", root);
    (void)parser.addChildToNode(L"type", L"com.quillon.qslc.generic.v1", root);
    (void)parser.addChildToNode(L"sub-type", L"fuzz", root);
    (void)parser.addChildToNode(L"timestamp", L"1700000000000", root);
    (void)parser.addChildToNode(L"payload", payload, root);
    std::wstring xml;
    return parser.getXMLString(xml) ? xml : std::wstring();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::wstring text;
    if (!StringUtils::convertUTF8ToNative(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                                          text))
        return 0;
    const std::wstring envelopeText = (data[0] & 1) ? customEnvelope(text) : text;
    const auto envelope = NotificationEnvelope::fromText(envelopeText);
    if (!envelope) return 0;
    auto notification = std::make_shared<CustomNotification>();
    if (notification->parseNotification(*envelope)) {
        std::wstring xml;
        (void)notification->getNotificationXML(L"", xml);
        (void)notification->getNotificationXML(L"", xml);
        (void)notification->getPopupRestriction();
        (void)notification->isNew();
        (void)notification->isShownInTimeline();
        // The tail of the input as the clicked item: a link's Base64 or a fixed item; nothing is on the
        // allow-list, so nothing opens.
        const std::wstring item = text.substr(text.size() - std::min<size_t>(text.size(), 64));
        XMLParser action;
        XMLElement root;
        std::wstring actionText;
        if (action.initWithXMLString(L"<actionMessage/>") && action.getRootNode(root) &&
            action.addChildToNode(L"itemIndex", item, root) && action.getXMLString(actionText))
            (void)notification->takeActionOnItem(actionText);
        // A second delivery of the same envelope, as a store re-delivers a known id.
        (void)notification->parseNotification(*envelope);
    }
    return 0;
}
