/*
 * Turns a signal into one request for the notification ids that belong to one side of the panel,
 * and sends it to the notification service. The two public request functions pass a pair test and
 * a requestor name to a shared sender, which builds, logs and sends, or does nothing when no
 * request results. The builder works in two stages: it collects ids from the matching elements,
 * then writes them into a fresh document. Nothing is kept between calls.
 */
#include "engine/NotificationSignals.h"

#include <vector>

#include "engine/LoaderMessages.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

// The ids of one signal element: every "notification-id" under it, at any depth, read as text.
void appendIds(XMLParser& signalDocument, const XMLNode& element, std::vector<std::wstring>& ids) {
    // The element is parsed again as a document of its own because the query below starts at the
    // document root; run on the whole signal, it would also collect the ids of elements whose pair
    // failed the test.
    std::wstring elementXml;
    XMLParser elementDocument;
    // An element that cannot be copied out adds no ids, while the signal's other elements still
    // count.
    if (!signalDocument.getXMLStringOfNode(element, elementXml) || !elementDocument.initWithXMLString(elementXml))
        return;
    int32_t count = 0;
    const XMLNodeList idNodes = elementDocument.getNodeListForXQuery(L"//notification-id", &count);
    for (int32_t index = 0; index < count; ++index) {
        const std::wstring id = StringUtils::fromUTF8(idNodes.item(index).text());
        if (!id.empty())
            ids.push_back(id);
    }
}

void sendRequestByID(const std::wstring& signal, const NotificationPairTest& pairTest, const wchar_t* requestor,
                     const wchar_t* logLine, NotificationLoaderServices& services) {
    const std::optional<std::wstring> request = buildRequestByID(signal, pairTest, requestor);
    if (!request)
        return;
    orra::logPanel(orra::LogLevel::Debug, loader_messages::kLoaderComponent, logLine);
    services.sendToNotificationService(*request);
}

}  // namespace

std::optional<std::wstring> buildRequestByID(const std::wstring& signal, const NotificationPairTest& pairTest,
                                             const std::wstring& requestor) {
    XMLParser signalDocument;
    if (!signalDocument.initWithXMLString(signal))
        return std::nullopt;
    int32_t count = 0;
    const XMLNodeList elements =
        signalDocument.getNodeListForXQuery(L"/notifications-signal/notification-signal", &count);
    std::vector<std::wstring> ids;
    for (int32_t index = 0; index < count; ++index) {
        const XMLElement element = signalDocument.getNodeAtIndexFromNodeList(elements, index);
        XMLStringMap attributes = signalDocument.getAttrsMapOfNode(element);
        if (pairTest(attributes[L"type"], attributes[L"sub-type"]))
            appendIds(signalDocument, element, ids);
    }
    // Without this return, a signal with no matching ids would produce a request with an empty id
    // list.
    if (ids.empty())
        return std::nullopt;

    XMLParser request;
    XMLElement root;
    XMLElement idList;
    // The order matters: the root handle must be filled before children are attached to it, and
    // the last call fills idList, which the loop below adds to.
    if (!request.initWithXMLString(L"<NEMessage/>") || !request.getRootNode(root) ||
        !request.addAttributeToNode(root, L"action", L"GetDataByID") ||
        !request.addChildToNode(L"request-context", requestor, root) ||
        !request.addChildToNode(L"requestor-namespace", requestor, root) ||
        !request.addChildToNode(L"notification-ids", L"", root, idList))
        return std::nullopt;
    // One id that cannot be added drops the whole request, so a partial list is not sent.
    for (const std::wstring& id : ids) {
        if (!request.addChildToNode(L"notification-id", id, idList))
            return std::nullopt;
    }
    std::wstring xml;
    if (!request.getXMLStringOfNode(root, xml))
        return std::nullopt;
    return xml;
}

void requestTimelineNotificationsByID(const std::wstring& signal, NotificationLoaderServices& services) {
    sendRequestByID(
        signal, [&services](const std::wstring& type, const std::wstring& subType) {
            return services.isTimelinePair(type, subType);
        },
        L"qslc.lobby.BL.Notifications.Timeline.Data", L"Sending request for timeline notifications to NE", services);
}

void requestUpdatesNotificationsByID(const std::wstring& signal, NotificationLoaderServices& services) {
    sendRequestByID(
        signal, [&services](const std::wstring& type, const std::wstring& subType) {
            return services.isUpdatesPair(type, subType);
        },
        L"qslc.lobby.BL.Notifications.Updates.Data", L"Sending request for updates notifications to NE", services);
}
