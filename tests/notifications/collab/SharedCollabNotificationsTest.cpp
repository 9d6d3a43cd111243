// The shared-library and shared-folder families through the engine's factories: the feature gates, what
// the panel and the tray are shown on each cloud and for each role, and what every click does.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/CaseLabel.h"
#include "support/LogCapture.h"

#include "notifications/collab/SharedCollabTestSupport.h"

namespace {

using namespace testing_support;

class SharedCollabTest : public SharedPanelFixture {
  protected:
    void SetUp() override {
        SharedPanelFixture::SetUp();
        services.allowedPrefixes = {L"https://shared.example/"};
    }
    RecordingCollabServices services;
};

// --- Gates ---

struct GateCase {
    const wchar_t* type;
    const wchar_t* subType;
    bool libraries, filesPanel, privateCloud;
    bool accepted;
    const wchar_t* refusal;  // the INFO line, when refused
};

void PrintTo(const GateCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.type), labelPart(c.subType), c.libraries ? L"libraries" : L"", c.filesPanel ? L"filesPanel" : L"", c.privateCloud ? L"privateCloud" : L""});
}

class SharedGateTest : public SharedCollabTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SharedGateTest, EachNamespaceFollowsItsOwnFlag) {
    const GateCase& gate = GetParam();
    setFeatures(gate.libraries, gate.filesPanel, gate.privateCloud);
    LogCapture log;
    SharedEnvelope envelope;
    envelope.type = gate.type;
    envelope.subType = gate.subType;
    EXPECT_EQ(parsedShared(envelope) != nullptr, gate.accepted);
    if (!gate.accepted) {
        EXPECT_TRUE(log.contains(gate.refusal));
    }
}

constexpr wchar_t kLibraryOff[] = L"Design Library not enabled. Rejecting the notification.";
constexpr wchar_t kPublicFolderOff[] = L"Files Panel not enabled for this user on public cloud. Rejecting the notification.";
constexpr wchar_t kPrivateFolderOff[] =
    L"Files Panel not enabled for this user on private cloud. Rejecting the notification for private cloud.";

INSTANTIATE_TEST_SUITE_P(
    EveryFlagAndNamespace, SharedGateTest,
    ::testing::Values(
        GateCase{kSharedLibraryType, L"sharing.invite", false, true, true, false, kLibraryOff},
        GateCase{kPrivateSharedLibraryType, L"sharing.invite.accept.other", false, true, true, false, kLibraryOff},
        GateCase{kSharedLibraryType, L"sharing.invite", true, false, false, true, nullptr},
        GateCase{kPrivateSharedLibraryType, L"sharing.invite", true, false, false, true, nullptr},
        GateCase{kSharedFolderType, L"sharing.invite", true, false, true, false, kPublicFolderOff},
        GateCase{kSharedFolderType, L"sharing.invite.accept.self", false, true, false, true, nullptr},
        GateCase{kPrivateSharedFolderType, L"sharing.collaboration.updaterole", true, true, false, false,
                 kPrivateFolderOff},
        GateCase{kPrivateSharedFolderType, L"sharing.invite", false, false, true, true, nullptr}));

TEST_F(SharedCollabTest, TheLibraryGateRefusesBeforeTheEnvelopeIsReadAndTheFolderGateReadsItsNamespace) {
    setFeatures(false, false, true);
    LogCapture log;
    SharedEnvelope library;
    library.withPayload = false;  // would be an ERROR had the envelope been read
    EXPECT_FALSE(parsedShared(library));
    EXPECT_TRUE(log.contains(kLibraryOff));
    EXPECT_FALSE(log.contains(L"failed to get payload"));

    log.clear();
    SharedEnvelope folder;
    folder.type = kPrivateSharedFolderType;
    folder.withPayload = false;  // its own namespace is on: the envelope is read, and refused for the payload
    EXPECT_FALSE(parsedShared(folder));
    EXPECT_FALSE(log.contains(L"Files Panel not enabled"));
    EXPECT_TRUE(log.contains(L"failed to get payload from notification.. "));

    setFeatures(true, true, true);
    EXPECT_TRUE(parsedShared(SharedEnvelope{}));
}

TEST_F(SharedCollabTest, APayloadThatIsNoJsonIsRefusedWithTheFamilysText) {
    LogCapture log;
    SharedEnvelope library;
    library.payload = L"{not json";
    EXPECT_FALSE(parsedShared(library));
    EXPECT_TRUE(log.contains(L"failed to parse Json payload Design Library Notification.. {not json"));
    SharedEnvelope folder = library;
    folder.type = kSharedFolderType;
    EXPECT_FALSE(parsedShared(folder));
    EXPECT_TRUE(log.contains(L"failed to parse Json payload Folder Collab Notification.. {not json"));
}

// --- The fragment: the type shown and the road announced ---

struct FragmentCase {
    const wchar_t* type;
    const wchar_t* subType;
    const wchar_t* shownType;
    const wchar_t* handleViaAJAX;  // null: no such element
};

void PrintTo(const FragmentCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.type), labelPart(c.subType)});
}

class SharedFragmentTest : public SharedCollabTest, public ::testing::WithParamInterface<FragmentCase> {};

TEST_P(SharedFragmentTest, ShowsThePublicTypeAndAnnouncesTheInvitationsRoad) {
    const FragmentCase& shown = GetParam();
    SharedEnvelope envelope;
    envelope.type = shown.type;
    envelope.subType = shown.subType;
    const auto notification = parsedShared(envelope);
    ASSERT_TRUE(notification);
    std::wstring xml;
    ASSERT_TRUE(notification->getNotificationXML(envelope.id, xml));
    EXPECT_EQ(textOf(xml, L"/Notification/type"), shown.shownType);
    EXPECT_EQ(notification->getType(), shown.type) << "the object keeps the type it came with";
    if (shown.handleViaAJAX) {
        EXPECT_EQ(textOf(xml, L"/Notification/handleViaAJAX"), shown.handleViaAJAX);
        const ParsedElement root = parseRoot(xml);
        for (size_t at = 0; at + 1 < root.children.size(); ++at) {
            if (root.children[at].first == "sourceId") {
                EXPECT_EQ(root.children[at + 1].first, "handleViaAJAX");
            }
        }
    } else {
        EXPECT_TRUE(textsOf(xml, L"/Notification/handleViaAJAX").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryNamespace, SharedFragmentTest,
    ::testing::Values(
        FragmentCase{kSharedLibraryType, L"sharing.invite", kSharedLibraryType, L"true"},
        FragmentCase{kPrivateSharedLibraryType, L"sharing.invite", kSharedLibraryType, L"false"},
        FragmentCase{kSharedFolderType, L"sharing.invite", kSharedFolderType, L"true"},
        FragmentCase{kPrivateSharedFolderType, L"sharing.invite", kSharedFolderType, L"false"},
        FragmentCase{kPrivateSharedLibraryType, L"sharing.invite.accept.other", kSharedLibraryType, nullptr},
        FragmentCase{kPrivateSharedLibraryType, L"sharing.invite.accept.self", kSharedLibraryType, nullptr},
        FragmentCase{kPrivateSharedFolderType, L"sharing.invite.accept.other", kSharedFolderType, nullptr},
        FragmentCase{kPrivateSharedFolderType, L"sharing.collaboration.updaterole", kSharedFolderType, nullptr},
        FragmentCase{kPrivateSharedFolderType, L"sharing.invite.accept.self", kPrivateSharedFolderType, nullptr}));

// --- Wording by cloud and role ---

struct WordingCase {
    const wchar_t* type;
    const wchar_t* subType;
    const wchar_t* cloudId;
    const wchar_t* role;
    const wchar_t* msgHTML;
    const wchar_t* trayText;
    const wchar_t* trayTitle;
};

void PrintTo(const WordingCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.type), labelPart(c.subType), labelPart(c.cloudId), labelPart(c.role)});
}

class SharedWordingTest : public SharedCollabTest, public ::testing::WithParamInterface<WordingCase> {};

TEST_P(SharedWordingTest, PicksTheTemplateOfTheCloudAndRole) {
    const WordingCase& wording = GetParam();
    SharedPayload payload;
    payload.role = wording.role;
    SharedEnvelope envelope;
    envelope.type = wording.type;
    envelope.subType = wording.subType;
    envelope.cloudId = wording.cloudId;
    envelope.payload = payload.text();
    const auto notification = parsedShared(envelope);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->getMsgHTML(), wording.msgHTML);
    EXPECT_EQ(notification->getTrayMessage(), wording.trayText);
    EXPECT_EQ(notification->getTrayTitle(), wording.trayTitle);
}

#define LIB(text) L"<a id=\"3\">Ann Lee</a> has invited you to " text
#define TRAY(text) L"Ann Lee has invited you to " text

INSTANTIATE_TEST_SUITE_P(
    EveryCloudAndRole, SharedWordingTest,
    ::testing::Values(
        // Libraries: the cloud id decides, not the namespace; an unknown role has the plain wording.
        WordingCase{kSharedLibraryType, L"sharing.invite", L"", L"", LIB("the shared library <b>Plans</b>"),
                    TRAY("the shared library Plans"), L"Library Invitation"},
        WordingCase{kSharedLibraryType, L"sharing.invite", L"", L"viewer", LIB("view the shared library <b>Plans</b>"),
                    TRAY("view the shared library Plans"), L"Library Invitation"},
        WordingCase{kSharedLibraryType, L"sharing.invite", L"", L"editor", LIB("edit the shared library <b>Plans</b>"),
                    TRAY("edit the shared library Plans"), L"Library Invitation"},
        WordingCase{kSharedLibraryType, L"sharing.invite", L"", L"owner", LIB("the shared library <b>Plans</b>"),
                    TRAY("the shared library Plans"), L"Library Invitation"},
        WordingCase{kPrivateSharedLibraryType, L"sharing.invite", L"corp-1", L"",
                    LIB("the shared library <b>Plans</b> on Corp &amp; Co"), TRAY("the shared library Plans on Corp & Co"),
                    L"Library Invitation"},
        WordingCase{kPrivateSharedLibraryType, L"sharing.invite", L"corp-1", L"viewer",
                    LIB("view the shared library <b>Plans</b> on Corp &amp; Co"),
                    TRAY("view the shared library Plans on Corp & Co"), L"Library Invitation"},
        WordingCase{kSharedLibraryType, L"sharing.invite", L"corp-1", L"editor",
                    LIB("edit the shared library <b>Plans</b> on Corp &amp; Co"),
                    TRAY("edit the shared library Plans on Corp & Co"), L"Library Invitation"},
        WordingCase{kPrivateSharedLibraryType, L"sharing.invite", L"", L"editor", LIB("edit the shared library <b>Plans</b>"),
                    TRAY("edit the shared library Plans"), L"Library Invitation"},
        WordingCase{kPrivateSharedLibraryType, L"sharing.invite", L"corp-9", L"", LIB("the shared library <b>Plans</b> on "),
                    TRAY("the shared library Plans on "), L"Library Invitation"},
        // Folders.
        WordingCase{kSharedFolderType, L"sharing.invite", L"", L"", LIB("the shared folder <b>Plans</b>"),
                    TRAY("the shared folder Plans"), L"Collaboration Invitation"},
        WordingCase{kSharedFolderType, L"sharing.invite", L"", L"viewer", LIB("view the shared folder <b>Plans</b>"),
                    TRAY("view the shared folder Plans"), L"Collaboration Invitation"},
        WordingCase{kSharedFolderType, L"sharing.invite", L"", L"editor", LIB("edit the shared folder <b>Plans</b>"),
                    TRAY("edit the shared folder Plans"), L"Collaboration Invitation"},
        WordingCase{kPrivateSharedFolderType, L"sharing.invite", L"corp-1", L"",
                    LIB("the shared folder <b>Plans</b> on Corp &amp; Co"), TRAY("the shared folder Plans on Corp & Co"),
                    L"Collaboration Invitation"},
        WordingCase{kPrivateSharedFolderType, L"sharing.invite", L"corp-1", L"viewer",
                    LIB("view the shared folder <b>Plans</b> on Corp &amp; Co"),
                    TRAY("view the shared folder Plans on Corp & Co"), L"Collaboration Invitation"},
        WordingCase{kPrivateSharedFolderType, L"sharing.invite", L"corp-1", L"editor",
                    LIB("edit the shared folder <b>Plans</b> on Corp &amp; Co"),
                    TRAY("edit the shared folder Plans on Corp & Co"), L"Collaboration Invitation"},
        WordingCase{kPrivateSharedFolderType, L"sharing.invite", L"corp-1", L"Owner",
                    LIB("the shared folder <b>Plans</b> on Corp &amp; Co"), TRAY("the shared folder Plans on Corp & Co"),
                    L"Collaboration Invitation"},
        WordingCase{kPrivateSharedFolderType, L"sharing.invite", L"corp-9", L"viewer",
                    LIB("view the shared folder <b>Plans</b> on "), TRAY("view the shared folder Plans on "),
                    L"Collaboration Invitation"},
        // The timeline classes: links for the user and the item.
        WordingCase{kSharedLibraryType, L"sharing.invite.accept.other", L"", L"",
                    L"<a id=\"1\">Ann Lee</a> joined your shared library <a id=\"0\">Plans</a>",
                    L"Ann Lee joined your shared library Plans", L"Library Invitation"},
        WordingCase{kPrivateSharedLibraryType, L"sharing.collaboration.updaterole", L"corp-1", L"",
                    L"<a id=\"1\">Ann Lee</a> changed your access to the shared library <a id=\"0\">Plans</a> on Corp &amp; Co",
                    L"Ann Lee changed your access to the shared library Plans on Corp & Co", L"Library Invitation"},
        WordingCase{kSharedLibraryType, L"sharing.invite.accept.self", L"corp-1", L"",
                    L"You joined a shared library <a id=\"0\">Plans</a> on Corp &amp; Co", L"", L""},
        WordingCase{kSharedFolderType, L"sharing.invite.accept.other", L"corp-9", L"",
                    L"<a id=\"1\">Ann Lee</a> joined your shared folder <a id=\"0\">Plans</a> on ",
                    L"Ann Lee joined your shared folder Plans on ", L"Collaboration Invitation"},
        WordingCase{kPrivateSharedFolderType, L"sharing.collaboration.updaterole", L"", L"",
                    L"<a id=\"1\">Ann Lee</a> changed your access to the shared folder <a id=\"0\">Plans</a>",
                    L"Ann Lee changed your access to the shared folder Plans", L"Collaboration Invitation"},
        WordingCase{kPrivateSharedFolderType, L"sharing.invite.accept.self", L"corp-1", L"",
                    L"You joined the shared folder <a id=\"0\">Plans</a>", L"", L""}));

#undef LIB
#undef TRAY

TEST_F(SharedCollabTest, NamesAreEscapedForThePanelAndPlaceholdersInThemStay) {
    SharedPayload payload;
    payload.firstName = L"A&B {1}";
    payload.itemName = L"<x> & {2}";
    payload.itemURL = L"";
    payload.userURL = L"";
    SharedEnvelope envelope;
    envelope.subType = L"sharing.invite.accept.other";
    envelope.cloudId = L"corp-1";
    envelope.payload = payload.text();
    const auto notification = parsedShared(envelope);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->getMsgHTML(),
              L"A&amp;B {1} Lee joined your shared library <b>&lt;x&gt; &amp; {2}</b> on Corp &amp; Co");
    EXPECT_EQ(notification->getTrayMessage(), L"A&B {1} Lee joined your shared library <x> & {2} on Corp & Co");
}

// --- Clicks of the timeline classes ---

enum class Opened { Nothing, LibraryPage, Profile, Folder };

struct ClickCase {
    const wchar_t* type;
    const wchar_t* subType;
    std::optional<std::wstring> itemIndex;  // none: a click message that is no XML
    bool answer;
    Opened opened;
    const wchar_t* feedType;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.type), labelPart(c.subType), labelPart(c.itemIndex)});
}

class SharedClickTest : public SharedCollabTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(SharedClickTest, PostsTheFeedReadEventAndOpensWhatTheIndexNames) {
    const ClickCase& click = GetParam();
    SharedEnvelope envelope;
    envelope.type = click.type;
    envelope.subType = click.subType;
    envelope.cloudId = L"corp-1";
    const auto notification = parsedShared(envelope);
    ASSERT_TRUE(notification);
    const std::wstring message =
        click.itemIndex ? clickMessage(envelope.id, &*click.itemIndex) : std::wstring(L"not xml");
    EXPECT_EQ(notification->takeActionOnItem(message), click.answer);

    ASSERT_EQ(services.events.size(), 1u);
    EXPECT_EQ(services.events[0].eventCode, L"QSLC_LOBBY_FEED_READ");
    EXPECT_EQ(services.events[0].params,
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"QSLC_NotificationType", L"TimeLineEntry"},
                                                                  {L"QSLC_newsFeed_type", click.feedType}}));
    EXPECT_EQ(services.jumps.size(), click.opened == Opened::LibraryPage ? 1u : 0u);
    if (click.opened == Opened::LibraryPage) {
        EXPECT_EQ(services.jumps[0].redirectURI, L"https://shared.example/item/9?section=activity");
        EXPECT_EQ(services.jumps[0].clientId, L"SkyloftWeb1");
        EXPECT_EQ(services.jumps[0].scope, L"openid,skyloft");
        EXPECT_EQ(services.jumps[0].responseType, L"token");
    }
    EXPECT_EQ(services.profiles,
              click.opened == Opened::Profile ? std::vector<std::wstring>{L"https://shared.example/u/ann"}
                                              : std::vector<std::wstring>{});
    EXPECT_EQ(sentNamed(L"openFolderForCloud").size(), click.opened == Opened::Folder ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SixTimelineClasses, SharedClickTest,
    ::testing::Values(
        ClickCase{kSharedLibraryType, L"sharing.invite.accept.other", L"0", true, Opened::LibraryPage,
                  L"DesignLibraryAcceptOther"},
        ClickCase{kSharedLibraryType, L"sharing.invite.accept.other", L"1", true, Opened::Profile,
                  L"DesignLibraryAcceptOther"},
        ClickCase{kPrivateSharedLibraryType, L"sharing.invite.accept.other", L"10", true, Opened::Profile,
                  L"DesignLibraryAcceptOther"},
        ClickCase{kSharedLibraryType, L"sharing.invite.accept.other", L"2", true, Opened::Nothing,
                  L"DesignLibraryAcceptOther"},
        ClickCase{kSharedLibraryType, L"sharing.invite.accept.other", std::nullopt, false, Opened::Nothing,
                  L"DesignLibraryAcceptOther"},
        ClickCase{kSharedLibraryType, L"sharing.collaboration.updaterole", L"0", true, Opened::LibraryPage,
                  L"DesignLibraryAcceptOther"},
        ClickCase{kSharedLibraryType, L"sharing.invite.accept.self", L"7", true, Opened::LibraryPage,
                  L"DesignLibraryAcceptSelf"},
        ClickCase{kSharedLibraryType, L"sharing.invite.accept.self", std::nullopt, true, Opened::LibraryPage,
                  L"DesignLibraryAcceptSelf"},
        ClickCase{kSharedFolderType, L"sharing.invite.accept.other", L"0", true, Opened::Folder,
                  L"FolderCollabAcceptOther"},
        ClickCase{kPrivateSharedFolderType, L"sharing.invite.accept.other", L"1", true, Opened::Profile,
                  L"FolderCollabAcceptOther"},
        ClickCase{kSharedFolderType, L"sharing.invite.accept.other", L"2", true, Opened::Nothing,
                  L"FolderCollabAcceptOther"},
        ClickCase{kSharedFolderType, L"sharing.invite.accept.other", std::nullopt, false, Opened::Nothing,
                  L"FolderCollabAcceptOther"},
        ClickCase{kSharedFolderType, L"sharing.collaboration.updaterole", L"0", true, Opened::Folder,
                  L"FolderCollabAcceptOther"},
        ClickCase{kPrivateSharedFolderType, L"sharing.invite.accept.self", L"5", true, Opened::Folder,
                  L"FolderCollabAcceptSelf"},
        ClickCase{kSharedFolderType, L"sharing.invite.accept.self", std::nullopt, true, Opened::Folder,
                  L"FolderCollabAcceptSelf"}));

struct TrayCase {
    const wchar_t* type;
    const wchar_t* subType;
    bool answer;
    Opened opened;
    const wchar_t* restriction;
    bool inTimeline;
};

void PrintTo(const TrayCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.type), labelPart(c.subType)});
}

class SharedTrayTest : public SharedCollabTest, public ::testing::WithParamInterface<TrayCase> {};

TEST_P(SharedTrayTest, ATrayClickOpensWithoutAnEventAndTheToastAndTimelineRulesHold) {
    const TrayCase& tray = GetParam();
    SharedEnvelope envelope;
    envelope.type = tray.type;
    envelope.subType = tray.subType;
    const auto notification = parsedShared(envelope);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->takeActionOnOSTrayItem(L"<data/>"), tray.answer);
    EXPECT_TRUE(services.events.empty());
    EXPECT_EQ(services.jumps.size(), tray.opened == Opened::LibraryPage ? 1u : 0u);
    EXPECT_EQ(sentNamed(L"openFolderForCloud").size(), tray.opened == Opened::Folder ? 1u : 0u);
    EXPECT_EQ(notification->getPopupRestriction(), tray.restriction);
    EXPECT_EQ(notification->isShownInTimeline(), tray.inTimeline);
    EXPECT_FALSE(notification->isGroupableRequest());
    EXPECT_EQ(notification->getGroupKey(), tray.subType);
    int32_t kind = 5;
    bool pending = true;
    (void)notification->getPendingRequestInfo(kind, pending);
    EXPECT_FALSE(pending);
}

INSTANTIATE_TEST_SUITE_P(
    SixTimelineClasses, SharedTrayTest,
    ::testing::Values(
        TrayCase{kSharedLibraryType, L"sharing.invite.accept.other", true, Opened::LibraryPage, L"", true},
        TrayCase{kPrivateSharedLibraryType, L"sharing.collaboration.updaterole", true, Opened::LibraryPage, L"", true},
        TrayCase{kSharedLibraryType, L"sharing.invite.accept.self", false, Opened::Nothing, L"", true},
        TrayCase{kSharedFolderType, L"sharing.invite.accept.other", true, Opened::Folder, L"RestrictPopup", true},
        TrayCase{kPrivateSharedFolderType, L"sharing.collaboration.updaterole", true, Opened::Folder, L"RestrictPopup",
                 true},
        TrayCase{kSharedFolderType, L"sharing.invite.accept.self", false, Opened::Nothing, L"", false}));

TEST_F(SharedCollabTest, WithoutAnItemAddressTheItemIsBoldAndItsClicksAnswerFalse) {
    SharedPayload payload;
    payload.itemURL = L"";
    for (const wchar_t* type : {kSharedLibraryType, kSharedFolderType}) {
        SharedEnvelope envelope;
        envelope.type = type;
        envelope.subType = L"sharing.invite.accept.other";
        envelope.payload = payload.text();
        const auto notification = parsedShared(envelope);
        ASSERT_TRUE(notification);
        EXPECT_NE(notification->getMsgHTML().find(L"<b>Plans</b>"), std::wstring::npos);
        const std::wstring zero = L"0";
        EXPECT_FALSE(notification->takeActionOnItem(clickMessage(envelope.id, &zero)));
        EXPECT_FALSE(notification->takeActionOnOSTrayItem(L"<data/>"));
    }
    EXPECT_TRUE(services.jumps.empty());
    EXPECT_TRUE(sentNamed(L"openFolderForCloud").empty());
}

TEST_F(SharedCollabTest, ALibraryPageOffTheAllowListIsNotOpenedButACloudsOwnAddressIs) {
    SharedPayload payload;
    payload.itemURL = L"https://elsewhere.example/lib";
    SharedEnvelope envelope;
    envelope.subType = L"sharing.invite.accept.other";
    envelope.payload = payload.text();
    LogCapture log;
    const std::wstring zero = L"0";
    EXPECT_TRUE(parsedShared(envelope)->takeActionOnItem(clickMessage(envelope.id, &zero)));
    EXPECT_TRUE(services.jumps.empty());
    EXPECT_TRUE(log.contains(
        L"DesignLibraryNotificationAcceptOther : URL not whitelisted. Cancelling url launch : https://elsewhere.example/lib"));

    payload.itemURL = L"https://files.corp.example/lib/3";
    envelope.payload = payload.text();
    envelope.cloudId = L"corp-1";
    EXPECT_TRUE(parsedShared(envelope)->takeActionOnItem(clickMessage(envelope.id, &zero)));
    ASSERT_EQ(services.jumps.size(), 1u);
    EXPECT_EQ(services.jumps[0].redirectURI, L"https://files.corp.example/lib/3?section=activity");

    context().cloudList.set({});  // the cloud left the list: its address with it
    EXPECT_TRUE(parsedShared(envelope)->takeActionOnItem(clickMessage(envelope.id, &zero)));
    EXPECT_EQ(services.jumps.size(), 1u);
}

// --- The Files panel request ---

TEST_F(SharedCollabTest, TheFilesPanelIsAskedToOpenTheFolderWithTheCloudWhenThereIsOne) {
    for (const wchar_t* cloudId : {L"corp-1", L""}) {
        SharedEnvelope envelope;
        envelope.type = kSharedFolderType;  // the cloud id decides, not the namespace
        envelope.subType = L"sharing.invite.accept.other";
        envelope.cloudId = cloudId;
        const size_t before = host.sentCount();
        LogCapture log;
        const auto notification = parsedShared(envelope);
        ASSERT_TRUE(notification);
        bool addressLogged = false;
        for (const CapturedLine& line : log.lines()) {
            addressLogged = addressLogged || (line.component == L"FolderCollabAcceptOther" &&
                                              line.text == L"FolderCollabAcceptOther : _notificationFolderURL : "
                                                           L"https://shared.example/item/9");
        }
        EXPECT_TRUE(addressLogged);
        EXPECT_TRUE(notification->takeActionOnOSTrayItem(L"<data/>"));
        EXPECT_TRUE(log.contains(L"FolderCollabNotificationAcceptOther::takeActionOnOSTrayItem : <request>"));
        const auto sent = sentNamedAfter(host, before, L"openFolderForCloud");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(routeOf(sent[0]),
                  L"Applet to FilesPanel_BL 1.0 from LobbyPanel_BL 1.0 instance-7: openFolderForCloud, isAsync 1, flagC 0");
        EXPECT_EQ(sent[0].targetInstanceID, L"");
        const std::wstring expected =
            std::wstring(L"<request><folderURL>https://shared.example/item/9</folderURL>") +
            (*cloudId ? L"<cloudId>corp-1</cloudId>" : L"") + L"</request>";
        EXPECT_EQ(sent[0].payload, expected);
    }
}

TEST_F(SharedCollabTest, AFolderAddressOfAnotherSchemeIsNotSent) {
    for (const wchar_t* address : {L"file:///etc/passwd", L"javascript:alert(1)", L"ftp://shared.example/x"}) {
        SharedPayload payload;
        payload.itemURL = address;
        SharedEnvelope envelope;
        envelope.type = kSharedFolderType;
        envelope.subType = L"sharing.invite.accept.self";
        envelope.payload = payload.text();
        EXPECT_FALSE(parsedShared(envelope)->takeActionOnItem(L"any")) << testing::PrintToString(address);
    }
    EXPECT_TRUE(sentNamed(L"openFolderForCloud").empty());
}

// --- Invitations: clicks, groups, and the public namespace's answer ---

TEST_F(SharedCollabTest, InvitationsGroupByFamilyAndOpenTheItemWithoutTheActivitySection) {
    SharedEnvelope library;
    SharedEnvelope folder;
    folder.type = kPrivateSharedFolderType;
    const auto libraryInvite = parsedShared(library);
    const auto folderInvite = parsedShared(folder);
    ASSERT_TRUE(libraryInvite && folderInvite);
    EXPECT_EQ(libraryInvite->getGroupKey(), L"DesignLibraryInvites");
    EXPECT_EQ(folderInvite->getGroupKey(), L"sharing.invite");
    EXPECT_TRUE(libraryInvite->isGroupableRequest());
    const std::wstring two = L"2";
    EXPECT_TRUE(folderInvite->takeActionOnItem(clickMessage(folder.id, &two)));
    ASSERT_EQ(services.jumps.size(), 1u);
    EXPECT_EQ(services.jumps[0].redirectURI, L"https://shared.example/item/9");
    EXPECT_EQ(services.eventActions(),
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"QSLC_UC_ACTION_TYPE", L"Other"}}));
    EXPECT_EQ(services.events[0].params[0].second, L"FolderCollaborationInvite");
    EXPECT_EQ(services.events[0].params[3].second, L"SL_Invites");

    const std::wstring accept = L"1";
    EXPECT_TRUE(libraryInvite->takeActionOnItem(clickMessage(library.id, &accept)));
    ASSERT_EQ(services.handedOver.size(), 1u);
    EXPECT_EQ(services.handedOver[0].second.url, L"https://shared.example/invites/7/accept?from=panel");
    EXPECT_EQ(libraryInvite->getState(), L"INPROGRESS");
}

TEST_F(SharedCollabTest, OnAPublicNamespaceTheAnswerViaHttpChangesNothingAndSendsNothing) {
    for (const wchar_t* type : {kSharedLibraryType, kSharedFolderType}) {
        SharedEnvelope envelope;
        envelope.type = type;
        const auto invitation = parsedShared(envelope);
        ASSERT_TRUE(invitation);
        EXPECT_FALSE(invitation->takeAcceptRejectActionViaHttp(viaHttpMessage(envelope.id, L"1", L"<b/>")));
        EXPECT_EQ(invitation->getState(), L"NEW");
    }
    EXPECT_TRUE(services.events.empty());
    EXPECT_TRUE(sentNamed(L"processSuccessFailureResponseViaHttp").empty());
    EXPECT_TRUE(sentNamed(L"runHttpUrl").empty());
}

TEST_F(SharedCollabTest, TheAnswerViaHttpIgnoresOtherIndexesAndRefusesAMessageThatIsNoXml) {
    SharedEnvelope envelope;
    envelope.type = kPrivateSharedLibraryType;
    const auto invitation = parsedShared(envelope);
    ASSERT_TRUE(invitation);
    LogCapture log;
    EXPECT_FALSE(invitation->takeAcceptRejectActionViaHttp(L"not xml"));
    EXPECT_TRUE(log.contains(L"Invalid xml received from UI for user action in library collab update and request... : "));
    EXPECT_TRUE(invitation->takeAcceptRejectActionViaHttp(L"<data><id>s-1</id></data>"));  // missing index: 2
    EXPECT_TRUE(invitation->takeAcceptRejectActionViaHttp(viaHttpMessage(envelope.id, L"3", L"")));
    EXPECT_EQ(invitation->getState(), L"NEW");
    EXPECT_TRUE(sentNamed(L"processSuccessFailureResponseViaHttp").empty());
}

}  // namespace

namespace {

using namespace testing_support;

TEST_F(SharedCollabTest, APrivateAnswerToAnAddressOffTheListIsNotSentYetIsReportedAndCounted) {
    SharedPayload payload;
    payload.rejectURL = L"https://elsewhere.example/invites/7";
    SharedEnvelope envelope;
    envelope.type = kPrivateSharedFolderType;
    envelope.payload = payload.text();
    const auto invitation = parsedShared(envelope);
    ASSERT_TRUE(invitation);
    EXPECT_TRUE(invitation->takeAcceptRejectActionViaHttp(viaHttpMessage(envelope.id, L"0", L"<no/>")));
    EXPECT_EQ(invitation->getState(), L"INPROGRESS") << "the UI decides from the report";
    const auto reports = sentNamed(L"processSuccessFailureResponseViaHttp");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(parseRoot(reports[0].payload).children,
              (XmlPairs{{"id", "s-1"}, {"previousState", "WAIT_REJECT"}, {"response", "177"}}));
    EXPECT_EQ(services.eventActions(),
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"QSLC_UC_REJECT_REQUEST", L"Ignore"}}));
    EXPECT_EQ(services.events[0].params[0].second, L"FolderCollaborationInvite");
}

}  // namespace
