// The portfolio family through the engine's factories: what each class shows, how it parses and refuses,
// what each click opens, and the invitations' road with the user's token.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/CaseLabel.h"
#include "notifications/collab/PortfolyNotifications.h"
#include "support/LogCapture.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

#include "notifications/collab/PortfolyTestSupport.h"

namespace {

using namespace testing_support;
using Actions = std::vector<std::pair<std::wstring, std::wstring>>;

// Test messages are streamed as narrow text, so wide strings pass through here first.
std::string utf8(const std::wstring& text) {
    return StringUtils::toUTF8(text);
}

// Keeps order and repeats, so a comparison also notices a child that moved or appears twice.
std::vector<std::string> childNames(const ParsedElement& element) {
    std::vector<std::string> names;
    for (const auto& [name, text] : element.children) names.push_back(name);
    return names;
}

// The fragment as the class rendered it at parse time, before the engine moves its live elements.
class RenderedPortfoly : public CollabNotification {
  public:
    using CollabNotification::CollabNotification;
    // Refers to the string inside the notification, so the notification must outlive its use.
    [[nodiscard]] const std::wstring& renderedFragment() const { return notificationXML; }
};

// A sub-type without a row is a mistake in the test itself; the exception makes that test fail
// instead of handing back a wrong row.
const CollabClassRow& rowOf(const std::wstring& subType) {
    for (const CollabClassRow& row : portfolyClassRows()) {
        if (row.subType == subType) return row;
    }
    throw std::logic_error("no row");
}

// Builds the class straight from its row instead of through the factory, because the factory's
// object does not offer renderedFragment. Gives null when the payload is refused. The envelope is
// dereferenced unchecked, so portfolyEnvelope must yield one that parses.
std::unique_ptr<RenderedPortfoly> rendered(const std::wstring& subType, const std::wstring& payload) {
    auto notification = std::make_unique<RenderedPortfoly>(rowOf(subType));
    if (!notification->parseNotification(*NotificationEnvelope::fromText(portfolyEnvelope(subType, payload))))
        return nullptr;
    return notification;
}

// The texts of the elements a query selects, in document order.
std::vector<std::wstring> textsAt(const std::wstring& xml, const std::wstring& query) {
    // XML that does not parse gives an empty list, the same as a query without a match. A test
    // that expects an empty list therefore needs another check that the element or document is
    // there.
    XMLParser parser;
    std::vector<std::wstring> texts;
    if (!parser.initWithXMLString(xml)) return texts;
    int32_t count = 0;
    const XMLNodeList list = parser.getNodeListForXQuery(query, &count);
    for (int32_t at = 0; at < count; ++at)
        texts.push_back(StringUtils::fromUTF8(parser.getNodeAtIndexFromNodeList(list, at).text()));
    return texts;
}

// No index becomes a null pointer, which makes clickMessage leave the itemIndex element out. The
// pointer into the optional is used within this call only.
std::wstring click(CollabNotification& notification, const std::optional<std::wstring>& index) {
    return clickMessage(notification.getId(), index ? &*index : nullptr);
}

// --- What each class shows ---

struct ShownCase {
    const wchar_t* subType;
    const wchar_t* className;
    const wchar_t* msgHTML;
    const wchar_t* trayText;
    const wchar_t* trayTitle;
    std::vector<std::string> order;  // the children of the fragment as rendered
    XmlPairs payload;                // empty: no payload element
};

// Labels the case by its sub-type in googletest's output.
void PrintTo(const ShownCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.subType)});
}

// The order of children shared by the classes below except the collection invitation, which has
// avatarIcon after timeString. The payload is not in it, since two classes render none;
// withPayload adds it for the others.
const std::vector<std::string> kAvatarAfterScreen{"id",      "type",      "subtype", "timestamp",
                                                  "state",   "sourceId",  "screen",  "avatarIcon",
                                                  "msgHTML", "timeString"};
// The answers the three invitations offer, in the order they are rendered.
const XmlPairs kAcceptReject{{"positiveItem", "Accept"}, {"negativeItem", "Reject"}};

// Takes its argument by value, so the shared constant stays as it is.
std::vector<std::string> withPayload(std::vector<std::string> names) {
    names.push_back("payload");
    return names;
}

class PortfolyShownTest : public ::testing::TestWithParam<ShownCase> {};

// Renders one class from the full payload and checks both sides of the result: the texts the
// getters return, and the XML fragment with its child order, avatar, screen and payload.
TEST_P(PortfolyShownTest, ShowsItsTextsAndFragment) {
    const ShownCase& shown = GetParam();
    const std::unique_ptr<RenderedPortfoly> notification = rendered(shown.subType, fullPortfolyPayload());
    ASSERT_TRUE(notification);
    EXPECT_STREQ(notification->row().className, shown.className);
    EXPECT_EQ(notification->getMsgHTML(), shown.msgHTML);
    EXPECT_EQ(notification->getTrayMessage(), shown.trayText);
    EXPECT_EQ(notification->getTrayTitle(), shown.trayTitle);

    const std::wstring& xml = notification->renderedFragment();
    const ParsedElement root = parseRoot(xml);
    // Stops here on a broken fragment, since the checks below would then report only missing
    // children.
    ASSERT_TRUE(root.parsed) << utf8(xml);
    EXPECT_EQ(childNames(root), shown.order);
    EXPECT_EQ(textsAt(xml, L"/Notification/avatarIcon"),
              std::vector<std::wstring>{L"https://portfoly.example/a.png"});
    EXPECT_EQ(textsAt(xml, L"/Notification/screen"), std::vector<std::wstring>{L"0"});
    // With no payload expected there are no children to compare; its absence is already covered by
    // the child order above, where the name payload is missing.
    if (!shown.payload.empty()) {
        EXPECT_EQ(parseChild(xml, "payload").children, shown.payload);
    }
}

// The ids of the links in the panel text are the item indexes a click sends back, so they must
// agree with the click table further down. In the collection invitation, link 3 is the user's name
// and index 3 opens the profile, while link 2 is the collection and index 2 opens it; in the
// collection follower the name is link 2 and the collection link 0. The payload values are
// compared after XML parsing, hence the bare ampersand in the poster's address.
INSTANTIATE_TEST_SUITE_P(
    EveryClass, PortfolyShownTest,
    ::testing::Values(
        ShownCase{
            L"invitation.coown.collection",
            L"PortfolyInvitationCoOwnCollection",
            L"<a id=\"3\">Ann Lee</a> has invited you to co-own the collection: <a id=\"2\">\"Logos\"</a>",
            L"Ann Lee has invited you to co-own the collection Logos",
            L"Portfoly Collection Invitation",
            {"id", "type", "subtype", "timestamp", "state", "sourceId", "screen", "msgHTML", "timeString",
             "avatarIcon", "payload"},
            kAcceptReject},
        ShownCase{
            L"invitation.coown.project", L"PortfolyInvitationCoOwnProject",
            L"<a id=\"3\">Ann Lee</a> has invited you to co-own the project: <a id=\"2\">\"Poster\"</a>",
            L"Ann Lee has invited you to co-own the project Poster", L"Portfoly Project Invitation",
            withPayload(kAvatarAfterScreen), kAcceptReject},
        ShownCase{L"invitation.feedback.circle", L"PortfolyInvitationFeedbackCircle",
                  L"<a id=\"3\">Ann Lee</a> has invited you to join their Feedback Circle",
                  L"Ann Lee has invited you to join their Feedback Circle",
                  L"Portfoly Feedback Circle Invitation", withPayload(kAvatarAfterScreen), kAcceptReject},
        ShownCase{L"notification.collection.follower",
                  L"PortfolyNotificationCollectionFollower",
                  L"<a id=\"2\">Ann Lee</a> followed your collection \"<a id=\"0\">Logos</a>\"",
                  L"Ann Lee started following Logos",
                  L"New Follower of Your Portfoly Collection",
                  withPayload(kAvatarAfterScreen),
                  {{"collectionName", "Logos"}}},
        ShownCase{L"notification.project.appreciated",
                  L"PortfolyNotificationProjectAppreciated",
                  L"<a id=\"0\">Ann Lee</a> appreciated your project",
                  L"Ann Lee appreciated Poster",
                  L"New Appreciation on Your Portfoly Project",
                  withPayload(kAvatarAfterScreen),
                  {{"projectIcon", "https://portfoly.example/poster.png?a=1&b=2"}}},
        ShownCase{L"notification.project.collection.add",
                  L"PortfolyNotificationProjectCollectionAdd",
                  L"<a id=\"3\">Ann Lee</a> saved your project",
                  L"Ann Lee added Poster to their collection Logos",
                  L"Your Portfoly Project was Added to a Collection",
                  withPayload(kAvatarAfterScreen),
                  {{"collectionName", "Logos"}, {"collectionIcons", ""}}},
        ShownCase{L"notification.project.comment",
                  L"PortfolyNotificationProjectComment",
                  L"<span class=\"friend_name\">Ann Lee:</span> \"Nice\"",
                  L"Ann Lee commented on Poster: \"Nice\"",
                  L"New Comment on Your Portfoly Project",
                  withPayload(kAvatarAfterScreen),
                  {{"projectIcon", "https://portfoly.example/poster.png?a=1&b=2"}}},
        ShownCase{L"notification.wip.comment",
                  L"PortfolyNotificationProjectWIPComment",
                  L"<span class=\"friend_name\">Ann Lee:</span> \"Nice\"",
                  L"Ann Lee commented on Sketch: \"Nice\"",
                  L"New Comment on Your Portfoly WIP",
                  withPayload(kAvatarAfterScreen),
                  {{"projectIcon", "https://portfoly.example/sketch.png"}}},
        ShownCase{L"notification.user.follower",
                  L"PortfolyNotificationUserFollower",
                  L"<a id=\"0\">Ann Lee</a> followed your work",
                  L"Ann Lee started following your work",
                  L"New Follower on Portfoly",
                  kAvatarAfterScreen,
                  {}},
        ShownCase{L"notification.user.social.friend.join",
                  L"PortfolyNotificationUserSocialFriendJoin",
                  L"Your Circles friend <a id=\"0\">Ann Lee</a> joined Portfoly",
                  L"Your Circles friend Ann Lee has joined Portfoly",
                  L"",
                  kAvatarAfterScreen,
                  {}}));

TEST(PortfolyTextsTest, NamesAreEscapedForThePanelAndTheFragmentAndRawInTheTray) {
    // The name holds markup characters and also {1}, which looks like a slot in a text template.
    // It has to come through as typed, not be replaced by another argument.
    const std::wstring user = portfolyUser(L"Ann & {1}", L"<Lee>");
    const std::unique_ptr<RenderedPortfoly> invitation =
        rendered(L"invitation.coown.collection", jsonObject({user, portfolyCollection(L"A<B")}));
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->getMsgHTML(),
              L"<a id=\"3\">Ann &amp; {1} &lt;Lee&gt;</a> has invited you to co-own the "
              L"collection: <a id=\"2\">\"A&lt;B\"</a>");
    EXPECT_EQ(invitation->getTrayMessage(), L"Ann & {1} <Lee> has invited you to co-own the collection A<B");

    // The panel reads "collectionName" as HTML, so it carries the escaped name as its text.
    const std::unique_ptr<RenderedPortfoly> follower =
        rendered(L"notification.collection.follower", jsonObject({user, portfolyCollection(L"A<B & \"C\"")}));
    ASSERT_TRUE(follower);
    // This text has already been unescaped once by the XML parser and still holds entities. The
    // name is therefore escaped twice in the fragment: once as HTML, once more as XML.
    EXPECT_EQ(textsAt(follower->renderedFragment(), L"/Notification/payload/collectionName"),
              std::vector<std::wstring>{L"A&lt;B &amp; &quot;C&quot;"});
    EXPECT_EQ(follower->getTrayMessage(), L"Ann & {1} <Lee> started following A<B & \"C\"");

    // The network's name is foreign text as well and follows the same rule: R&D is escaped in the
    // panel and raw in the tray.
    const std::unique_ptr<RenderedPortfoly> friendJoin =
        rendered(L"notification.user.social.friend.join", jsonObject({user, LR"("network":"R&D")"}));
    ASSERT_TRUE(friendJoin);
    EXPECT_EQ(friendJoin->getMsgHTML(),
              L"Your R&amp;D friend <a id=\"0\">Ann &amp; {1} &lt;Lee&gt;</a> joined Portfoly");
    EXPECT_EQ(friendJoin->getTrayMessage(), L"Your R&D friend Ann & {1} <Lee> has joined Portfoly");
}

// The quotes around the comment belong to the text and stay bare in the panel, while quotes inside
// the comment become entities. A missing comment and one that is an object both leave an empty
// pair of quotes.
TEST(PortfolyTextsTest, ACommentIsQuotedEscapedInThePanelAndAsTypedInTheTray) {
    const struct {
        const wchar_t* comment;  // JSON member, or none
        const wchar_t* panel;
        const wchar_t* tray;
    } cases[] = {
        {LR"("comment":"Nice <b>work</b> & more")",
         L"<span class=\"friend_name\">Ann Lee:</span> \"Nice &lt;b&gt;work&lt;/b&gt; &amp; more\"",
         L"Ann Lee commented on Poster: \"Nice <b>work</b> & more\""},
        {LR"("comment":"He said \"wow\"")",
         L"<span class=\"friend_name\">Ann Lee:</span> \"He said &quot;wow&quot;\"",
         L"Ann Lee commented on Poster: \"He said \"wow\"\""},
        {nullptr, L"<span class=\"friend_name\">Ann Lee:</span> \"\"", L"Ann Lee commented on Poster: \"\""},
        {LR"("comment":{"text":"x"})", L"<span class=\"friend_name\">Ann Lee:</span> \"\"",
         L"Ann Lee commented on Poster: \"\""},
    };
    for (const auto& comment : cases) {
        std::wstring payload = jsonObject({portfolyUser(), portfolyProject()});
        // The member is added only when the case has one, so the null case tests a payload without
        // any comment.
        if (comment.comment) payload = jsonObject({portfolyUser(), portfolyProject(), comment.comment});
        const std::shared_ptr<CollabNotification> notification =
            parsedPortfoly(L"notification.project.comment", payload);
        ASSERT_TRUE(notification);
        EXPECT_EQ(notification->getMsgHTML(), comment.panel);
        EXPECT_EQ(notification->getTrayMessage(), comment.tray);
    }
}

// Missing values are not closed up. Without a network two spaces remain between "Your" and
// "friend", and without a first and last name the one space that joins them is left as the link's
// text.
TEST(PortfolyTextsTest, MissingNamesAndNetworkLeaveBlanks) {
    const std::shared_ptr<CollabNotification> friendJoin =
        parsedPortfoly(L"notification.user.social.friend.join", jsonObject({portfolyUser()}));
    ASSERT_TRUE(friendJoin);
    EXPECT_EQ(friendJoin->getMsgHTML(), L"Your  friend <a id=\"0\">Ann Lee</a> joined Portfoly");
    EXPECT_EQ(friendJoin->getTrayMessage(), L"Your  friend Ann Lee has joined Portfoly");
    EXPECT_EQ(friendJoin->getTrayTitle(), L"");

    const std::shared_ptr<CollabNotification> follower = parsedPortfoly(L"notification.user.follower", L"{}");
    ASSERT_TRUE(follower);
    EXPECT_EQ(follower->getMsgHTML(), L"<a id=\"0\"> </a> followed your work")
        << "the link stays without a profile";
}

// --- The icons list and the payload paths ---

TEST(PortfolyPayloadTest, TheIconsListTakesEveryElementInOrder) {
    // Each element adds one entry, even where it has no text, so a number gives its scalar text
    // and {} or null gives a blank. Nested arrays are walked depth first and add a blank of their
    // own after their contents: [["x", ["y"]], "z"] gives x, y, a blank for the inner array, a
    // blank for the outer one, then z. A value that is no array gives an empty list.
    const struct {
        const wchar_t* icons;
        std::vector<std::wstring> list;
    } cases[] = {
        {LR"(["a.png", 7, {}, null])", {L"a.png", L"7", L"", L""}},
        {LR"([["x", ["y"]], "z", 2.5, true])", {L"x", L"y", L"", L"", L"z", L"2.500", L"true"}},
        {LR"("a.png")", {}},
        {LR"({"0":"a.png"})", {}},
        {LR"([])", {}},
    };
    for (const auto& icons : cases) {
        const std::unique_ptr<RenderedPortfoly> notification = rendered(
            L"notification.project.collection.add",
            jsonObject({portfolyUser(), portfolyProject(),
                        portfolyCollection(L"Logos", L"https://portfoly.example/logos", icons.icons)}));
        ASSERT_TRUE(notification) << utf8(icons.icons);
        EXPECT_EQ(notification->fields().notificationCollectionIcons, icons.list) << utf8(icons.icons);
        const std::wstring& xml = notification->renderedFragment();
        // The fragment must carry the blanks as well, one icon element for each entry of the list.
        EXPECT_EQ(textsAt(xml, L"/Notification/payload/collectionIcons/icon"), icons.list)
            << utf8(icons.icons);
        // An empty list alone would also pass if the parent element were gone, so its presence is
        // checked separately.
        EXPECT_EQ(textsAt(xml, L"/Notification/payload/collectionIcons").size(), 1u)
            << "present even when empty";
        EXPECT_EQ(notification->fields().notificationCollectionIcon, L"")
            << "the single icon is not read here";
    }
}

// The full payload names a project, a work and a collection together, so a class reading a path
// outside its own table would pick up a value here. The follower takes the single collection icon;
// neither the icon list nor the project's address reaches its fields.
TEST(PortfolyPayloadTest, EachClassReadsOnlyItsOwnPaths) {
    const std::shared_ptr<CollabNotification> follower =
        parsedPortfoly(L"notification.collection.follower", fullPortfolyPayload());
    ASSERT_TRUE(follower);
    EXPECT_EQ(follower->fields().notificationCollectionIcon, L"https://portfoly.example/logos.png");
    EXPECT_TRUE(follower->fields().notificationCollectionIcons.empty());
    EXPECT_EQ(follower->fields().notificationProjectURL, L"");

    // A comment on a work in progress whose payload names a project instead knows no work.
    const std::wstring projectInstead =
        jsonObject({portfolyUser(), portfolyProject(), LR"("comment":"Nice")"});
    const std::shared_ptr<CollabNotification> work =
        parsedPortfoly(L"notification.wip.comment", projectInstead);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->getTrayMessage(), L"Ann Lee commented on : \"Nice\"");
    EXPECT_EQ(work->fields().notificationProjectIcon, L"");
    const std::wstring zero = L"0";
    // Index 0 opens the work for this class. With no work in the payload there is no address to
    // open, so the click is refused.
    EXPECT_FALSE(work->takeActionOnItem(clickMessage(L"p-1", &zero)));

    // The same mix-up the other way round: a project comment whose payload holds a work knows no
    // project.
    const std::wstring workInstead =
        jsonObject({portfolyUser(),
                    LR"("wip":{"name":"Sketch","url":"https://portfoly.example/sketch"},"comment":"Nice")"});
    const std::shared_ptr<CollabNotification> project =
        parsedPortfoly(L"notification.project.comment", workInstead);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->getTrayMessage(), L"Ann Lee commented on : \"Nice\"");
    EXPECT_FALSE(project->takeActionOnItem(clickMessage(L"p-1", &zero)));
}

// The body is stored as indented JSON text and the numeric header as text, ready to be handed
// over. Both requests are read, not just the one that is answered later.
TEST(PortfolyPayloadTest, AnInvitationKeepsItsRequestsAsTheyCame) {
    const std::shared_ptr<CollabNotification> invitation =
        parsedPortfoly(L"invitation.feedback.circle", jsonObject({portfolyUser(), portfolyRequests()}));
    ASSERT_TRUE(invitation);
    const ActionRequest& accept = invitation->fields().acceptRequest;
    EXPECT_EQ(accept.method, L"POST");
    EXPECT_EQ(accept.body, L"{\n   \"one\" : 1\n}\n");
    const std::map<std::wstring, std::wstring> headers{{L"Authorization", L"stored"}, {L"X-Count", L"5"}};
    EXPECT_EQ(accept.headers, headers);
    EXPECT_EQ(invitation->fields().rejectRequest.method, L"DELETE");
}

TEST(PortfolyPayloadTest, RefusedPayloadsAreNotShownAndOddOnesParse) {
    LogCapture log;
    // A lone brace is no complete JSON, so parsing is refused and the log line ends with the
    // payload text.
    EXPECT_FALSE(parsedPortfoly(L"notification.user.follower", L"{"));
    EXPECT_TRUE(log.contains(L"failed to parse Json payload Portfoly Notification.. {"));

    // Written out by hand because portfolyEnvelope is given a payload in this suite, while this
    // envelope has to lack the element. The envelope itself still parses; it is the notification
    // that refuses it.
    const std::shared_ptr<const NotificationEnvelope> noPayload = NotificationEnvelope::fromText(
        L"<notification><notification-id>p-2</notification-id><type>com.quillon.portfoly.v1</type>"
        L"<sub-type>notification.user.follower</sub-type><timestamp>1700000000000</timestamp></"
        L"notification>");
    ASSERT_TRUE(noPayload);
    // Made directly from its row, since parsedPortfoly takes a payload text and builds the
    // envelope itself.
    CollabNotification follower(rowOf(L"notification.user.follower"));
    EXPECT_FALSE(follower.parseNotification(*noPayload));
    EXPECT_TRUE(log.contains(L"failed to get payload from notification.. <notification>"));

    // A root that is an array or a number is valid JSON and is accepted, and comments are allowed
    // before or after the root. Refusal is for text that does not parse, not for a payload without
    // the expected members.
    for (const wchar_t* payload :
         {L"[1, 2]", L"7", L"{} // a comment", L"/* block */ {\"user\":{\"firstName\":\"Ann\"}}"}) {
        EXPECT_TRUE(parsedPortfoly(L"notification.user.follower", payload)) << utf8(payload);
    }
}

// --- Clicks: one table per class ---

enum class Opens { Nothing, Refused, Profile, Project, Work, Collection, Accept, Reject };

// Pairs each item index with its expected outcome, where an empty optional means a click without
// an itemIndex element. Nothing and Refused both open no page; they differ in the answer, which is
// true for Nothing and false for Refused.
struct ClassClicks {
    const wchar_t* subType;
    const wchar_t* feedRead;  // the feed-read event's feed name; null for the invitations
    std::vector<std::pair<std::optional<std::wstring>, Opens>> items;
};

void PrintTo(const ClassClicks& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.subType)});
}

// Holds only the outcomes that open a page. Nothing, Refused, Accept and Reject are absent, and
// the test takes absence to mean that no address may be launched.
const std::map<Opens, std::wstring> kOpened{
    {Opens::Profile, L"https://portfoly.example/ann"},
    {Opens::Project, L"https://portfoly.example/poster"},
    {Opens::Work, L"https://portfoly.example/sketch"},
    {Opens::Collection, L"https://portfoly.example/logos"},
};

// Spreads eight outcomes over nine clicks: 5 and 7 share one, as numbers without a meaning of
// their own. The text abc and the missing index are separate because the classes treat them
// differently.
std::vector<std::pair<std::optional<std::wstring>, Opens>> everyIndex(Opens zero, Opens one, Opens two,
                                                                      Opens three, Opens others, Opens ten,
                                                                      Opens letters, Opens none) {
    return {{L"0", zero},   {L"1", one},  {L"2", two},       {L"3", three},       {L"5", others},
            {L"7", others}, {L"10", ten}, {L"abc", letters}, {std::nullopt, none}};
}

class PortfolyClickTest : public ::testing::TestWithParam<ClassClicks> {};

// Runs one class through its whole click table. Services and notification are made anew for each
// index, so a state change or a recorded event from one click cannot leak into the next.
TEST_P(PortfolyClickTest, EachIndexOpensWhatItsClassSays) {
    const ClassClicks& table = GetParam();
    for (const auto& [index, opens] : table.items) {
        const std::string label = utf8(table.subType) + " index " + (index ? utf8(*index) : "none");
        PortfolyRecordingServices services;
        const std::shared_ptr<CollabNotification> notification =
            parsedPortfoly(table.subType, fullPortfolyPayload());
        ASSERT_TRUE(notification) << label;
        // The answer tells whether the click was understood, not whether a page opened, so Nothing
        // still expects true.
        EXPECT_EQ(notification->takeActionOnItem(click(*notification, index)), opens != Opens::Refused)
            << label;

        std::vector<std::wstring> opened;
        if (kOpened.contains(opens)) opened.push_back(kOpened.at(opens));
        EXPECT_EQ(services.profiles, opened) << label;
        EXPECT_TRUE(services.jumps.empty()) << label << ": portfolio pages skip the team jump";
        // Only the two answers to an invitation hand over a request, and exactly one.
        EXPECT_EQ(services.handedOver.size(), opens == Opens::Accept || opens == Opens::Reject ? 1u : 0u)
            << label;

        Actions events;
        // This event comes first and is expected for refused clicks as well, so it does not depend
        // on what the index turns out to mean.
        if (table.feedRead) events.emplace_back(L"QSLC_LOBBY_FEED_READ", L"");
        if (opens == Opens::Accept) events.emplace_back(L"QSLC_UC_ACCEPT_REQUEST", L"Accept");
        if (opens == Opens::Reject) events.emplace_back(L"QSLC_UC_REJECT_REQUEST", L"Ignore");
        // An invitation reports the opening of its project or collection as an action of type
        // Other. Opening the profile from an invitation sends no event.
        if (!table.feedRead && (opens == Opens::Project || opens == Opens::Collection))
            events.emplace_back(L"QSLC_UC_ACTION_TYPE", L"Other");
        EXPECT_EQ(services.eventActions(), events) << label;
        if (table.feedRead) {
            ASSERT_FALSE(services.events.empty());
            EXPECT_EQ(services.events[0].params, (Actions{{L"QSLC_NotificationType", L"TimeLineEntry"},
                                                          {L"QSLC_newsFeed_type", table.feedRead}}))
                << label;
        }
    }
}

using O = Opens;

// Index 10 opens the profile in every class. Invitations refuse an index that is no number and
// treat a missing one like index 2; the other classes do the reverse, refusing a missing index and
// handling abc like any number without a case of its own. For the project appreciation that means
// 0 and 10 open the profile, while 1, 2, 3, 5, 7 and abc open the project.
INSTANTIATE_TEST_SUITE_P(
    EveryClass, PortfolyClickTest,
    ::testing::Values(ClassClicks{L"invitation.coown.collection", nullptr,
                                  everyIndex(O::Reject, O::Accept, O::Collection, O::Profile, O::Nothing,
                                             O::Profile, O::Refused, O::Collection)},
                      ClassClicks{L"invitation.coown.project", nullptr,
                                  everyIndex(O::Reject, O::Accept, O::Project, O::Profile, O::Nothing,
                                             O::Profile, O::Refused, O::Project)},
                      ClassClicks{L"invitation.feedback.circle", nullptr,
                                  everyIndex(O::Reject, O::Accept, O::Nothing, O::Profile, O::Nothing,
                                             O::Profile, O::Refused, O::Nothing)},
                      ClassClicks{L"notification.collection.follower", L"PortfolyCollectionFollower",
                                  everyIndex(O::Collection, O::Collection, O::Profile, O::Collection,
                                             O::Collection, O::Profile, O::Collection, O::Refused)},
                      ClassClicks{L"notification.project.appreciated", L"PortfolyProjectAppreciated",
                                  everyIndex(O::Profile, O::Project, O::Project, O::Project, O::Project,
                                             O::Profile, O::Project, O::Refused)},
                      ClassClicks{L"notification.project.collection.add", L"PortfolyProjectAddedToCollection",
                                  everyIndex(O::Collection, O::Collection, O::Collection, O::Profile,
                                             O::Collection, O::Profile, O::Collection, O::Refused)},
                      ClassClicks{L"notification.project.comment", L"PortfolyProjectComment",
                                  everyIndex(O::Project, O::Project, O::Project, O::Project, O::Project,
                                             O::Profile, O::Project, O::Refused)},
                      ClassClicks{L"notification.wip.comment", L"PortfolyProjectWIPComment",
                                  everyIndex(O::Work, O::Work, O::Work, O::Work, O::Work, O::Profile, O::Work,
                                             O::Refused)},
                      ClassClicks{L"notification.user.follower", L"PortfolyUserFollower",
                                  everyIndex(O::Profile, O::Nothing, O::Nothing, O::Nothing, O::Nothing,
                                             O::Profile, O::Nothing, O::Refused)},
                      ClassClicks{L"notification.user.social.friend.join", L"PortfolyUserSocialFriendJoin",
                                  everyIndex(O::Profile, O::Profile, O::Profile, O::Profile, O::Profile,
                                             O::Profile, O::Profile, O::Refused)}));

TEST(PortfolyClickTest, AnEmptyAddressOpensNothingAndAnswersFalse) {
    // Every class, with a payload that knows the user's name but no address at all.
    const std::wstring payload =
        LR"({"user":{"firstName":"Ann"},"collection":{"name":"Logos"},"project":{"name":"P"}})";
    for (const CollabClassRow& row : portfolyClassRows()) {
        // Between them these indexes reach the profile, project, work and collection branches.
        // Index 0 is also the invitations' reject, which has no request in this payload.
        for (const std::wstring index : {L"2", L"3", L"10", L"0"}) {
            PortfolyRecordingServices services;
            const std::shared_ptr<CollabNotification> notification = parsedPortfoly(row.subType, payload);
            ASSERT_TRUE(notification);
            const bool answer = notification->takeActionOnItem(clickMessage(L"p-1", &index));
            EXPECT_TRUE(services.profiles.empty()) << utf8(row.subType) << " " << utf8(index);
            Actions events;
            if (row.feedReadType) events.emplace_back(L"QSLC_LOBBY_FEED_READ", L"");
            // The reject is reported although there is no request to send. For index 2 no event of
            // type Other is expected, because that one goes with a page that really opens.
            if (index == L"0" && row.invitation) events.emplace_back(L"QSLC_UC_REJECT_REQUEST", L"Ignore");
            EXPECT_EQ(services.eventActions(), events) << utf8(row.subType) << " " << utf8(index);
            // The clicks that are answered true here are those that need no address: an index with
            // no page behind it in that class, and the reject of an invitation. The rest wanted a
            // page, found no address and answer false. Wrapping the literal in a wide string makes
            // the comparison one of text, not of pointers.
            const bool nothingToOpen =
                (row.subType == std::wstring(L"invitation.feedback.circle") && index == L"2") ||
                (row.subType == std::wstring(L"notification.user.follower") &&
                 (index == L"2" || index == L"3")) ||
                (row.invitation && index == L"0");
            EXPECT_EQ(answer, nothingToOpen) << utf8(row.subType) << " " << utf8(index);
        }
    }
}

// Checks the log instead of the launch: the click message is logged as it came, together with the
// address of the profile about to be opened.
TEST(PortfolyClickTest, TheAppreciationNamesTheProfileItOpens) {
    PortfolyRecordingServices services;
    LogCapture log;
    const std::shared_ptr<CollabNotification> notification =
        parsedPortfoly(L"notification.project.appreciated", fullPortfolyPayload());
    ASSERT_TRUE(notification);
    const std::wstring ten = L"10";
    ASSERT_TRUE(notification->takeActionOnItem(clickMessage(L"p-1", &ten)));
    EXPECT_TRUE(
        log.contains(L"PortfolyNotificationProjectAppreciated::takeActionOnItem : xml : <actionMessage>"));
    EXPECT_TRUE(log.contains(
        L"_notificationPortfolyUserDetails._portfolyUserProfileUrl : https://portfoly.example/ann"));
}

// The element is not closed, so the message cannot be parsed. The feed-read event of the timeline
// classes has gone out by then, while the invitations send nothing and keep their state, so they
// can still be answered.
TEST(PortfolyClickTest, AClickMessageThatIsNoXmlIsRefusedAfterTheFeedReadEvent) {
    for (const CollabClassRow& row : portfolyClassRows()) {
        PortfolyRecordingServices services;
        const std::shared_ptr<CollabNotification> notification =
            parsedPortfoly(row.subType, fullPortfolyPayload());
        ASSERT_TRUE(notification);
        EXPECT_FALSE(notification->takeActionOnItem(L"<actionMessage>")) << utf8(row.subType);
        EXPECT_EQ(services.events.size(), row.feedReadType ? 1u : 0u) << utf8(row.subType);
        EXPECT_TRUE(services.profiles.empty());
        EXPECT_EQ(notification->getState(), L"NEW");
    }
}

// --- The tray and the grouping ---

TEST(PortfolyTrayTest, ToastClicksGroupsAndPendingCounts) {
    // The three invitations share one group key and so fall into one group, whatever they invite
    // to. The other classes use their sub-type as the key, and the two that are not groupable
    // still return one.
    const struct {
        const wchar_t* subType;
        bool grouped;
        const wchar_t* groupKey;
        bool pending;
    } cases[] = {
        {L"invitation.coown.collection", true, L"PortfolyInvites", true},
        {L"invitation.coown.project", true, L"PortfolyInvites", true},
        {L"invitation.feedback.circle", true, L"PortfolyInvites", true},
        {L"notification.collection.follower", true, L"notification.collection.follower", false},
        {L"notification.project.appreciated", true, L"notification.project.appreciated", false},
        {L"notification.project.collection.add", false, L"notification.project.collection.add", false},
        {L"notification.project.comment", true, L"notification.project.comment", false},
        {L"notification.wip.comment", true, L"notification.wip.comment", false},
        {L"notification.user.follower", true, L"notification.user.follower", false},
        {L"notification.user.social.friend.join", false, L"notification.user.social.friend.join", false},
    };
    for (const auto& shown : cases) {
        PortfolyRecordingServices services;
        const std::shared_ptr<CollabNotification> notification =
            parsedPortfoly(shown.subType, fullPortfolyPayload());
        ASSERT_TRUE(notification);
        EXPECT_EQ(notification->isGroupableRequest(), shown.grouped) << utf8(shown.subType);
        EXPECT_EQ(notification->getGroupKey(), shown.groupKey);
        EXPECT_EQ(notification->getPopupRestriction(), L"");
        EXPECT_TRUE(notification->isShownInTimeline());
        // Starts at 0 and must end as 1 for an invitation, so the request kind is really written;
        // for the other classes it has to be 0 afterwards.
        int32_t kind = 0;
        bool pending = false;
        (void)notification->getPendingRequestInfo(kind, pending);
        EXPECT_EQ(pending, shown.pending) << utf8(shown.subType);
        EXPECT_EQ(kind, shown.pending ? 1 : 0);

        // A toast click carries no item index and opens no page of its own. It leads to where the
        // notification is listed: the updates section for an invitation, the timeline for the
        // rest.
        EXPECT_TRUE(notification->takeActionOnOSTrayItem(L"<data/>")) << utf8(shown.subType);
        EXPECT_EQ(services.updatesSectionOpened, shown.pending ? 1 : 0);
        EXPECT_EQ(services.timelineShown, shown.pending ? 0 : 1);
    }
}

// The project has a name but no address. For this class the toast click then answers false and
// does not bring up the timeline, unlike in the table above where the project page is known.
TEST(PortfolyTrayTest, AnAppreciationWithoutAProjectPageIgnoresItsToastClick) {
    PortfolyRecordingServices services;
    const std::shared_ptr<CollabNotification> notification = parsedPortfoly(
        L"notification.project.appreciated", jsonObject({portfolyUser(), LR"("project":{"name":"P"})"}));
    ASSERT_TRUE(notification);
    EXPECT_FALSE(notification->takeActionOnOSTrayItem(L"<data/>"));
    EXPECT_EQ(services.timelineShown, 0);
}

// --- The invitations' road with the user's token ---

TEST(PortfolyTokenTest, TheTokenIsPercentEncodedAtTheFirstPlaceholderOnly) {
    const std::wstring placeholder = kAccessTokenPlaceholder;
    // The token is encoded byte by byte from its UTF-8 form: + becomes %2B, / becomes %2F, =
    // becomes %3D and é becomes %C3%A9, while ~ stays as it is. The second placeholder is left
    // untouched.
    EXPECT_EQ(withAccessToken(L"https://p.example/a?t=" + placeholder + L"&u=" + placeholder, L"a+b/c=é~"),
              L"https://p.example/a?t=a%2Bb%2Fc%3D%C3%A9~&u=" + placeholder);
    // An address without a placeholder comes back unchanged, so the token is not appended
    // anywhere.
    EXPECT_EQ(withAccessToken(L"https://p.example/a", L"tok"), L"https://p.example/a");
    EXPECT_EQ(withAccessToken(placeholder, L""), L"");
}

// One answer to an invitation: the index clicked, the address expected at the hand-over, and the
// log line expected for it, which still shows the placeholder.
struct RoadCase {
    const wchar_t* index;
    const wchar_t* url;
    const wchar_t* debugLine;
};

// Follows an answered invitation to the hand-over. The token is put into a copy of the request, so
// the address that goes out has it, while the stored fields and the log keep the placeholder. The
// accept address holds two placeholders to show that just the first is filled.
TEST(PortfolyInvitationTest, AcceptAndRejectHandOverACopyWithTheTokenAndNeverLogIt) {
    const RoadCase cases[] = {
        {L"1", L"https://portfoly.example/accept?t=tok%2Ben%2F42%3D&again=%3C%25qidAccessToken%25%3E",
         L"user selected to accept a request...Sending url : "
         L"https://portfoly.example/accept?t=%3C%25qidAccessToken%25%3E&again=%3C%25qidAccessToken%25%3E"},
        {L"0", L"https://portfoly.example/reject?t=tok%2Ben%2F42%3D",
         L"user selected to reject a request...Sending url : "
         L"https://portfoly.example/reject?t=%3C%25qidAccessToken%25%3E"},
    };
    for (const CollabClassRow& row : portfolyClassRows()) {
        // The other classes have no requests to answer.
        if (!row.invitation) continue;
        for (const RoadCase& road : cases) {
            PortfolyRecordingServices services;
            LogCapture log;
            const std::shared_ptr<CollabNotification> invitation =
                parsedPortfoly(row.subType, fullPortfolyPayload());
            ASSERT_TRUE(invitation);
            const std::wstring index = road.index;
            EXPECT_TRUE(invitation->takeActionOnItem(clickMessage(L"p-1", &index)));
            ASSERT_EQ(services.handedOver.size(), 1u);
            EXPECT_EQ(services.handedOver[0].second.url, road.url);
            // The state moves on once the request is handed over, and this is what takes the
            // invitation out of the pending count below.
            EXPECT_EQ(invitation->getState(), L"INPROGRESS");
            int32_t kind = 0;
            // Starts as true, so the false expected below can only come from the call.
            bool pending = true;
            EXPECT_TRUE(invitation->getPendingRequestInfo(kind, pending));
            EXPECT_FALSE(pending) << "an invitation being answered no longer counts";
            // A later click builds its address from this stored text; if the token had been
            // written into it, a second answer could not take a newer one.
            EXPECT_NE(invitation->fields().acceptRequest.url.find(kAccessTokenPlaceholder),
                      std::wstring::npos)
                << "the stored request keeps its placeholder";
            const bool accept = index == L"1";
            EXPECT_TRUE(log.contains(
                accept ? L"user selected to accept a request...Sending message to accept request"
                       : L"user selected to reject a request...Sending message to reject request"));
            EXPECT_TRUE(log.contains(road.debugLine));
            // Both forms are looked for, because a log of the finished address would show the
            // encoded token and not the raw one.
            EXPECT_FALSE(log.contains(kPortfolyToken));
            EXPECT_FALSE(log.contains(kPortfolyTokenEncoded));
            ASSERT_EQ(services.events.size(), 1u);
            // The parameters are checked by position: the feed name comes first and the
            // collaboration type fourth, so their order in the event matters.
            EXPECT_EQ(services.events[0].params[0].second, row.invitationFeedType);
            EXPECT_EQ(services.events[0].params[3],
                      (std::pair<std::wstring, std::wstring>{L"QSLC_CollabType", L"Portfoly_ReqOrInvite"}));
        }
    }
}

// The test above compares the event with the row's own field and would accept a wrong name there.
// Here the names are pinned as literals.
TEST(PortfolyInvitationTest, FeedNamesAreTheClassesOwn) {
    const std::map<std::wstring, std::wstring> feeds{
        {L"invitation.coown.collection", L"PortfolyCoOwnCollectionInvite"},
        {L"invitation.coown.project", L"PortfolyCoOwnProjectInvite"},
        {L"invitation.feedback.circle", L"PortfolyFeedbackCircleInvite"}};
    for (const auto& [subType, feed] : feeds) EXPECT_EQ(rowOf(subType).invitationFeedType, feed);
}

// Covers the ways an accept can fail and expects the same ending for each: the click still answers
// true, the state is back at NEW, the invitation is rendered once more and the accept event is
// sent.
TEST(PortfolyInvitationTest, ARequestThatCannotGoShowsTheInvitationOpenAgain) {
    const struct {
        const wchar_t* acceptUrl;
        bool tokenKnown;
        bool handOverSucceeds;
        int tokenFetches;
        size_t handedOver;
    } cases[] = {
        {L"http://portfoly.example/accept?t=%3C%25qidAccessToken%25%3E", true, true, 0, 0},
        {L"https://elsewhere.example/accept?t=%3C%25qidAccessToken%25%3E", true, true, 0, 0},
        {L"", true, true, 0, 0},
        {L"https://portfoly.example/accept?t=%3C%25qidAccessToken%25%3E", false, true, 1, 0},
        {L"https://portfoly.example/accept?t=%3C%25qidAccessToken%25%3E", true, false, 1, 1},
    };
    for (const auto& road : cases) {
        PortfolyRecordingServices services;
        services.handOverSucceeds = road.handOverSucceeds;
        // Emptying the optional makes the services answer the fetch without a token.
        if (!road.tokenKnown) services.token_.reset();
        LogCapture log;
        const std::shared_ptr<CollabNotification> invitation =
            parsedPortfoly(L"invitation.coown.project",
                           jsonObject({portfolyUser(), portfolyRequests(road.acceptUrl), portfolyProject()}));
        ASSERT_TRUE(invitation);
        const std::wstring one = L"1";
        EXPECT_TRUE(invitation->takeActionOnItem(clickMessage(L"p-1", &one)));
        EXPECT_EQ(services.tokenFetches, road.tokenFetches) << utf8(road.acceptUrl);
        EXPECT_EQ(services.handedOver.size(), road.handedOver) << utf8(road.acceptUrl);
        // Without this return to NEW the invitation would stay in progress and could not be
        // counted as pending again.
        EXPECT_EQ(invitation->getState(), L"NEW") << utf8(road.acceptUrl);
        // Exactly one re-render, so the panel shows the open invitation again without repeated
        // updates.
        EXPECT_EQ(services.reRendered, std::vector<std::wstring>{L"p-1"});
        EXPECT_EQ(services.eventActions(), (Actions{{L"QSLC_UC_ACCEPT_REQUEST", L"Accept"}}));
        // The failing paths log as well, so the token must stay out of these lines too.
        EXPECT_FALSE(log.contains(kPortfolyToken));
        EXPECT_FALSE(log.contains(kPortfolyTokenEncoded));
    }
}

// An invitation already in progress can be answered again, and nothing is reused from the first
// time. The token changes between the clicks, and the second address carries the new one because
// it is built from the stored placeholder. Each click hands over a request and sends its own
// event.
TEST(PortfolyInvitationTest, ASecondAcceptRunsTheWholeRoadAgainFromTheStoredRequest) {
    PortfolyRecordingServices services;
    const std::shared_ptr<CollabNotification> invitation =
        parsedPortfoly(L"invitation.coown.collection", fullPortfolyPayload());
    ASSERT_TRUE(invitation);
    const std::wstring one = L"1";
    EXPECT_TRUE(invitation->takeActionOnItem(clickMessage(L"p-1", &one)));
    services.token_ = L"second";
    EXPECT_TRUE(invitation->takeActionOnItem(clickMessage(L"p-1", &one)));
    ASSERT_EQ(services.handedOver.size(), 2u);
    EXPECT_EQ(services.handedOver[1].second.url,
              L"https://portfoly.example/accept?t=second&again=%3C%25qidAccessToken%25%3E");
    EXPECT_EQ(services.events.size(), 2u);
}

}  // namespace
