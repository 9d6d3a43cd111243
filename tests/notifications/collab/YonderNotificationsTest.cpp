// The team-project family through the engine's factories: what each class shows, how it parses and
// refuses, and what each click does.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/CaseLabel.h"
#include "notifications/collab/YonderNotifications.h"
#include "support/LogCapture.h"
#include "utils/StringUtils.h"

#include "notifications/collab/CollabTestSupport.h"

namespace {

using namespace testing_support;

// ParsedElement holds narrow strings while the engine's texts are wide, so expected texts pass
// through here before they are compared with parsed XML. It also makes wide text readable in a
// failure message.
std::string utf8(const std::wstring& text) {
    return StringUtils::toUTF8(text);
}

// Keeps document order and duplicates, so comparing the result with a list checks the order and
// number of the elements as well as their names.
std::vector<std::string> childNames(const ParsedElement& element) {
    std::vector<std::string> names;
    for (const auto& [name, text] : element.children) names.push_back(name);
    return names;
}

// The first child of that name wins. The marker for a missing child differs from an empty string,
// so a test can tell an absent element from one that is there without text.
std::string childText(const ParsedElement& element, const std::string& name) {
    for (const auto& [childName, text] : element.children) {
        if (childName == name) return text;
    }
    return "<none>";
}

// Renders the notification under its own id. The check is non-fatal because a function that
// returns a value cannot use the ASSERT macros; after a failed render the caller gets whatever
// text was written and fails when it parses it.
std::wstring renderedXml(CollabNotification& notification) {
    std::wstring xml;
    EXPECT_TRUE(notification.getNotificationXML(notification.getId(), xml));
    return xml;
}

// Varies the sub type and the payload and leaves the other envelope fields at the defaults of
// EnvelopeText. A test that needs another field, such as an empty timestamp or a cloud id, changes
// it on the returned copy.
EnvelopeText envelopeOf(const wchar_t* subType, std::wstring payload = invitationPayload()) {
    EnvelopeText envelope;
    envelope.subType = subType;
    envelope.payload = std::move(payload);
    return envelope;
}

// --- What each class shows ---

struct ShownCase {
    const wchar_t* subType;
    const wchar_t* className;
    const wchar_t* msgHTML;
    const wchar_t* trayText;
    const wchar_t* trayTitle;
    std::vector<std::pair<std::string, std::string>> payload;  // empty: no payload element
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ShownCase. Without it a failing case would be printed as raw bytes instead of by its sub
// type.
void PrintTo(const ShownCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.subType)});
}

class YonderShownTest : public ::testing::TestWithParam<ShownCase> {};

// Goes from the parsed object to the rendered XML: first the texts the getters return, then the
// same notification as the fragment the panel receives. A null notification ends the test early,
// since each later line dereferences it.
TEST_P(YonderShownTest, ShowsItsTextsAndFragment) {
    const ShownCase& shown = GetParam();
    const std::shared_ptr<CollabNotification> notification = parsedNotification(envelopeOf(shown.subType));
    ASSERT_TRUE(notification);
    // Both sides are plain character pointers, so the string form of the check is needed;
    // EXPECT_EQ would compare addresses. The checks below have a std::wstring on one side and
    // compare contents.
    EXPECT_STREQ(notification->row().className, shown.className);
    EXPECT_EQ(notification->getMsgHTML(), shown.msgHTML);
    EXPECT_EQ(notification->getTrayMessage(), shown.trayText);
    EXPECT_EQ(notification->getTrayTitle(), shown.trayTitle);

    const std::wstring xml = renderedXml(*notification);
    const ParsedElement root = parseRoot(xml);
    // Stops here with the whole XML in the message, because each check after it would fail for the
    // same reason if the fragment did not parse.
    ASSERT_TRUE(root.parsed) << utf8(xml);
    EXPECT_EQ(root.name, "Notification");
    // The live elements follow what was rendered once.
    std::vector<std::string> expectedNames{"id",       "type",   "subtype",    "timestamp",
                                           "sourceId", "screen", "avatarIcon", "msgHTML"};
    // The payload element sits between msgHTML and the live elements. A class with payload texts
    // renders 8 + 1 + 3 = 12 children, and YonderNotificationAcceptSelf, which has none, renders 8
    // + 3 = 11.
    if (!shown.payload.empty()) expectedNames.push_back("payload");
    for (const char* live : {"timeString", "state", "isPinned"}) expectedNames.push_back(live);
    EXPECT_EQ(childNames(root), expectedNames);
    EXPECT_EQ(childText(root, "subtype"), utf8(shown.subType));
    EXPECT_EQ(childText(root, "screen"), "0");
    EXPECT_EQ(childText(root, "avatarIcon"), "https://team.example/a.png");
    // If the markup were written unescaped, the anchor and bold tags would become child elements
    // of msgHTML and its text would no longer equal the whole string.
    EXPECT_EQ(childText(root, "msgHTML"), utf8(shown.msgHTML)) << "the markup travels as text";
    if (!shown.payload.empty()) {
        // Compares names and texts in order, so an additional, missing or swapped payload item
        // fails as well.
        EXPECT_EQ(parseChild(xml, "payload").children, shown.payload);
    }
}

// Shared by the three timeline classes that can be collapsed. The singular text carries its count
// of 1, while the plural one leaves the span empty for a number that is not known at this point.
const std::vector<std::pair<std::string, std::string>> kMoreTexts{
    {"moreStringOne", "+<span class='update_count'>1</span> More Invite Accepted"},
    {"moreStringMany", "+<span class='update_count'></span> More Invites Accepted"}};

// The anchor ids are item indexes of a click. The invitation's name carries 3, since 1 accepts
// there, and the other linked names carry 1; the click suites below show both opening the profile.
// YonderNotificationAcceptSelf names no user, has no tray text or title and renders no payload
// element.
INSTANTIATE_TEST_SUITE_P(
    EveryClass, YonderShownTest,
    ::testing::Values(
        ShownCase{L"sharing.invite", L"YonderInvitationReceived",
                  L"<a id=\"3\">Ann Lee</a> has invited you to the team project <b>Plans</b>",
                  L"Ann Lee has invited you to the team project Plans", L"Team Project Invitation",
                  {{"positiveItem", "Accept"}, {"negativeItem", "Reject"}}},
        ShownCase{L"sharing.invite.accept.other", L"YonderNotificationAcceptOther",
                  L"<a id=\"1\">Ann Lee</a> joined your team project <b>Plans</b>",
                  L"Ann Lee joined your team project Plans", L"Team Project Invitation", kMoreTexts},
        ShownCase{L"sharing.collaboration.remove", L"YonderNotificationCollaborationRemove",
                  L"<a id=\"1\">Ann Lee</a> removed you from the team project <b>Plans</b>",
                  L"Ann Lee removed you from the team project Plans", L"Removed from Team Project", kMoreTexts},
        ShownCase{L"sharing.invite.revoke", L"YonderNotificationInviteRevoke",
                  L"<a id=\"1\">Ann Lee</a> revoked your invitation to the team project <b>Plans</b>",
                  L"Ann Lee revoked your invitation to the team project Plans", L"Team Project Invitation Revoked",
                  kMoreTexts},
        ShownCase{L"sharing.invite.accept.self", L"YonderNotificationAcceptSelf",
                  L"You joined the team project <b>Plans</b>", L"", L"", {}}));

// The first name contains text that looks like a placeholder. It has to survive as typed, which
// holds as long as inserted values are not scanned for placeholders again. The panel text is
// markup and gets entities for the ampersand, brackets and quotes; the tray text is plain and
// would show such entities literally.
TEST(YonderTextsTest, NamesAreEscapedForThePanelAndRawInTheTrayAndPlaceholdersInThemStay) {
    const std::shared_ptr<CollabNotification> notification =
        parsedNotification(envelopeOf(L"sharing.invite", invitationPayload(L"Ann & {1}", L"<Lee>", L"A<B \"x\"")));
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->getMsgHTML(),
              L"<a id=\"3\">Ann &amp; {1} &lt;Lee&gt;</a> has invited you to the team project "
              L"<b>A&lt;B &quot;x&quot;</b>");
    EXPECT_EQ(notification->getTrayMessage(), L"Ann & {1} <Lee> has invited you to the team project A<B \"x\"");
}

// First and last name are joined by one blank even if both are empty, and the message adds its own
// blank before the verb. So "" + " " + "" followed by " has invited" gives two leading blanks, and
// "Ann" + " " + "" followed by " joined" gives two blanks after Ann. Neither payload has a profile
// address, so no anchor is written.
TEST(YonderTextsTest, WithoutAUserTheNameIsOneBlankAndNoLink) {
    const std::shared_ptr<CollabNotification> invitation =
        parsedNotification(envelopeOf(L"sharing.invite", LR"({"folder":{"name":"Plans"}})"));
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->getMsgHTML(), L"  has invited you to the team project <b>Plans</b>");
    const std::shared_ptr<CollabNotification> joined =
        parsedNotification(envelopeOf(L"sharing.invite.accept.other", LR"({"user":{"firstName":"Ann"}})"));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->getMsgHTML(), L"Ann  joined your team project <b></b>");
}

// The three names hold a Latin-1 letter, a letter beyond Latin-1 and CJK characters, so a
// conversion that narrows the text at any step between envelope and tray would damage at least one
// of them.
TEST(YonderTextsTest, NonAsciiNamesStayIntact) {
    const std::shared_ptr<CollabNotification> notification =
        parsedNotification(envelopeOf(L"sharing.invite.accept.other", invitationPayload(L"Zoë", L"Łukasz", L"日本")));
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->getTrayMessage(), L"Zoë Łukasz joined your team project 日本");
}

// --- Parsing and refusing ---

TEST(YonderParseTest, RefusedEnvelopesAreNotShown) {
    // The capture has to exist before the first parse, since the log lines are looked up after the
    // call that writes them.
    LogCapture log;
    EnvelopeText noPayload = envelopeOf(L"sharing.invite");
    // Leaves the payload element out altogether, which is logged differently from a payload that
    // is there but is not valid JSON.
    noPayload.withPayload = false;
    EXPECT_FALSE(parsedNotification(noPayload));
    EXPECT_TRUE(log.contains(L"failed to get payload from notification.. <notification>"));

    EXPECT_FALSE(parsedNotification(envelopeOf(L"sharing.invite", L"{")));
    EXPECT_TRUE(log.contains(L"failed to parse Json payload Yonder Notification.. {"));

    // Sub type and payload are the ones accepted elsewhere, so the empty timestamp alone causes
    // the refusal.
    EnvelopeText emptyTimestamp = envelopeOf(L"sharing.invite.accept.other");
    emptyTimestamp.timestamp.clear();
    EXPECT_FALSE(parsedNotification(emptyTimestamp));

    // 65 arrays nested in each other are well-formed JSON, so the refusal comes from the depth and
    // not from the syntax. This keeps deep nesting in a payload from being followed without a
    // bound.
    EXPECT_FALSE(parsedNotification(envelopeOf(L"sharing.invite", std::wstring(65, L'[') + std::wstring(65, L']'))));
}

// An array, a number and a string are valid JSON, so unlike a lone brace they are not refused. The
// field paths find nothing in them and each field stays empty, which leaves the joining blank, the
// message's own blank and an empty bold element.
TEST(YonderParseTest, APayloadThatIsNoObjectParsesWithEmptyFields) {
    for (const wchar_t* payload : {L"[1,2]", L"12", L"\"text\""}) {
        const std::shared_ptr<CollabNotification> notification =
            parsedNotification(envelopeOf(L"sharing.invite.accept.other", payload));
        ASSERT_TRUE(notification) << payload;
        EXPECT_EQ(notification->getMsgHTML(), L"  joined your team project <b></b>");
    }
}

// The cloud id is optional: an envelope without one still parses, leaves the field empty and logs
// that the public cloud is meant. With one, the value is stored as it came.
TEST(YonderParseTest, TheCloudIdIsReadWhenPresent) {
    LogCapture log;
    const std::shared_ptr<CollabNotification> publicCloud = parsedNotification(envelopeOf(L"sharing.invite"));
    ASSERT_TRUE(publicCloud);
    EXPECT_EQ(publicCloud->fields().notificationCloudId, L"");
    EXPECT_TRUE(log.contains(L"No cloudId present therefore should be for public cloud"));

    EnvelopeText privateCloud = envelopeOf(L"sharing.invite");
    privateCloud.cloudId = L"cloud-9";
    const std::shared_ptr<CollabNotification> notification = parsedNotification(privateCloud);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->fields().notificationCloudId, L"cloud-9");
}

// Parses three payloads into the same object. A good one replaces each field it read before,
// including those the new payload lacks; a bad one leaves the previous contents whole.
TEST(YonderParseTest, ARedeliveryIsReadAfreshAndARefusedOneChangesNothing) {
    const std::shared_ptr<CollabNotification> notification = parsedNotification(envelopeOf(L"sharing.invite"));
    ASSERT_TRUE(notification);
    EnvelopeText again = envelopeOf(
        L"sharing.invite", LR"({"folder":{"name":"Next"},"acceptRequest":{"url":"https://team.example/b",)"
                           LR"("headers":{"X-Other":"1"}}})");
    ASSERT_TRUE(notification->parseNotification(*NotificationEnvelope::fromText(again.text())));
    const std::map<std::wstring, std::wstring> headers{{L"X-Other", L"1"}};
    // The first payload brought Authorization and X-Count. A parse that merged into the old map
    // would end with three headers, and the request would then carry values from an earlier
    // delivery.
    EXPECT_EQ(notification->fields().acceptRequest.headers, headers) << "headers never pile up";
    // The new payload has no user, so the name has to become empty. Keeping the old one would show
    // the previous sender next to the new project.
    EXPECT_EQ(notification->fields().notificationUserFirstName, L"");
    EXPECT_EQ(notification->getTrayMessage(), L"  has invited you to the team project Next");

    // Only the JSON is broken; the XML around it is well formed, so fromText still yields an
    // envelope and the refusal is that of parseNotification.
    EXPECT_FALSE(notification->parseNotification(*NotificationEnvelope::fromText(envelopeOf(L"sharing.invite", L"{").text())));
    // The text still names the project of the second delivery, so the failed parse had not cleared
    // or half filled the fields before it gave up.
    EXPECT_EQ(notification->getTrayMessage(), L"  has invited you to the team project Next");
}

// --- Clicks ---

struct ClickCase {
    // No value means a click message without an index, which is a different case from an index
    // that is there but empty: the invitation answers true to the first and false to the second.
    std::optional<std::wstring> itemIndex;
    // What takeActionOnItem returns. True means the click was understood, not that something
    // happened: index 7 answers true and has no effect.
    bool answer;
    size_t handedOver;
    // Stays null for cases that hand nothing over; the test reads it only if handedOver is not
    // zero.
    const wchar_t* handedOverUrl;  // when one was
    size_t profiles;
    // The expected analytics events in the order they were posted, each as a pair of event code
    // and action.
    std::vector<std::pair<std::wstring, std::wstring>> events;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.itemIndex)});
}

class YonderInvitationClickTest : public ::testing::TestWithParam<ClickCase> {};

// No call receives the services object. Constructing it is what lets it record the click, so it
// has to exist before takeActionOnItem runs, and a new one for each case starts with empty
// records.
TEST_P(YonderInvitationClickTest, DoesWhatItsItemSays) {
    RecordingCollabServices services;
    const std::shared_ptr<CollabNotification> invitation = parsedNotification(envelopeOf(L"sharing.invite"));
    ASSERT_TRUE(invitation);
    const ClickCase& click = GetParam();
    // Turns the optional into the pointer clickMessage takes, null for no index. It points into
    // the test parameter, which outlives the call.
    const std::wstring* index = click.itemIndex ? &*click.itemIndex : nullptr;
    EXPECT_EQ(invitation->takeActionOnItem(clickMessage(L"n-1", index)), click.answer);
    // Fatal, because the next block reads the first element.
    ASSERT_EQ(services.handedOver.size(), click.handedOver);
    if (click.handedOver) {
        EXPECT_EQ(services.handedOver[0].first, L"n-1");
        EXPECT_EQ(services.handedOver[0].second.url, click.handedOverUrl);
        EXPECT_EQ(invitation->getState(), L"INPROGRESS");
    } else {
        // Each click that hands nothing over leaves the invitation open, including those answered
        // with false.
        EXPECT_EQ(invitation->getState(), L"NEW");
    }
    EXPECT_EQ(services.profiles.size(), click.profiles);
    EXPECT_EQ(services.eventActions(), click.events);
    EXPECT_TRUE(services.jumps.empty()) << "the project's page is never known";
}

const std::pair<std::wstring, std::wstring> kOther{L"QSLC_UC_ACTION_TYPE", L"Other"};

// This class reads the index as a number. So "01" and " 1 " both accept like "1", while "1abc",
// "abc" and the empty text are no numbers and answer false. Numbers without an action, here 2, 7
// and -1, answer true without effect. 0 rejects, 1 accepts, and 3 and 10 open the profile.
INSTANTIATE_TEST_SUITE_P(
    EveryIndex, YonderInvitationClickTest,
    ::testing::Values(
        ClickCase{L"0", true, 1, L"https://team.example/invites/7", 0, {{L"QSLC_UC_REJECT_REQUEST", L"Ignore"}}},
        ClickCase{L"1", true, 1, L"https://team.example/invites/7/accept", 0, {{L"QSLC_UC_ACCEPT_REQUEST", L"Accept"}}},
        ClickCase{L"01", true, 1, L"https://team.example/invites/7/accept", 0, {{L"QSLC_UC_ACCEPT_REQUEST", L"Accept"}}},
        ClickCase{L" 1 ", true, 1, L"https://team.example/invites/7/accept", 0, {{L"QSLC_UC_ACCEPT_REQUEST", L"Accept"}}},
        ClickCase{L"2", true, 0, nullptr, 0, {}}, ClickCase{std::nullopt, true, 0, nullptr, 0, {}},
        ClickCase{L"3", true, 0, nullptr, 1, {kOther}}, ClickCase{L"10", true, 0, nullptr, 1, {kOther}},
        ClickCase{L"7", true, 0, nullptr, 0, {}}, ClickCase{L"-1", true, 0, nullptr, 0, {}},
        ClickCase{L"abc", false, 0, nullptr, 0, {}}, ClickCase{L"1abc", false, 0, nullptr, 0, {}},
        ClickCase{L"", false, 0, nullptr, 0, {}}));

// Follows one accept through its effects: the request handed to the UI, the analytics event, and
// how the item counts and renders while the call is under way.
TEST(YonderInvitationTest, AcceptHandsOverTheStoredRequestWithItsEvent) {
    RecordingCollabServices services;
    const std::shared_ptr<CollabNotification> invitation = parsedNotification(envelopeOf(L"sharing.invite"));
    ASSERT_TRUE(invitation);
    const std::wstring one = L"1";
    ASSERT_TRUE(invitation->takeActionOnItem(clickMessage(L"n-1", &one)));
    ASSERT_EQ(services.handedOver.size(), 1u);
    const ActionRequest& request = services.handedOver[0].second;
    EXPECT_EQ(request.method, L"POST");
    // The comparison is exact down to the three blanks of indentation and the final newline, so a
    // change in how the stored JSON body is written out shows here.
    EXPECT_EQ(request.body, L"{\n   \"answer\" : \"yes\"\n}\n");
    // The stored Authorization value is still in place at this stage. The panel test sends the
    // same payload through the whole engine and finds the user's token there instead.
    const std::map<std::wstring, std::wstring> headers{{L"Authorization", L"stored"}, {L"X-Count", L"3"}};
    EXPECT_EQ(request.headers, headers);
    // A hand-over that succeeds does not redraw the item; redrawing belongs to the failure cases
    // below.
    EXPECT_TRUE(services.reRendered.empty());
    ASSERT_EQ(services.events.size(), 1u);
    const std::vector<std::pair<std::wstring, std::wstring>> params{{L"QSLC_newsFeed_type", L"TeamProjectInvite"},
                                                                    {L"QSLC_ActionOnRequests", L"Accept"},
                                                                    {L"QSLC_NotificationType", L"RequestForAction"},
                                                                    {L"QSLC_CollabType", L"YonderInvite"}};
    EXPECT_EQ(services.events[0].params, params);

    // While the UI performs the call the item counts as no longer pending, and shows as open.
    int32_t kind = 0;
    // Starts with the opposite of the expected value, so a call that leaves the output untouched
    // fails.
    bool pending = true;
    EXPECT_TRUE(invitation->getPendingRequestInfo(kind, pending));
    EXPECT_FALSE(pending);
    // The stored state is INPROGRESS by now, but the fragment writes NEW, so the state in the XML
    // cannot be taken for the state of the object.
    EXPECT_EQ(childText(parseRoot(renderedXml(*invitation)), "state"), "NEW");
}

// The click answers true and posts its event although the hand-over fails. The state then returns
// to NEW and the item is rendered again, so the user can try once more.
TEST(YonderInvitationTest, AFailedHandOverShowsTheInvitationOpenAgain) {
    RecordingCollabServices services;
    services.handOverSucceeds = false;
    const std::shared_ptr<CollabNotification> invitation = parsedNotification(envelopeOf(L"sharing.invite"));
    ASSERT_TRUE(invitation);
    const std::wstring zero = L"0";
    EXPECT_TRUE(invitation->takeActionOnItem(clickMessage(L"n-1", &zero)));
    // The recorder counts the attempt, which shows that the failure came from the hand-over and
    // not from a refusal before it.
    EXPECT_EQ(services.handedOver.size(), 1u);
    EXPECT_EQ(invitation->getState(), L"NEW");
    EXPECT_EQ(services.reRendered, std::vector<std::wstring>{L"n-1"});
    EXPECT_EQ(services.eventActions(), (std::vector<std::pair<std::wstring, std::wstring>>{
                                           {L"QSLC_UC_REJECT_REQUEST", L"Ignore"}}));
}

// The four addresses are plain http, a host that is not allowed, an empty text and an allowed host
// with the scheme in capitals. The last is refused too, so the scheme check for requests is
// case-sensitive. Each refusal ends like a failed hand-over, with the item open and rendered
// again.
TEST(YonderInvitationTest, ARequestToAPlainOrUnlistedAddressIsNotHandedOver) {
    for (const wchar_t* url : {L"http://team.example/invites/7/accept", L"https://elsewhere.example/accept",
                               L"", L"HTTPS://team.example/invites/7/accept"}) {
        RecordingCollabServices services;
        LogCapture log;
        const std::wstring payload = LR"({"acceptRequest":{"method":"POST","url":")" + std::wstring(url) +
                                     LR"(","headers":{"Authorization":"stored-secret"}}})";
        const std::shared_ptr<CollabNotification> invitation = parsedNotification(envelopeOf(L"sharing.invite", payload));
        ASSERT_TRUE(invitation);
        const std::wstring one = L"1";
        EXPECT_TRUE(invitation->takeActionOnItem(clickMessage(L"n-1", &one)));
        EXPECT_TRUE(services.handedOver.empty()) << utf8(url);
        EXPECT_EQ(invitation->getState(), L"NEW");
        EXPECT_EQ(services.reRendered, std::vector<std::wstring>{L"n-1"});
        EXPECT_TRUE(log.contains(L"YonderInvitationReceived : request address is not https or not allowed"));
        // The refused request still holds its headers, and a log line that printed it would
        // disclose the Authorization value.
        EXPECT_FALSE(log.contains(L"stored-secret"));
        // The event reports the user's choice and is posted even if the request goes nowhere.
        EXPECT_EQ(services.events.size(), 1u);
    }
}

// The element is not closed, so the message is no XML and the click answers false. A well-formed
// message that merely lacks the index answers true, as the case without a value shows above.
TEST(YonderInvitationTest, AClickMessageThatIsNoXmlChangesNothing) {
    RecordingCollabServices services;
    LogCapture log;
    const std::shared_ptr<CollabNotification> invitation = parsedNotification(envelopeOf(L"sharing.invite"));
    ASSERT_TRUE(invitation);
    EXPECT_FALSE(invitation->takeActionOnItem(L"<actionMessage>"));
    EXPECT_EQ(invitation->getState(), L"NEW");
    EXPECT_TRUE(log.contains(L"Invalid xml received from UI for user action in team project collab update and request"));
}

// The payload has no user and so no profile address. The same indexes that answer true and post an
// event in the suite above now answer false and post nothing.
TEST(YonderInvitationTest, ProfileItemsWithoutAProfileAnswerFalse) {
    RecordingCollabServices services;
    const std::shared_ptr<CollabNotification> invitation =
        parsedNotification(envelopeOf(L"sharing.invite", LR"({"folder":{"name":"Plans"}})"));
    ASSERT_TRUE(invitation);
    for (const std::wstring index : {L"3", L"10"}) EXPECT_FALSE(invitation->takeActionOnItem(clickMessage(L"n-1", &index)));
    EXPECT_TRUE(services.events.empty());
}

// NEW and READ count as open, the other three states do not. The call returns true in each state,
// since an invitation is a kind of item that can be pending; whether it is pending now comes back
// through the second output.
TEST(YonderInvitationTest, IsPendingWhileOpenGroupsAndOpensTheUpdatesSectionFromTheTray) {
    RecordingCollabServices services;
    const std::shared_ptr<CollabNotification> invitation = parsedNotification(envelopeOf(L"sharing.invite"));
    ASSERT_TRUE(invitation);
    for (const wchar_t* state : {L"NEW", L"READ", L"INPROGRESS", L"COMPLETE", L"EXPIRED"}) {
        invitation->setState(state);
        // A value the engine does not report for an invitation, so the check below can tell "set
        // to 1" from "left alone": the kind is written only while the invitation is open.
        int32_t kind = 5;
        bool pending = false;
        EXPECT_TRUE(invitation->getPendingRequestInfo(kind, pending));
        const bool open = std::wstring(state) == L"NEW" || std::wstring(state) == L"READ";
        EXPECT_EQ(pending, open) << utf8(state);
        EXPECT_EQ(kind, open ? 1 : 5) << utf8(state);
    }
    EXPECT_TRUE(invitation->isGroupableRequest());
    // One fixed key for invitations lets several of them share a tray text. The timeline classes
    // use their own sub type as key and are not groupable.
    EXPECT_EQ(invitation->getGroupKey(), L"YonderInvites");
    // Empty data is enough, because the tray click opens a section and does not need to know the
    // item.
    EXPECT_TRUE(invitation->takeActionOnOSTrayItem(L"<data/>"));
    EXPECT_EQ(services.updatesSectionOpened, 1);
}

struct TimelineClickCase {
    std::optional<std::wstring> itemIndex;
    bool answer;
    size_t profiles;
};

void PrintTo(const TimelineClickCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.itemIndex)});
}

class YonderTimelineClickTest : public ::testing::TestWithParam<TimelineClickCase> {};

// Runs each index against three classes that have to behave alike. The recorder is made inside the
// loop, so its counts belong to one class and do not add up.
TEST_P(YonderTimelineClickTest, DoesWhatItsItemSays) {
    for (const wchar_t* subType : {L"sharing.invite.accept.other", L"sharing.collaboration.remove", L"sharing.invite.revoke"}) {
        RecordingCollabServices services;
        const std::shared_ptr<CollabNotification> notification = parsedNotification(envelopeOf(subType));
        ASSERT_TRUE(notification);
        const TimelineClickCase& click = GetParam();
        const std::wstring* index = click.itemIndex ? &*click.itemIndex : nullptr;
        EXPECT_EQ(notification->takeActionOnItem(clickMessage(L"n-1", index)), click.answer) << utf8(subType);
        EXPECT_EQ(services.profiles.size(), click.profiles);
        if (click.profiles) {
            EXPECT_EQ(services.profiles[0], L"https://team.example/u/ann");
        }
        EXPECT_TRUE(services.events.empty()) << "the timeline classes post no event";
        EXPECT_TRUE(services.jumps.empty());
    }
}

// These classes compare the index as text, unlike the invitation: "01" is not "1" and opens
// nothing, and "abc" is just an unknown item that answers true. 1 and 10 open the profile. 0
// stands for the project's page, which these payloads do not yield, and answers false, as does a
// message without an index.
INSTANTIATE_TEST_SUITE_P(EveryIndex, YonderTimelineClickTest,
                         ::testing::Values(TimelineClickCase{L"10", true, 1}, TimelineClickCase{L"1", true, 1},
                                           TimelineClickCase{L"0", false, 0}, TimelineClickCase{L"2", true, 0},
                                           TimelineClickCase{L"3", true, 0}, TimelineClickCase{L"7", true, 0},
                                           TimelineClickCase{L"-1", true, 0}, TimelineClickCase{L"01", true, 0},
                                           TimelineClickCase{L"abc", true, 0},
                                           TimelineClickCase{std::nullopt, false, 0}));

// One recorder serves the whole test, so the timeline count grows by one for each class.
TEST(YonderTimelineTest, TheTrayClickSwitchesToTheTimelineExceptForAcceptSelf) {
    RecordingCollabServices services;
    for (const wchar_t* subType : {L"sharing.invite.accept.other", L"sharing.collaboration.remove", L"sharing.invite.revoke"}) {
        const std::shared_ptr<CollabNotification> notification = parsedNotification(envelopeOf(subType));
        ASSERT_TRUE(notification);
        EXPECT_TRUE(notification->takeActionOnOSTrayItem(L"<data/>"));
        EXPECT_FALSE(notification->isGroupableRequest());
        EXPECT_EQ(notification->getGroupKey(), subType);
        int32_t kind = 0;
        bool pending = true;
        // Returns false because these classes do not take part in pending requests, yet it still
        // resets the output, which started as true.
        EXPECT_FALSE(notification->getPendingRequestInfo(kind, pending));
        EXPECT_FALSE(pending);
    }
    EXPECT_EQ(services.timelineShown, 3);

    const std::shared_ptr<CollabNotification> self = parsedNotification(envelopeOf(L"sharing.invite.accept.self"));
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->takeActionOnOSTrayItem(L"<data/>"));
    // The text could not be parsed, and the answer is the same false that a click gets when there
    // is no page to open.
    EXPECT_FALSE(self->takeActionOnItem(L"not even xml")) << "the project's page is never known";
    // Still 3 after two more clicks, so YonderNotificationAcceptSelf did not switch the view.
    EXPECT_EQ(services.timelineShown, 3);
}

// --- The object's page, on a row whose payload names it ---

constexpr PayloadPath kPagePaths[] = {
    {".folder", PayloadPathKind::Object},
    {".folder.name", PayloadPathKind::Field, &CollabPayloadFields::notificationFolderName},
    {".folder.url", PayloadPathKind::Field, &CollabPayloadFields::notificationTargetURL},
};

// A row made for the tests, whose paths also read the folder's address into notificationTargetURL.
// That makes the object link, item 0 and the activity suffix reachable. As a local static it is
// built on the first call and then stays at one address for the rest of the run.
const CollabClassRow& pageRow() {
    static const CollabClassRow row{
        .className = L"PageTestClass",
        .family = &yonderFamily(),
        .subType = L"test.page",
        .paths = kPagePaths,
        .panelMessage = {LocalizedStringId::YonderTeamProject_AcceptSelf, {MessageArgument::PanelObject}},
        .objectLink = L"0",
        .clicks = {.reading = ClickIndex::Text, .items = {{L"0", ClickAction::OpenObjectPage}}},
        .activitySuffix = true,
    };
    return row;
}

// Builds the notification straight from the row, without a lookup by sub type, and returns null if
// the parse refuses the envelope. The address is pasted into the JSON as it is, so it must not
// contain quotes or backslashes.
std::shared_ptr<CollabNotification> pageNotification(const std::wstring& address) {
    EnvelopeText envelope = envelopeOf(L"test.page", LR"({"folder":{"name":"Plans","url":")" + address + LR"("}})");
    auto notification = std::make_shared<CollabNotification>(pageRow());
    if (!notification->parseNotification(*NotificationEnvelope::fromText(envelope.text()))) return nullptr;
    return notification;
}

// The section parameter goes before the fragment and starts with a question mark, or with an
// ampersand if there is a query already. In the last case the text is split at the hash: the part
// before it has a query, so "&section=activity" is added there, and the question mark inside the
// fragment stays where it is.
TEST(CollabObjectPageTest, AKnownPageIsLinkedAndOpensOnItsActivitySection) {
    const struct {
        const wchar_t* address;
        const wchar_t* opened;
    } cases[] = {
        {L"https://team.example/p/1", L"https://team.example/p/1?section=activity"},
        {L"https://team.example/p?id=1", L"https://team.example/p?id=1&section=activity"},
        {L"https://team.example/p#top", L"https://team.example/p?section=activity#top"},
        {L"https://team.example/p?id=1#top?x", L"https://team.example/p?id=1&section=activity#top?x"},
    };
    for (const auto& page : cases) {
        RecordingCollabServices services;
        const std::shared_ptr<CollabNotification> notification = pageNotification(page.address);
        ASSERT_TRUE(notification);
        // With a known address the project name becomes a link whose id is the row's objectLink,
        // the same 0 the click below sends. Without an address it would be bold text, as in the
        // texts at the top.
        EXPECT_EQ(notification->getMsgHTML(), L"You joined the team project <a id=\"0\">Plans</a>");
        const std::wstring zero = L"0";
        EXPECT_TRUE(notification->takeActionOnItem(clickMessage(L"n-1", &zero)));
        ASSERT_EQ(services.jumps.size(), 1u);
        EXPECT_EQ(services.jumps[0].redirectURI, page.opened);
        EXPECT_EQ(services.jumps[0].clientId, L"SkyloftWeb1");
        EXPECT_EQ(services.jumps[0].scope, L"openid,skyloft");
        EXPECT_EQ(services.jumps[0].responseType, L"token");
    }
}

// The address is accepted while parsing and refused at the click. The answer is still true,
// because the page is known and the click was dealt with; false is kept for an object without a
// page.
TEST(CollabObjectPageTest, ARefusedPageIsNotOpenedAndTheClickIsHandled) {
    RecordingCollabServices services;
    LogCapture log;
    const std::shared_ptr<CollabNotification> notification = pageNotification(L"https://elsewhere.example/p");
    ASSERT_TRUE(notification);
    const std::wstring zero = L"0";
    EXPECT_TRUE(notification->takeActionOnItem(clickMessage(L"n-1", &zero)));
    EXPECT_TRUE(services.jumps.empty());
    EXPECT_TRUE(log.contains(L"PageTestClass : URL not whitelisted. Cancelling url launch : https://elsewhere.example/p"));
}

}  // namespace

namespace {

// --- A family's gate and a class of its own ---

bool onlyTheFirstNamespace(const std::wstring& type) {
    // Lets one of the family's two types through, so the other is known to the family but switched
    // off.
    return type == L"com.quillon.gated.v1";
}

// The rows keep a pointer to the family, so it has to outlive them; at namespace scope it lasts
// for the whole run. Leaving a type out of the gate has to refuse it even though it is listed
// here.
const CollabFamily kGatedFamily{
    .types = {L"com.quillon.gated.v1", L"com.quillon.gated.private.v1"},
    .payloadParseFailure = L"failed to parse Json payload Gated Notification.. %s",
    .readsCloudId = false,
    .feedType = L"Gated",
    .collabType = L"Gated",
    .invitationGroupKey = L"GatedInvites",
    .enabled = onlyTheFirstNamespace,
};

// The inherited constructor lets the row's factory build it exactly like the base class. The one
// override makes it distinguishable by behaviour as well as by type.
class OwnClassNotification : public CollabNotification {
  public:
    using CollabNotification::CollabNotification;
    [[nodiscard]] bool isShownInTimeline() const override { return false; }
};

// The factory receives the row as an argument instead of naming the static, which is still being
// initialised when the lambda is stored. The paths include the folder's address, but the payload
// used here has none, so the name is shown in bold.
const CollabClassRow& gatedRow() {
    static const CollabClassRow row{
        .className = L"GatedClass",
        .family = &kGatedFamily,
        .subType = L"gated.event",
        .paths = kPagePaths,
        .panelMessage = {LocalizedStringId::YonderTeamProject_AcceptSelf, {MessageArgument::PanelObject}},
        .create = [](const CollabClassRow& own) -> std::shared_ptr<CollabNotification> {
            return std::make_shared<OwnClassNotification>(own);
        },
    };
    return row;
}

std::wstring gatedEnvelope(const std::wstring& type) {
    return L"<notification><notification-id>g-1</notification-id><type>" + type +
           L"</type><sub-type>gated.event</sub-type><timestamp>1700000000000</timestamp>"
           L"<payload>{\"folder\":{\"name\":\"Box\"}}</payload></notification>";
}

TEST(CollabFamilyTest, AGatedOffNamespaceIsRefusedAndARowMayMakeAClassOfItsOwn) {
    // The factory has to be called through the row to get the derived class; make_shared with the
    // base type, as further down, ignores it.
    const std::shared_ptr<CollabNotification> made = gatedRow().create(gatedRow());
    ASSERT_TRUE(std::dynamic_pointer_cast<OwnClassNotification>(made));
    EXPECT_TRUE(made->parseNotification(*NotificationEnvelope::fromText(gatedEnvelope(L"com.quillon.gated.v1"))));
    EXPECT_EQ(made->getMsgHTML(), L"You joined the team project <b>Box</b>");
    EXPECT_FALSE(made->isShownInTimeline());
    EXPECT_EQ(made->fields().notificationCloudId, L"") << "the family reads no cloud id";

    const auto refused = std::make_shared<CollabNotification>(gatedRow());
    EXPECT_FALSE(refused->parseNotification(*NotificationEnvelope::fromText(gatedEnvelope(L"com.quillon.gated.private.v1"))));
    // Even the id is empty, so the gate refuses the envelope before any field is stored.
    EXPECT_EQ(refused->getId(), L"");
}

}  // namespace
