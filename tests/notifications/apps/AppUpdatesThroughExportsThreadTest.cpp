// App updates through the real exports of the built library, the emulator as the container and the Apps
// panel: envelopes filed by the worker, the Apps panel's counts releasing the held toast, its reports
// routed by update context to their entries (also before the entry arrives), clicks and "Update All" sending
// UserActions, the ignored list kept across runs, and the view switches.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>
#include <tuple>

#include "support/LoadedPanel.h"
#include "support/ScratchFolder.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"
#include "utils/XMLParser.h"

namespace {

using Lines = std::vector<std::wstring>;
using testing_support::textOf;
using testing_support::textsOf;

// An upper limit for a slow machine; the waits end as soon as their condition holds.
constexpr std::chrono::seconds kPatience{30};
constexpr wchar_t kLobbyPrefs[] = L"com.quillon.qslc.lobby";
constexpr wchar_t kUpdates[] = L"UPDATES_AVAILABLE_NOTIFICATIONS";
constexpr wchar_t kNewApp[] = L"NEWAPP_AVAILABLE_NOTIFICATIONS";

// Whole seconds are scaled to milliseconds, so the last three digits are zero.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

// A live-data message of app-update envelopes, (sub-type, notification id, update context) each, built
// with the DOM so that hostile contexts travel as written.
std::wstring updatesData(const std::vector<std::tuple<std::wstring, std::wstring, std::wstring>>& updates) {
    XMLParser parser;
    XMLElement root;
    EXPECT_TRUE(parser.initWithXMLString(L"<notifications/>") && parser.getRootNode(root));
    for (const auto& [subType, id, context] : updates) {
        // The payload is a document of its own. Its serialised form goes into the envelope as
        // text, so the product's markup is escaped once more on the way and has to be parsed again
        // by the reader.
        XMLParser payload;
        XMLElement product;
        std::wstring payloadText;
        EXPECT_TRUE(payload.initWithXMLString(L"<payload><product/></payload>"));
        product = payload.getNodeForXQuery(L"//product");
        (void)payload.addChildToNode(L"productName", L"Pixa " + context, product);
        (void)payload.addChildToNode(L"updateContext", context, product);
        EXPECT_TRUE(payload.getXMLString(payloadText));
        XMLElement notification;
        (void)parser.addChildToNode(L"notification", L"", root, notification);
        // The timestamp lies 60000 ms, one minute, before now, so the notification is not dated in
        // the future.
        const std::pair<const wchar_t*, std::wstring> fields[] = {
            {L"notification-id", id},  {L"type", L"APPS_NOTIFICATIONS"},
            {L"sub-type", subType},    {L"state", L"NEW"},
            {L"origin", L"SERVER"},    {L"timestamp", std::to_wstring(nowMs() - 60000)},
            {L"payload", payloadText},
        };
        for (const auto& [name, text] : fields) (void)parser.addChildToNode(name, text, notification);
    }
    std::wstring xml;
    EXPECT_TRUE(parser.getXMLString(xml));
    return xml;
}

// A "productsAppListChanged" change with one object per (context, mode, progress).
std::wstring appListChanged(
    const std::vector<std::tuple<std::wstring, std::wstring, std::wstring>>& objects) {
    XMLParser parser;
    EXPECT_TRUE(parser.initWithXMLString(
        L"<propertyChange><propertyID>productsAppListChanged</propertyID><data><productsInfo><actionDetails>"
        L"<UpdateProducts/></actionDetails><objects/></productsInfo></data></propertyChange>"));
    const XMLElement list = parser.getNodeForXQuery(L"//objects");
    // The objects keep the order of the argument, on which the order of the rendered messages
    // depends. An empty progress still adds its element.
    for (const auto& [context, mode, progress] : objects) {
        XMLElement object;
        (void)parser.addChildToNode(L"object", L"", list, object);
        (void)parser.addChildToNode(L"context", context, object);
        (void)parser.addChildToNode(L"mode", mode, object);
        (void)parser.addChildToNode(L"progress", progress, object);
    }
    std::wstring xml;
    EXPECT_TRUE(parser.getXMLString(xml));
    return xml;
}

// The count goes into the attribute unescaped, so callers must pass text without quotes or markup.
std::wstring countChange(const std::wstring& property, const std::wstring& count) {
    return L"<propertyChange><propertyID>" + property +
           L"</propertyID><data><updatesAvailableRequest count=\"" + count + L"\"/></data></propertyChange>";
}

// In these tests item 1 sends the update's UserAction and item 0 ignores the update.
std::wstring click(const std::wstring& id, const std::wstring& item) {
    XMLParser parser;
    XMLElement message;
    EXPECT_TRUE(parser.initWithXMLString(L"<data><actionMessage/></data>"));
    message = parser.getNodeForXQuery(L"//actionMessage");
    (void)parser.addChildToNode(L"id", id, message);
    (void)parser.addChildToNode(L"itemIndex", item, message);
    std::wstring xml;
    EXPECT_TRUE(parser.getXMLString(xml));
    return xml;
}

class AppUpdatesThroughExportsThreadTest : public testing_support::LoadedPanel {
  protected:
    void SetUp() override {
        LoadedPanel::SetUp();
        // Set before the library starts, so that configuration looked up under this variable falls
        // in the test's scratch folder and not in the user's own.
        setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
        host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"true");
        run();
    }
    // The panel is finalized before the base class takes down the rest.
    void TearDown() override {
        (void)host.finalize(L"");
        LoadedPanel::TearDown();
    }
    // Starts the panel and signs in, so that the worker runs.
    void run() {
        start();
        // The order matters: command line, document ready, then sign-in, which gets the worker
        // running. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(deliver(L"ProcessCommandLine", L"<args><closeWindow>true</closeWindow></args>"),
                  L"Success");
        ASSERT_EQ(deliver(L"onDocumentReady", L"ready"), L"Success");
        ASSERT_EQ(deliver(L"SignInComplete", L"<signin/>"), L"Success");
        // Marked last, so that messages sent during start-up are not taken for a test's own.
        mark();
    }
    // A new run of the library with the container's preferences as they are.
    void restart() {
        (void)host.finalize(L"");
        // Unloading after finalize gives the next run fresh library state, so what it still knows
        // must come from the preferences held by the host.
        host.unload();
        std::string error;
        ASSERT_TRUE(host.load(LOBBY_PANEL_LIBRARY_PATH, error)) << error;
        run();
    }
    std::wstring deliver(const std::wstring& name, const std::wstring& payload) {
        return host.deliver(message(name, payload)).text;
    }
    std::wstring fromAppsPanel(const std::wstring& payload) {
        return deliver(L"HandleMessagesFromAppsPanel", payload);
    }
    // The mark is the number of messages sent so far, which is also the index of the next one.
    void mark() { marked = host.sentMessages().size(); }
    [[nodiscard]] std::vector<emulator::SentMessage> sentNamed(const std::wstring& name) const {
        return testing_support::sentNamedAfter(host, marked, name);
    }
    // The first message of that name since the mark, once it is sent.
    [[nodiscard]] std::optional<emulator::SentMessage> waitFor(const std::wstring& name) {
        return host.waitForSent([&](const emulator::SentMessage& sent) { return sent.name == name; },
                                kPatience, marked);
    }
    // Files the envelopes through the worker and waits until it has filed `filed` of them and refused
    // `refused`.
    void file(const std::wstring& data, size_t filed, size_t refused = 0) {
        // Both counts are read before the delivery, because the worker may log the outcome before
        // deliver returns.
        const size_t parsedBefore = loggedStarting(kParsed);
        const size_t refusedBefore = loggedStarting(kRefused);
        ASSERT_EQ(deliver(L"qslc.lobby.BL.Notifications.Updates.Data", data), L"Success");
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // The loop waits for at least the wanted numbers of log lines and gives up at the
        // deadline.
        while ((loggedStarting(kParsed) < parsedBefore + filed ||
                loggedStarting(kRefused) < refusedBefore + refused) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Exact equality also catches an outcome too many: with 0 filed and 1 refused, a parsed
        // line that appears by now fails the test.
        ASSERT_EQ(loggedStarting(kParsed), parsedBefore + filed);
        ASSERT_EQ(loggedStarting(kRefused), refusedBefore + refused);
    }
    // These prefixes tie file() to the library's log wording; if either text changes there, file()
    // waits out kPatience and fails.
    static constexpr wchar_t kParsed[] = L"GlobalContext::WorkerThreadProc. Notification parsed...";
    static constexpr wchar_t kRefused[] = L"NotificationsManager:: Notification ignored.";
    [[nodiscard]] size_t loggedStarting(const wchar_t* start) const {
        size_t count = 0;
        for (const emulator::LogLine& line : host.logLines()) count += line.text.starts_with(start) ? 1 : 0;
        return count;
    }
    // Compares the whole line, unlike loggedStarting, so a count of 2 is not mistaken for 20.
    [[nodiscard]] size_t loggedCount(const std::wstring& text) const {
        size_t count = 0;
        for (const emulator::LogLine& line : host.logLines()) count += line.text == text ? 1 : 0;
        return count;
    }
    // The UpdateNotification messages since the mark, as "id state progressPercentage".
    [[nodiscard]] Lines rendered() const {
        Lines lines;
        for (const emulator::SentMessage& sent : sentNamed(L"UpdateNotification"))
            lines.push_back(textOf(sent.payload, L"//Notification/id") + L" " +
                            textOf(sent.payload, L"//Notification/state") + L" " +
                            textOf(sent.payload, L"//payload/progressPercentage"));
        return lines;
    }
    // Checks the target of each message along the way. An ignore has no componentMode, so its line
    // ends in a space.
    [[nodiscard]] Lines userActions() const {
        Lines lines;
        for (const emulator::SentMessage& sent : sentNamed(L"UserAction")) {
            EXPECT_EQ(sent.targetID, L"AppsPanel_BL");
            lines.push_back(textOf(sent.payload, L"/propertyChange/propertyID") + L" " +
                            textOf(sent.payload, L"//CommandLineArguments/context") + L" " +
                            textOf(sent.payload, L"//CommandLineArguments/componentMode"));
        }
        return lines;
    }
    // Takes the host's events without regard to the mark, so tests compare sizes or look at the
    // last code.
    [[nodiscard]] Lines eventCodes() const {
        Lines codes;
        for (const auto& event : testing_support::analyticsEventsSent(host)) codes.push_back(event.code);
        return codes;
    }

    testing_support::ScratchFolder folder;
    size_t marked = 0;
};

TEST_F(AppUpdatesThroughExportsThreadTest, AnUpdateRunsToCompletionAndTheCountsReleaseItsToast) {
    // The count comes first; the toast is then released when the number of updates filed reaches
    // it.
    ASSERT_EQ(fromAppsPanel(countChange(L"UpdatesRequestDone", L"1")), L"Success");
    file(updatesData({{kUpdates, L"n-7", L"ctx-a"}}), 1);
    const auto toast = waitFor(L"ShowTrayNotification");
    ASSERT_TRUE(toast.has_value()) << "the count of one releases the one held toast";
    EXPECT_EQ(textOf(toast->payload, L"//message"), L"An update for Pixa ctx-a is available");
    EXPECT_EQ(textOf(toast->payload, L"//onActionMessage"), L"updateRequestViewOSTrayAction");
    // The context field holds a document as text, so it is taken out first and then queried as XML
    // of its own.
    const std::wstring action = textOf(toast->payload, L"//context");
    EXPECT_EQ(textOf(action, L"//actionMessage/id"), L"ctx-a");
    EXPECT_EQ(textOf(action, L"/data/context"), L"ctx-a");
    EXPECT_TRUE(sentNamed(L"UpdateNotification").empty()) << "an entry reaches the panel only by reports";

    mark();
    EXPECT_EQ(deliver(L"updateRequestViewAction", click(L"ctx-a", L"1")), L"Success");
    EXPECT_EQ(deliver(L"updateRequestViewAction", click(L"ctx-a", L"1")), L"Success");
    EXPECT_EQ(userActions(), (Lines{L"userActionProperty ctx-a update"}))
        << "the second click is in progress";
    // Three reports give two messages: the 40 is rendered, "uptodate" expires the entry, and the
    // 50 that follows is accepted but changes nothing.
    EXPECT_EQ(fromAppsPanel(appListChanged({{L"ctx-a", L"progress", L"40"}})), L"Success");
    EXPECT_EQ(fromAppsPanel(appListChanged({{L"ctx-a", L"uptodate", L""}})), L"Success");
    EXPECT_EQ(fromAppsPanel(appListChanged({{L"ctx-a", L"progress", L"50"}})), L"Success");
    EXPECT_EQ(rendered(), (Lines{L"ctx-a NEW 40", L"ctx-a EXPIRED "}));

    mark();
    EXPECT_EQ(deliver(L"UpdateAllClicked", L"<all/>"), L"Success");
    EXPECT_TRUE(userActions().empty()) << "no Update All for an installed update";
    // The click is still recorded as an event although no UserAction follows.
    EXPECT_EQ(eventCodes().back(), L"QSLC_UC_UPDATE_ALL");
    // The notification id is new but the context is the installed one, and the context decides:
    // the envelope is refused.
    file(updatesData({{kUpdates, L"n-8", L"ctx-a"}}), 0, 1);
}

TEST_F(AppUpdatesThroughExportsThreadTest, ReportsReachTheirEntriesByContextAlsoBeforeTheyArrive) {
    // No entry has this context yet, so the reply is Success and the report is held.
    ASSERT_EQ(fromAppsPanel(appListChanged({{L"late", L"progress", L"5"}})), L"Success");
    file(updatesData({{kUpdates, L"u-1", L"one"}, {kNewApp, L"u-2", L"two"}, {kUpdates, L"u-3", L"three"}}),
         3);
    EXPECT_EQ(
        fromAppsPanel(appListChanged(
            {{L"three", L"progress", L"30"}, {L"one", L"progress", L"10"}, {L"two", L"progress", L"20"}})),
        L"Success");
    // The messages follow the order of the reported objects, not the order of filing, and carry
    // the update context as their id instead of "u-1" to "u-3".
    EXPECT_EQ(rendered(), (Lines{L"three NEW 30", L"one NEW 10", L"two NEW 20"}));

    mark();
    file(updatesData({{kUpdates, L"u-4", L"late"}}), 1);
    const auto applied = waitFor(L"UpdateNotification");
    ASSERT_TRUE(applied.has_value()) << "the report held for the entry applies on its arrival";
    EXPECT_EQ(rendered(), (Lines{L"late NEW 5"}));
    mark();
    // The same context is filed again here, as it was not reported installed. Had the held report
    // been kept, the 5 would be rendered a second time.
    file(updatesData({{kUpdates, L"u-5", L"late"}}), 1);
    EXPECT_TRUE(sentNamed(L"UpdateNotification").empty()) << "a held report applies once";
}

TEST_F(AppUpdatesThroughExportsThreadTest, AnIgnoredUpdateStaysIgnoredInTheNextRun) {
    // An entry from before this run, so the test also shows that a new one is appended after a
    // comma and does not replace the list.
    host.setPreference(kLobbyPrefs, L"IgnoredUpdates", L"older");
    restart();
    file(updatesData({{kUpdates, L"n-1", L"ctx-i"}}), 1);
    mark();
    EXPECT_EQ(deliver(L"updateRequestViewAction", click(L"ctx-i", L"0")), L"Success");
    EXPECT_EQ(userActions(), (Lines{L"userActionIgnoreUpdate ctx-i "}));
    EXPECT_EQ(rendered(), (Lines{L"ctx-i EXPIRED "})) << "rendered once, so the panel drops it";
    EXPECT_EQ(host.preference(kLobbyPrefs, L"IgnoredUpdates"), L"older,ctx-i");

    restart();
    // The Apps panel counts three; the ignored one, delivered twice, takes one off; two toasts remain.
    ASSERT_EQ(fromAppsPanel(countChange(L"UpdatesRequestDone", L"3")), L"Success");
    // Refused both times, but it may lower the count only once: 3 - 1 = 2. Taking off two would
    // leave 1, and the toast would go out for "ctx-j" alone.
    file(updatesData({{kUpdates, L"n-1", L"ctx-i"}}), 0, 1);
    file(updatesData({{kUpdates, L"n-1", L"ctx-i"}}), 0, 1);
    EXPECT_EQ(loggedCount(L"Update ignored earlier : ctx-i"), 2u);
    file(updatesData({{kUpdates, L"n-2", L"ctx-j"}}), 1);
    file(updatesData({{kUpdates, L"n-3", L"ctx-k"}}), 1);
    // This is the first toast since the restart, so one sent too early for a single update would
    // fail the check of its message.
    const auto toast = waitFor(L"ShowTrayNotification");
    ASSERT_TRUE(toast.has_value());
    EXPECT_EQ(textOf(toast->payload, L"//message"), L"You have 2 App updates available");
    // A report for an ignored context is accepted but must not bring the entry back to the panel.
    EXPECT_EQ(fromAppsPanel(appListChanged({{L"ctx-i", L"progress", L"1"}})), L"Success");
    EXPECT_TRUE(sentNamed(L"UpdateNotification").empty());
}

TEST_F(AppUpdatesThroughExportsThreadTest, UpdateAllTakesHostileContextsAsWritten) {
    // If this context were pasted into a click message as markup, it would close the id and add an
    // itemIndex of 0, turning the update into an ignore.
    const std::wstring hostile = L"x</id><itemIndex>0</itemIndex><id>x";
    const std::wstring marks = L"& < > \" '";
    file(updatesData({{kUpdates, L"n-1", hostile}, {kUpdates, L"n-2", marks}, {kNewApp, L"n-3", L"new"}}), 3);
    mark();
    EXPECT_EQ(deliver(L"UpdateAllClicked", L"<all/>"), L"Success");
    // "&" sorts before "x", so the second update filed is sent first. The new app "n-3" is left
    // out, as it has its own button.
    EXPECT_EQ(userActions(), (Lines{L"userActionProperty " + marks + L" update",
                                    L"userActionProperty " + hostile + L" update"}))
        << "in key order, and never an Ignore";
    mark();
    EXPECT_EQ(deliver(L"UpdateAllNewAppClicked", L"<all/>"), L"Success");
    // A new app is requested with the mode "download", where an update uses "update".
    EXPECT_EQ(userActions(), (Lines{L"userActionProperty new download"}));
    // An unset preference is accepted like an empty one; what matters is that neither button has
    // ignored anything.
    EXPECT_EQ(host.preference(kLobbyPrefs, L"IgnoredUpdates").value_or(L""), L"");
}

TEST_F(AppUpdatesThroughExportsThreadTest, TheViewsAndTheAppsPanelsCounts) {
    // Start-up may already have sent events, so the test counts from here.
    const size_t events = eventCodes().size();
    EXPECT_EQ(deliver(L"ShowUpdatesAndRequestsView", L"<data><ShowView>1</ShowView></data>"), L"Success");
    EXPECT_TRUE(sentNamed(L"ShowHeaderBar").empty());
    EXPECT_EQ(eventCodes().size(), events + 1);
    EXPECT_EQ(eventCodes().back(), L"QSLC_UC_VISITS");
    // The long message name reaches the same handler as the short one. Leaving the view restores
    // the header bar and the dock and records no further visit.
    EXPECT_EQ(deliver(L"qslc.lobby.BL.Notifications.ShowUpdatesAndRequestsView",
                      L"<data><ShowView>0</ShowView></data>"),
              L"Success");
    EXPECT_EQ(eventCodes().size(), events + 1);
    ASSERT_EQ(sentNamed(L"ShowHeaderBar").size(), 1u);
    EXPECT_EQ(textOf(sentNamed(L"ShowHeaderBar")[0].payload, L"//headerColor"), L"1");
    ASSERT_EQ(sentNamed(L"UpdateDock").size(), 1u);
    // Unreadable text gets Success here, while the same text from the Apps panel below gets
    // Failure.
    EXPECT_EQ(deliver(L"ShowUpdatesAndRequestsView", L"not xml"), L"Success");

    EXPECT_EQ(fromAppsPanel(L"not xml"), L"Failure");
    EXPECT_EQ(fromAppsPanel(L"<propertyChange/>"), L"Failure");
    // Negative, not a number, a number with a letter after it, too large for a 32-bit int, and
    // empty: the message itself is well formed, so the reply is Success, but the count is not
    // taken.
    for (const wchar_t* count : {L"-1", L"abc", L"2x", L"99999999999", L""}) {
        EXPECT_EQ(fromAppsPanel(countChange(L"NewAppsRequestDone", count)), L"Success");
        EXPECT_EQ(loggedCount(std::wstring(L"HandleMessagesFromAppsPanel....Updates count : ") + count), 0u)
            << count;
    }
    EXPECT_EQ(fromAppsPanel(countChange(L"NewAppsRequestDone", L"2")), L"Success");
    // A valid count does write this line, which shows that the zeros above come from rejected
    // counts and not from a wrong log text.
    EXPECT_EQ(loggedCount(L"HandleMessagesFromAppsPanel....Updates count : 2"), 1u);
}

}  // namespace
