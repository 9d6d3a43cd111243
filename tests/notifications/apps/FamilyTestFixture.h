#pragma once

// A fixture for the families of this library on the processor of the test program itself, with the
// emulator as the container: an allow-list, a browser that records the address it is given, envelopes
// around a payload, and what the clicks sent (pages, tab switches, analytics events) since a mark.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationEnvelope.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"
#include "support/ScratchFolder.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace testing_support {

using Lines = std::vector<std::wstring>;

class FamilyTestFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(processor().initialize(kStartupXml, &host.callbacks()), 1);
        orra::setHostLog(host.callbacks().log);  // the exports would keep it
        processor().uiQuit = false;
        GlobalContext& context = GlobalContext::getInstance();
        context.pinnedNotificationsFeature = true;
        context.allowedUrlPatterns.set({L"https://allowed.example/", L"http://plain.example/"});
        context.installationUrlPatterns.set({});
        context.tabSwitchCode = 0;
        context.tabSwitchedByNotification = false;
        context.panelSwitchTracking = true;
        record = folder.file("opened.txt");
        const std::filesystem::path script = folder.file("browser.sh");
        std::ofstream(script)
            << "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$RECORD_FILE.part\" && mv \"$RECORD_FILE.part\" "
               "\"$RECORD_FILE\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("BROWSER", script.c_str(), 1);
        setenv("RECORD_FILE", record.c_str(), 1);
        mark();
    }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() {
        return LobbyAppBLMessageProcessor::getInstance();
    }

    // An envelope around the payload text, which the DOM escapes; thirty minutes old.
    [[nodiscard]] static std::wstring envelope(const std::wstring& type, const std::wstring& subType,
                                               const std::wstring& payload, const std::wstring& id = L"n-1") {
        XMLParser parser;
        XMLElement root;
        EXPECT_TRUE(parser.initWithXMLString(L"<notification/>") && parser.getRootNode(root));
        const std::pair<const wchar_t*, std::wstring> fields[] = {
            {L"notification-id", id},
            {L"type", type},
            {L"sub-type", subType},
            {L"state", L"NEW"},
            {L"timestamp", std::to_wstring(processor().currentServerTimeMs() - 1800000)},
            {L"source-context", L"src-4"},
            {L"payload", payload},
        };
        for (const auto& [name, text] : fields) (void)parser.addChildToNode(name, text, root);
        std::wstring xml;
        EXPECT_TRUE(parser.getXMLString(xml));
        return xml;
    }

    // A new object of the class that took the envelope; null when it refused it.
    template <typename Family>
    [[nodiscard]] static std::shared_ptr<Family> parsed(const std::wstring& envelopeText) {
        auto notification = std::make_shared<Family>();
        const auto parsedEnvelope = NotificationEnvelope::fromText(envelopeText);
        if (!parsedEnvelope || !notification->parseNotification(*parsedEnvelope)) return nullptr;
        return notification;
    }

    [[nodiscard]] static std::wstring rendered(NotificationBase& notification) {
        std::wstring xml;
        EXPECT_TRUE(notification.getNotificationXML(L"", xml));
        return xml;
    }

    [[nodiscard]] static std::wstring itemClick(const std::wstring& itemIndex) {
        return L"<actionMessage><itemIndex>" + itemIndex + L"</itemIndex></actionMessage>";
    }

    void mark() {
        sendsAtMark = host.sentMessages().size();
        eventsAtMark = analyticsEventsSent(host).size();
    }
    // What went to the UI and the container since the mark (analytics, preferences and the proxy question
    // aside), as "target name payload".
    [[nodiscard]] Lines actionMessages() const {
        Lines messages;
        for (const emulator::SentMessage& sent : sentAfter(host, sendsAtMark)) {
            if (sent.targetID != L"Analytics_CoreExt" && sent.targetID != L"K5Prefs_CoreExt" &&
                sent.name != L"GetProxyCredentials" && sent.name != L"IsUIInstanceRunning")
                messages.push_back(sent.targetID + L" " + sent.name + L" " + sent.payload);
        }
        return messages;
    }
    [[nodiscard]] std::vector<SentAnalyticsEvent> eventsSinceMark() const {
        std::vector<SentAnalyticsEvent> events = analyticsEventsSent(host);
        events.erase(events.begin(),
                     events.begin() + static_cast<std::ptrdiff_t>(std::min(eventsAtMark, events.size())));
        return events;
    }
    [[nodiscard]] Lines eventCodesSinceMark() const {
        Lines codes;
        for (const SentAnalyticsEvent& event : eventsSinceMark()) codes.push_back(event.code);
        return codes;
    }
    [[nodiscard]] bool logged(const std::wstring& text, uint32_t level = 50) const {
        for (const emulator::LogLine& line : host.logLines()) {
            if (line.text == text && line.level == level) return true;
        }
        return false;
    }

    // The address the browser was given, once it has run; empty when it was not run in good time.
    [[nodiscard]] std::string openedInBrowser(
        std::chrono::milliseconds patience = std::chrono::seconds(10)) const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream file(record);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    [[nodiscard]] static std::wstring jumpRequest(const std::wstring& url, const std::wstring& responseType) {
        return L"K5Container_BL OpenQIDJumpURL <JumpUrlData><clientId>SkyloftWeb1</clientId><redirectURI>" +
               url +
               L"</"
               L"redirectURI><scope>openid,skyloft,read_organizations,additional_info.screen_name,additional_"
               L"info.secondary_email</scope><responseType>" +
               responseType +
               L"</responseType><proxyUserName/><proxyPassword/><errorHandlingEnabled/></JumpUrlData>";
    }
    [[nodiscard]] static std::wstring tabSwitch(const std::wstring& tabId) {
        return L"LobbyPanel_UI SwitchTabOnClick <htmlData><panelId>" + tabId + L"</panelId></htmlData>";
    }

    emulator::ContainerEmulator host;
    ScratchFolder folder;
    std::filesystem::path record;
    size_t sendsAtMark = 0;
    size_t eventsAtMark = 0;
};

// Names and addresses that must come out as written and open nothing.
inline constexpr wchar_t kHostileName[] = L"A&B <i>x</i> \"q\" 'a' {1}";
inline constexpr const wchar_t* kRefusedPages[] = {
    L"https://evil.example/x",
    L"https://allowed.example.evil.example/x",  // a look-alike host
    L"https://allowed.example@evil.example/x",  // user information in front of another host
    L"javascript:alert(1)",
    L"file:///etc/passwd",
};

}  // namespace testing_support
