#pragma once

// A notification family of the tests' own, registered in both class tables: a timeline class for every
// generic sub-type and for one shared-folder pair the panel stores but never lists, an invitation class and
// an app-update class. Objects render their common fields and remember the actions they were given.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/NotificationBase.h"
#include "engine/NotificationEnvelope.h"
#include "engine/NotificationFactory.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace testing_support {

class TestNotification : public NotificationBase {
  public:
    bool generateNotificationXML() override {
        XMLParser parser;
        XMLElement root;
        if (!parser.initWithXMLString(L"<Notification/>") || !parser.getRootNode(root))
            return false;
        for (const auto& [name, value] : {std::pair{L"id", id}, {L"type", type}, {L"subtype", subType},
                                          {L"timestamp", timestamp}, {L"state", state}, {L"timeString", timeString}})
            (void)parser.addChildToNode(name, value, root);
        return parser.getXMLString(notificationXML);
    }
    bool takeActionOnItem(const std::wstring& message) override {
        actions.push_back(message);
        return true;
    }
    bool takeActionOnOSTrayItem(const std::wstring& message) override {
        trayActions.push_back(message);
        return true;
    }
    // A payload of "hidden" keeps the object out of the timeline.
    [[nodiscard]] bool isShownInTimeline() const override { return payload != L"hidden"; }

    std::vector<std::wstring> actions;      // under the manager lock or by the one test thread
    std::vector<std::wstring> trayActions;  // likewise
};

class TestInvitation : public TestNotification {
  public:
    bool getPendingRequestInfo(int32_t& kind, bool& pending) const override {
        pending = state == NotificationState::New || state == NotificationState::Read;
        if (pending)
            kind = 1;
        return true;
    }
};

class TestAppUpdate : public TestNotification {
  public:
    bool getPendingRequestInfo(int32_t& kind, bool& pending) const override {
        kind = 0;
        pending = false;
        return true;
    }
};

inline void registerTestNotificationFamily() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        NotificationFactory& timeline = timelineNotificationFactory();
        timeline.registerClass(L"com.quillon.qslc.generic.v1", std::nullopt, makeNotificationOf<TestNotification>());
        timeline.registerClass(L"com.quillon.nimbulo.v1", L"sharing.invite.accept.self",
                               makeNotificationOf<TestNotification>());
        NotificationFactory& updates = updatesNotificationFactory();
        updates.registerClass(L"com.quillon.portfoly.v1", L"invitation.feedback.circle",
                              makeNotificationOf<TestInvitation>());
        updates.registerClass(L"com.quillon.nimbulo.v1", L"sharing.invite", makeNotificationOf<TestInvitation>());
        for (const wchar_t* subType : {L"UPDATES_AVAILABLE_NOTIFICATIONS", L"NEWAPP_AVAILABLE_NOTIFICATIONS"})
            updates.registerClass(L"APPS_NOTIFICATIONS", subType, makeNotificationOf<TestAppUpdate>());
    });
}

// One envelope, built with the DOM so that every text is escaped.
struct Envelope {
    std::wstring id = {};
    std::wstring timestamp = L"1000";
    std::wstring type = L"com.quillon.qslc.generic.v1";
    std::wstring subType = L"custom";
    std::optional<std::wstring> state = std::wstring(L"NEW");
    std::wstring origin = L"SERVER";
    std::optional<bool> pinned = std::nullopt;
    std::optional<std::wstring> payload = std::nullopt;

    [[nodiscard]] std::wstring text() const {
        XMLParser parser;
        XMLElement root;
        std::wstring xml;
        if (!parser.initWithXMLString(L"<notification/>") || !parser.getRootNode(root))
            return xml;
        (void)parser.addChildToNode(L"notification-id", id, root);
        (void)parser.addChildToNode(L"type", type, root);
        (void)parser.addChildToNode(L"sub-type", subType, root);
        (void)parser.addChildToNode(L"timestamp", timestamp, root);
        (void)parser.addChildToNode(L"origin", origin, root);
        if (state)
            (void)parser.addChildToNode(L"state", *state, root);
        if (pinned)
            (void)parser.addChildToNode(L"isPinned", *pinned ? L"true" : L"false", root);
        if (payload)
            (void)parser.addChildToNode(L"payload", *payload, root);
        (void)parser.getXMLString(xml);
        return xml;
    }
};

// An app update's payload naming its update context.
inline std::wstring appUpdatePayload(const std::wstring& updateContext) {
    XMLParser parser;
    XMLElement root;
    std::wstring xml;
    if (parser.initWithXMLString(L"<product/>") && parser.getRootNode(root))
        (void)parser.addChildToNode(L"updateContext", updateContext, root);
    (void)parser.getXMLString(xml);
    return xml;
}

// The texts of every element a query matches in a message, in document order; a query ending in "/@name"
// gives that attribute of each element.
inline std::vector<std::wstring> textsOf(const std::wstring& xml, const std::wstring& query) {
    XMLParser parser;
    std::vector<std::wstring> texts;
    if (!parser.initWithXMLString(xml))
        return texts;
    const std::wstring::size_type at = query.rfind(L"/@");
    const std::wstring elements = at == std::wstring::npos ? query : query.substr(0, at);
    int32_t count = 0;
    const XMLNodeList nodes = parser.getNodeListForXQuery(elements, &count);
    for (int32_t index = 0; index < count; ++index) {
        const XMLElement node = parser.getNodeAtIndexFromNodeList(nodes, index);
        if (at == std::wstring::npos) {
            texts.push_back(StringUtils::fromUTF8(node.text()));
        } else if (XMLStringMap attributes = parser.getAttrsMapOfNode(node); attributes.count(query.substr(at + 2))) {
            texts.push_back(attributes[query.substr(at + 2)]);
        }
    }
    return texts;
}

}  // namespace testing_support
