// The app, add-on and font notifications through the real exports of the built library, the emulator as
// the container: live data in, the fragment and the toast out, and what a panel click and a tray click send.
// The allow-list comes from the user's context, the browser is a recorder, the product's language is LANG.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/LoadedPanel.h"
#include "support/ScratchFolder.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"
#include "utils/XMLParser.h"

namespace {

using Lines = std::vector<std::wstring>;
using testing_support::textOf;

// Upper bound of the polling in waitFor, which returns as soon as the message is there. A passing
// run does not spend it; a message that never comes costs the full 30 seconds.
constexpr std::chrono::seconds kPatience{30};

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

// How the payload travels inside the envelope: escaped text, or a CDATA section.
enum class Wrapping { Escaped, CData };

// Builds one envelope with state NEW, dated 30 minutes back. The id, type and sub-type are pasted
// in as they are, so they must hold no XML markup; the payload is a document of its own and is
// wrapped to stay text.
std::wstring notificationOf(const std::wstring& id, const std::wstring& type, const std::wstring& subType,
                            const std::wstring& payload, Wrapping wrapping = Wrapping::Escaped) {
    std::wstring inner = payload;
    if (wrapping == Wrapping::CData) {
        // The payload goes in verbatim, so it must not hold ]]>, which would end the section
        // early.
        inner = L"<![CDATA[" + payload + L"]]>";
    } else {
        // The DOM does the escaping: the payload becomes the text of a child node and the document
        // is serialised. An &amp; already in the payload travels as &amp;amp; and is &amp; again
        // once the envelope has been parsed.
        XMLParser parser;
        XMLElement root;
        std::wstring xml;
        if (parser.initWithXMLString(L"<p/>") && parser.getRootNode(root)) {
            (void)parser.addChildToNode(L"payload", payload, root);
            (void)parser.getXMLString(xml);
        }
        // 9 is the length of the opening payload tag, so the text starts right behind it. The next
        // line drops the closing tag. The payload's own < characters are escaped by now, so
        // neither search can hit one of its tags.
        inner = xml.substr(xml.find(L"<payload>") + 9);
        inner = inner.substr(0, inner.rfind(L"</payload>"));
    }
    return L"<notification><notification-id>" + id + L"</notification-id><type>" + type +
           L"</type><sub-type>" + subType +
           L"</sub-type><state>NEW</state><origin>SERVER</origin><timestamp>" +
           std::to_wstring(nowMs() - 1800000) + L"</timestamp><payload>" + inner +
           L"</payload></notification>";
}

// One notification of a family's table: what goes in and what must come out.
struct Row {
    std::wstring payload;
    std::wstring msgHTML;  // as the UI reads it; none when the entry is not listed
    std::wstring toastTitle;
    std::wstring toastMessage;
    std::wstring toastContext;
    // Item number of the panel click. It corresponds to the anchor ids in msgHTML: id 1 is clicked
    // with 1. Rows without a link click too, to show what an item with nothing behind it does.
    std::wstring panelItem;
    Lines panelSends;  // jump requests and tab switches, in order
    Lines panelEvents;
    Lines traySends;
    bool trayResult = true;
};

// Fixture that brings the library up to a signed-in panel with a ready document and an allow-list.
// Tests set a mark, deliver a message and compare what went out after the mark; marked counts
// messages, eventsAtMark counts analytics events, and the two move separately.
class AppFamiliesThroughExportsThreadTest : public testing_support::LoadedPanel {
  protected:
    // The environment is filled before start(), so the library comes up with the recorder, the
    // config folder and the language in place. An ASSERT that fails here makes gtest skip the test
    // body.
    void SetUp() override {
        LoadedPanel::SetUp();
        record = folder.file("opened.txt");
        const std::filesystem::path script = folder.file("browser.sh");
        // Appends the script's first argument as one line to the file named by RECORD_FILE. The
        // stream is a temporary, closed at the end of this statement, so the script is complete
        // before its permissions change.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$RECORD_FILE\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("BROWSER", script.c_str(), 1);
        setenv("RECORD_FILE", record.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
        // LC_ALL and LC_MESSAGES take precedence over LANG, so a value left from the caller's
        // shell would override the French set below.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "fr_FR.UTF-8", 1);
        host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"true");
        start();
        ASSERT_EQ(deliver(L"ProcessCommandLine", L"<args><closeWindow>true</closeWindow></args>"),
                  L"Success");
        ASSERT_EQ(deliver(L"onDocumentReady", L"ready"), L"Success");
        ASSERT_EQ(deliver(L"SignInComplete", L"<signin/>"), L"Success");
        // The two allowed addresses are separated by {|}. Both end in a slash, so a host that
        // merely continues allowed.example, such as the evil one in the app table, does not begin
        // with the first entry.
        ASSERT_EQ(deliver(L"UserContextData",
                          L"<feature-response><feature-entry "
                          L"id=\"com.quillon.orra.qsl.v1.collaboration.whitelisted.urls\" "
                          L"state=\"ENABLED\"><data>https://allowed.example/{|}http://plain.example/</data>"
                          L"</feature-entry></feature-response>"),
                  L"Success");
    }
    void TearDown() override {
        (void)host.finalize(L"");
        LoadedPanel::TearDown();
    }
    std::wstring deliver(const std::wstring& name, const std::wstring& payload) {
        return host.deliver(message(name, payload)).text;
    }
    // Remembers how many messages have gone out. sentNamed, waitFor and pageAndTabSends look past
    // this count, so the mark must be set before the delivery under test.
    void markSends() { marked = host.sentMessages().size(); }
    [[nodiscard]] std::vector<emulator::SentMessage> sentNamed(const std::wstring& name) const {
        std::vector<emulator::SentMessage> found;
        for (const emulator::SentMessage& sent : testing_support::sentAfter(host, marked)) {
            if (sent.name == name) found.push_back(sent);
        }
        return found;
    }
    // Waits for the first message of that name since the mark.
    [[nodiscard]] std::optional<emulator::SentMessage> waitFor(const std::wstring& name) const {
        // steady_clock does not jump when the system time is changed. The scan repeats with 5 ms
        // pauses, since a notification's messages may still be on their way when deliver()
        // returns; after the deadline the caller gets nullopt.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto found = sentNamed(name);
            if (!found.empty()) return found.front();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
    // The jump requests, tab switches and quick-start steps since the mark, as "OpenQIDJumpURL <redirect>
    // <type> <client>", "SwitchTabOnClick <tab>" and "QuickStart <step> <value>".
    [[nodiscard]] Lines pageAndTabSends() const {
        // One pass over the sends keeps their order across the kinds, so a tab switch followed by
        // a quick-start step compares as that sequence. Other messages leave no line.
        Lines lines;
        for (const emulator::SentMessage& sent : testing_support::sentAfter(host, marked)) {
            if (sent.name == L"OpenQIDJumpURL")
                lines.push_back(L"OpenQIDJumpURL " + textOf(sent.payload, L"//redirectURI") + L" " +
                                textOf(sent.payload, L"//responseType") + L" " +
                                textOf(sent.payload, L"//clientId"));
            if (sent.name == L"SwitchTabOnClick")
                lines.push_back(L"SwitchTabOnClick " + textOf(sent.payload, L"//panelId"));
            // A preference write counts only when its key begins with GettingStarted, so writes of
            // other preferences do not disturb the comparison.
            const std::wstring key = textOf(sent.payload, L"/k5prefs/key");
            if (sent.name == L"SetValue" && key.starts_with(L"GettingStarted"))
                lines.push_back(L"QuickStart " + key + L" " + textOf(sent.payload, L"/k5prefs/value"));
        }
        return lines;
    }
    // The analytics list is read whole and cut at eventsAtMark, which play() records just before
    // the panel click. markSends() does not move it.
    [[nodiscard]] Lines eventCodesSinceMark() const {
        Lines codes;
        const auto all = testing_support::analyticsEventsSent(host);
        const auto before = eventsAtMark;
        for (size_t index = before; index < all.size(); ++index) codes.push_back(all[index].code);
        return codes;
    }

    // Delivers the row's notification, checks what the UI and the tray receive, then clicks it.
    void play(const std::wstring& id, const std::wstring& type, const std::wstring& subType, const Row& row) {
        SCOPED_TRACE(testing::PrintToString(row.payload));
        markSends();
        ASSERT_EQ(deliver(L"qslc.lobby.BL.Notifications.Timeline.Data",
                          L"<notifications>" + notificationOf(id, type, subType, row.payload) +
                              L"</notifications>"),
                  L"Success");
        const auto toast = waitFor(L"ShowTrayNotification");
        // A missing toast ends play() for this row; the table's loop goes on with the next one.
        ASSERT_TRUE(toast.has_value());
        EXPECT_EQ(textOf(toast->payload, L"/TrayNotificationData/title"), row.toastTitle);
        EXPECT_EQ(textOf(toast->payload, L"/TrayNotificationData/message"), row.toastMessage);
        EXPECT_EQ(textOf(toast->payload, L"/TrayNotificationData/onActionMessage"),
                  L"timelineViewOSTrayAction");
        // The context field is itself an XML document stored as text. This read undoes one level
        // of escaping, and the action's id and context are then queried from the result.
        const std::wstring action = textOf(toast->payload, L"/TrayNotificationData/context");
        EXPECT_EQ(textOf(action, L"//actionMessage/id"), id);
        EXPECT_EQ(textOf(action, L"//context"), row.toastContext);
        if (!row.msgHTML.empty()) {
            const auto fresh = waitFor(L"FreshTimelineNotification");
            ASSERT_TRUE(fresh.has_value());
            EXPECT_EQ(textOf(fresh->payload, L"//Notification/msgHTML"), row.msgHTML);
            EXPECT_EQ(textOf(fresh->payload, L"//Notification/id"), id);
        }

        markSends();
        eventsAtMark = testing_support::analyticsEventsSent(host).size();
        EXPECT_EQ(deliver(L"timelineViewAction", L"<data><actionMessage><id>" + id + L"</id><itemIndex>" +
                                                     row.panelItem + L"</itemIndex></actionMessage></data>"),
                  L"Success");
        // There is no waiting here: what a click sends must be out by the time deliver() returns.
        // Links off the allow-list are expected to send nothing, although the reply is Success and
        // the event is still counted.
        EXPECT_EQ(pageAndTabSends(), row.panelSends);
        Lines events = eventCodesSinceMark();
        EXPECT_EQ(events, row.panelEvents);

        markSends();
        // A tray click names the entry and hands back the toast's context but carries no item
        // number, so the entry itself decides what to open.
        EXPECT_EQ(deliver(L"timelineViewOSTrayAction", L"<data><actionMessage><id>" + id +
                                                           L"</id></actionMessage><context>" +
                                                           row.toastContext + L"</context></data>"),
                  row.trayResult ? L"Success" : L"Failure");
        EXPECT_EQ(pageAndTabSends(), row.traySends);
    }

    testing_support::ScratchFolder folder;
    std::filesystem::path record;
    size_t marked = 0;
    size_t eventsAtMark = 0;
};

// A name with the characters that matter to XML and HTML, plus {1}, which looks like a message
// placeholder. In msgHTML it must stay escaped, because that text is HTML; in the toast it must
// appear decoded, because that text is plain. The {1} has to survive as typed in both.
const std::wstring kHostile = L"A&amp;B &lt;i&gt;x&lt;/i&gt; &quot;q&quot; &apos;a&apos; {1}";  // as XML text
const std::wstring kHostileShown = L"A&B <i>x</i> \"q\" 'a' {1}";

// The tray click shows the split between the rows: installs and plain updates go to the Apps tab
// and mark the quick-start step, while the self-update and the automatic update go to the Lobby
// tab alone.
TEST_F(AppFamiliesThroughExportsThreadTest, InstalledAndUpdatedApps) {
    struct AppRow {
        const wchar_t* subType;
        Row row;
    };
    // 48 characters are too many for the toast: 36 are kept and followed by three dots, 14 + 36 +
    // 3 = 53 characters with the words in front. The panel's fragment shows the name in full.
    const std::wstring longName(48, L'n');
    // A link gives an anchor; without one the name is set in strong. Item 1 is the tutorial link
    // of an install and asks for a code; item 0 is the product link of an update and asks for a
    // token. The evil host and the javascript address are still rendered as anchors, but clicking
    // them opens nothing. The update rows expect an event even without a link, as the last one
    // shows.
    const AppRow rows[] = {
        {L"APP_INSTALL_NOTIFICATIONS",
         {L"<product><productName>Pixa</productName><ProdTutorialURL>https://allowed.example/learn</"
          L"ProdTutorialURL>"
          L"<willLaunch>true</willLaunch></product>",
          L"You installed <span class=\"prodName\">Pixa</span>   |   <a id=\"1\">View tutorials</a>",
          L"Skyloft",
          L"Pixa was successfully installed. The app will now launch.",
          L"",
          L"1",
          {L"OpenQIDJumpURL https://allowed.example/learn code SkyloftWeb1"},
          {L"QSLC_LEARN_TUT"},
          {L"SwitchTabOnClick AppsPanel_UI", L"QuickStart GettingStartedDownloadUpdate 1"}}},
        {L"APP_INSTALL_NOTIFICATIONS",
         {L"<product><productName>" + kHostile +
              L"</productName><ProdTutorialURL>https://allowed.example.evil.example/"
              L"</ProdTutorialURL></product>",
          L"You installed <span class=\"prodName\">A&amp;B &lt;i&gt;x&lt;/i&gt; &quot;q&quot; &apos;a&apos; "
          L"{1}</span>"
          L"   |   <a id=\"1\">View tutorials</a>",
          L"Skyloft",
          L"You installed " + kHostileShown,
          L"",
          L"1",
          {},
          {L"QSLC_LEARN_TUT"},
          {L"SwitchTabOnClick AppsPanel_UI", L"QuickStart GettingStartedDownloadUpdate 1"}}},
        {L"APP_INSTALL_NOTIFICATIONS",
         {L"<product><productName>" + longName + L"</productName></product>",
          L"You installed <strong><span class=\"prodName\">" + longName + L"</span></strong>",
          L"Skyloft",
          L"You installed " + std::wstring(36, L'n') + L"...",
          L"",
          L"1",
          {},
          {},
          {L"SwitchTabOnClick AppsPanel_UI", L"QuickStart GettingStartedDownloadUpdate 1"}}},
        {L"UPDATE_INSTALL_NOTIFICATIONS",
         {L"<product><productName>Pixa</productName><updateVersion>3.0</updateVersion>"
          L"<ProdInfoURL>https://allowed.example/new</ProdInfoURL></product>",
          L"You updated <a id=\"0\">Pixa</a> to version 3.0",
          L"",
          L"Pixa 3.0 has been updated",
          L"",
          L"0",
          {L"OpenQIDJumpURL https://allowed.example/new token SkyloftWeb1"},
          {L"QSLC_LOBBY_FEED_READ"},
          {L"SwitchTabOnClick AppsPanel_UI", L"QuickStart GettingStartedDownloadUpdate 1"}}},
        {L"UPDATE_INSTALL_NOTIFICATIONS",
         {L"<product><productName>Pixa</productName><ProdInfoURL>javascript:alert(1)</ProdInfoURL></product>",
          L"You updated <a id=\"0\">Pixa</a>",
          L"",
          L"Pixa has been updated",
          L"",
          L"0",
          {},
          {L"QSLC_LOBBY_FEED_READ"},
          {L"SwitchTabOnClick AppsPanel_UI", L"QuickStart GettingStartedDownloadUpdate 1"}}},
        {L"UPDATE_INSTALL_NOTIFICATIONS",
         {L"<product><productName>Pixa</productName><isSelfUpdate>true</isSelfUpdate>"
          L"<ProdInfoURL>https://allowed.example/new</ProdInfoURL></product>",
          L"You updated Pixa   |   <a id=\"0\">What's New?</a>",
          L"Skyloft",
          L"Pixa has been updated to the latest version.",
          L"",
          L"0",
          {L"OpenQIDJumpURL https://allowed.example/new token SkyloftWeb1"},
          {L"QSLC_LOBBY_FEED_READ"},
          {L"SwitchTabOnClick LobbyPanel_UI"}}},
        {L"UPDATE_INSTALL_NOTIFICATIONS",
         {L"<product><productName>Pixa</productName><isAutoUpdate>true</isAutoUpdate></product>",
          L"You updated <strong>Pixa</strong>",
          L"Skyloft",
          L"Pixa has been updated to the latest version and will always be kept up-to-date.",
          L"",
          L"0",
          {},
          {L"QSLC_LOBBY_FEED_READ"},
          {L"SwitchTabOnClick LobbyPanel_UI"}}},
    };
    int index = 0;
    // The ids run from app-0 to app-6. They must differ, because a second delivery under a known
    // id updates the entry in place and raises no toast, and play() waits for one.
    for (const AppRow& app : rows)
        play(L"app-" + std::to_wstring(index++), L"APPS_NOTIFICATIONS", app.subType, app.row);
}

// The installed, updated and removed statuses carry a fragment for the panel. The two error rows
// have none, their toast context is RestrictPopup, and a click on item 5 sends nothing.
TEST_F(AppFamiliesThroughExportsThreadTest, AddOnStatusesAndErrors) {
    const std::wstring page = L"<addOnURL>https://allowed.example/addon</addOnURL>";
    // In the retry row the tray click opens addOnURL, not the errorURL beside it. The conflict row
    // has neither address, and its tray click is answered with Failure. The file address of the
    // removed add-on still becomes an anchor and counts an event, but nothing is opened. An add-on
    // without an address is set in strong, and clicking it counts no event.
    const Row rows[] = {
        {L"<add-on><name>Grid</name>" + page + L"<state><status>installed</status></state></add-on>",
         L"You installed the Add-on <a id=\"0\">Grid</a>",
         L"Skyloft",
         L"The Add-on Grid was installed",
         L"",
         L"0",
         {L"OpenQIDJumpURL https://allowed.example/addon code SkyloftWeb1"},
         {L"QSLC_LOBBY_FEED_READ"},
         {L"SwitchTabOnClick LobbyPanel_UI"}},
        {L"<add-on><name>" + kHostile + L"</name><state><status>updated</status></state></add-on>",
         L"You updated the Add-on <strong>A&amp;B &lt;i&gt;x&lt;/i&gt; &quot;q&quot; &apos;a&apos; "
         L"{1}</strong>",
         L"Skyloft",
         L"The Add-on " + kHostileShown + L" was updated",
         L"",
         L"0",
         {},
         {},
         {L"SwitchTabOnClick LobbyPanel_UI"}},
        {L"<add-on><name>Grid</name><addOnURL>file:///etc/passwd</addOnURL><state><status>removed</status></"
         L"state>"
         L"</add-on>",
         L"You removed the Add-on <a id=\"0\">Grid</a>",
         L"Skyloft",
         L"The Add-on Grid was removed",
         L"",
         L"0",
         {},
         {L"QSLC_LOBBY_FEED_READ"},
         {L"SwitchTabOnClick LobbyPanel_UI"}},
        {L"<add-on><name>Grid</name>" + page +
             L"<state><status>error</status><errorInfo><errorType>Retry3</errorType>"
             L"<errorURL>https://allowed.example/error</errorURL></errorInfo></state></add-on>",
         L"",
         L"Skyloft",
         L"Downloading Grid has failed, please install again",
         L"RestrictPopup",
         L"5",
         {},
         {},
         {L"OpenQIDJumpURL https://allowed.example/addon code SkyloftWeb1"}},
        {L"<add-on><name>Grid</name><state><status>error</status><errorInfo><errorType>AppConflicting</"
         L"errorType>"
         L"<conflictingAppName>Pixa</conflictingAppName></errorInfo></state></add-on>",
         L"",
         L"Skyloft",
         L"Please close Pixa to install Grid",
         L"RestrictPopup",
         L"5",
         {},
         {},
         {},
         false},
    };
    int index = 0;
    for (const Row& row : rows)
        play(L"addon-" + std::to_wstring(index++), L"ADDON_NOTIFICATIONS", L"ADDON_STATUS", row);
}

TEST_F(AppFamiliesThroughExportsThreadTest, FontsAddedRemovedOrInConflictInTheProductsLanguage) {
    // Three full names compete: the default Alpha Regular, Alpha Normal for fr and Alpha Romain
    // for fr-FR. The rows expect Alpha Romain, so the closer match wins although fr comes first.
    const std::wstring localized =
        L"<font><id>1</id><status>activated</status><properties><familyName>Alpha</"
        L"familyName><fullName>Alpha Regular"
        L"</fullName><i18n><locales><locale><ianaTag>fr</ianaTag><fullName>Alpha "
        L"Normal</fullName><familyName>Alpha"
        L"</familyName></locale><locale><ianaTag>fr-FR</ianaTag><fullName>Alpha "
        L"Romain</fullName><familyName>Alpha"
        L"</familyName></locale></locales></i18n></properties></font>";
    // Has no fullName, so the toast falls back to the family name Beta.
    const std::wstring beta =
        L"<font><id>2</id><status>deactivated</status><properties><familyName>Beta</familyName></"
        L"properties></font>";
    // One font is named, several are counted: beta appears twice with the same id 2 and becomes 2
    // fonts. The single removal and the conflict have no fragment, yet they differ on a panel
    // click: the removal sends nothing, the conflict opens the Fonts tab like an added font. From
    // the tray all four rows open that tab.
    const Row rows[] = {
        {L"<fontsInfo>" + localized + L"</fontsInfo>",
         L"The font <a id=\"0\">Alpha Romain</a> was added",
         L"",
         L"The font Alpha Romain was added",
         L"",
         L"0",
         {L"SwitchTabOnClick FontsPanel_UI", L"QuickStart GettingStartedAddFont 1"},
         {L"QSLC_LOBBY_FEED_READ"},
         {L"SwitchTabOnClick FontsPanel_UI", L"QuickStart GettingStartedAddFont 1"}},
        {L"<fontsInfo>" + localized + beta + beta + L"</fontsInfo>",
         L"The font <a id=\"0\">Alpha Romain</a> was added and <a id=\"1\">2 fonts</a> were removed",
         L"",
         L"The font Alpha Romain was added and 2 fonts were removed",
         L"",
         L"0",
         {L"SwitchTabOnClick FontsPanel_UI", L"QuickStart GettingStartedAddFont 1"},
         {L"QSLC_LOBBY_FEED_READ"},
         {L"SwitchTabOnClick FontsPanel_UI", L"QuickStart GettingStartedAddFont 1"}},
        {L"<fontsInfo>" + beta + L"</fontsInfo>",
         L"",
         L"",
         L"The font Beta was removed",
         L"",
         L"0",
         {},
         {},
         {L"SwitchTabOnClick FontsPanel_UI", L"QuickStart GettingStartedAddFont 1"}},
        {L"<fontsInfo><font><id>3</id><status>conflict</status><properties><familyName>C</familyName></"
         L"properties>"
         L"</font></fontsInfo>",
         L"",
         L"",
         L"A font could not be added due to a conflict",
         L"",
         L"0",
         {L"SwitchTabOnClick FontsPanel_UI", L"QuickStart GettingStartedAddFont 1"},
         {L"QSLC_LOBBY_FEED_READ"},
         {L"SwitchTabOnClick FontsPanel_UI", L"QuickStart GettingStartedAddFont 1"}},
    };
    int index = 0;
    for (const Row& row : rows)
        play(L"fonts-" + std::to_wstring(index++), L"FONTS_NOTIFICATIONS", L"GLYPH_LINK", row);
}

TEST_F(AppFamiliesThroughExportsThreadTest, APayloadInCDataIsReadAndASecondDeliveryUpdatesInPlace) {
    // Inside CDATA the envelope's parser does not decode the entity. The payload's parser turns it
    // into a single &, and the fragment escapes that once for HTML, giving Pixa &amp; Co again.
    const std::wstring payload = L"<product><productName>Pixa &amp; Co</productName></product>";
    markSends();
    ASSERT_EQ(deliver(L"qslc.lobby.BL.Notifications.Timeline.Data",
                      L"<notifications>" +
                          notificationOf(L"cdata", L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS",
                                         payload, Wrapping::CData) +
                          L"</notifications>"),
              L"Success");
    const auto fresh = waitFor(L"FreshTimelineNotification");
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(textOf(fresh->payload, L"//Notification/msgHTML"),
              L"You installed <strong><span class=\"prodName\">Pixa &amp; Co</span></strong>");
    markSends();
    ASSERT_EQ(deliver(L"qslc.lobby.BL.Notifications.Timeline.Data",
                      L"<notifications>" +
                          notificationOf(L"cdata", L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS",
                                         L"<product><productName>Pixa 2</productName></product>") +
                          L"</notifications>"),
              L"Success");
    // The same id makes this an update and not a fresh entry. Once it has arrived, the second
    // delivery is known to have been processed, which the check for no toast below relies on.
    const auto update = waitFor(L"UpdateTimelineNotification");
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(textOf(update->payload, L"//Notification/id"), L"cdata");
    EXPECT_EQ(textOf(update->payload, L"//Notification/msgHTML"),
              L"You installed <strong><span class=\"prodName\">Pixa 2</span></strong>");
    EXPECT_TRUE(sentNamed(L"ShowTrayNotification").empty()) << "an update raises no toast";
}

// A tray click has two effects here, a tab switch for the UI and a quick-start preference. With
// the UI gone the preference is written at once, and the tab switch is held until the next
// onDocumentReady.
TEST_F(AppFamiliesThroughExportsThreadTest, ATrayClickWhileTheUIHasQuitIsShownByTheNextDocument) {
    markSends();
    ASSERT_EQ(
        deliver(L"qslc.lobby.BL.Notifications.Timeline.Data",
                L"<notifications>" +
                    notificationOf(
                        L"f", L"FONTS_NOTIFICATIONS", L"GLYPH_LINK",
                        L"<fontsInfo><font><id>1</id><status>activated</status><properties><familyName>A"
                        L"</familyName></properties></font></fontsInfo>") +
                    L"</notifications>"),
        L"Success");
    // The entry has to be filed before the UI quits, since the click below finds it by its id.
    ASSERT_TRUE(waitFor(L"FreshTimelineNotification").has_value());
    (void)host.deliver(message(L"OnUIQuit", L"<quit/>"));
    markSends();
    ASSERT_EQ(deliver(L"timelineViewOSTrayAction", L"<data><actionMessage><id>f</id></actionMessage></data>"),
              L"Success");
    EXPECT_EQ(pageAndTabSends(), (Lines{L"QuickStart GettingStartedAddFont 1"}))
        << "nothing reaches a UI that has quit";
    markSends();
    // The new document receives the held tab switch. The quick-start step is not repeated, as the
    // expected list has one line.
    ASSERT_EQ(deliver(L"onDocumentReady", L"ready"), L"Success");
    EXPECT_EQ(pageAndTabSends(), (Lines{L"SwitchTabOnClick FontsPanel_UI"}));
}

}  // namespace
