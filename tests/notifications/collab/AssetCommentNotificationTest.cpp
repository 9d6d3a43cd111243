// The team-project asset comment on its own, through the engine's factory: what it shows, what it refuses
// and what its clicks open. No jobs manager runs here, so a thumbnail to fetch is left out (WARN) and the
// notification is shown without it.

#include <gtest/gtest.h>

#include "engine/GlobalContext.h"
#include "notifications/collab/AssetCommentNotification.h"
#include "support/LogCapture.h"

#include "notifications/collab/AssetServiceTestSupport.h"

namespace {

using namespace testing_support;

// Only the id, subtype and payload are set here. Tests that need a cloud or a broken payload
// change the returned envelope before parsing it.
EnvelopeText commentEnvelope(const AssetCommentPayload& payload, const wchar_t* id = L"c-1") {
    EnvelopeText envelope;
    envelope.id = id;
    envelope.subType = L"notification.asset.comment";
    envelope.payload = payload.text();
    return envelope;
}

// Uses EXPECT because ASSERT works only in functions returning void. After a failed render the
// string that comes back simply fails the caller's comparisons.
std::wstring rendered(CollabNotification& notification) {
    std::wstring xml;
    EXPECT_TRUE(notification.getNotificationXML(notification.getId(), xml));
    return xml;
}

TEST(AssetCommentNotificationTest, ShowsTheCommenterTheAssetAndTheCommentEscapedForThePanelOnly) {
    RecordingCollabServices services;
    AssetCommentPayload payload;
    // The comment and the asset's name carry markup characters, so a missing or doubled escape
    // shows up in either place.
    payload.comment = L"a & <b>";
    payload.assetName = L"R&D";
    const auto notification = parsedNotification(commentEnvelope(payload));
    ASSERT_TRUE(notification);
    const std::wstring xml = rendered(*notification);
    // textOf gives the value after the XML has been read, so the &amp; still visible here belongs
    // to the HTML inside msgHTML. The link's id "0" is the item index that a click on it sends
    // back.
    EXPECT_EQ(textOf(xml, L"/Notification/msgHTML"), L"Ann Lee commented on <a id=\"0\">R&amp;D</a>");
    EXPECT_EQ(textOf(xml, L"/Notification/avatarIcon"), L"https://team.example/a.png");
    EXPECT_EQ(textOf(xml, L"/Notification/payload/comment"), L"\"a &amp; &lt;b&gt;\"");
    // The element is absent, not empty, when there is no thumbnail to show.
    EXPECT_EQ(countOf(xml, L"/Notification/payload/projectIcon"), 0);
    // The tray shows plain text, so the same name and comment appear here without escaping.
    EXPECT_EQ(notification->getTrayMessage(), L"Ann Lee commented on R&D: \"a & <b>\"");
    EXPECT_EQ(notification->getTrayTitle(), L"New Comment");
    EXPECT_EQ(notification->getPopupRestriction(), L"RestrictPopup");
    EXPECT_TRUE(notification->isShownInTimeline());
}

TEST(AssetCommentNotificationTest, ACommentIsRequiredAndANullOneIsEmpty) {
    RecordingCollabServices services;
    LogCapture logs;
    EnvelopeText missing = commentEnvelope({});
    // The asset is complete here, which leaves the absent comment as the reason for the refusal.
    missing.payload = L"{\"asset\":{\"name\":\"x\",\"url\":\"https://team.example/a?location=/us1/A\"}}";
    EXPECT_FALSE(parsedNotification(missing));
    EXPECT_TRUE(logs.contains(L"failed to get comment from YonderNotificationAssetComment notification.. "));

    EnvelopeText nullComment = commentEnvelope({});
    // A null member counts as present and gives empty text. The quotation marks are still put
    // around it, hence a comment of two quotes and nothing between them.
    nullComment.payload = L"{\"asset\":{\"name\":\"x\"},\"comment\":null}";
    const auto notification = parsedNotification(nullComment);
    ASSERT_TRUE(notification);
    EXPECT_EQ(textOf(rendered(*notification), L"/Notification/payload/comment"), L"\"\"");
}

TEST(AssetCommentNotificationTest, ClicksOpenTheAssetPageOrTheProfile) {
    RecordingCollabServices services;
    const auto notification = parsedNotification(commentEnvelope({}));
    ASSERT_TRUE(notification);
    // Indexes 0, 1 and 3 lead to the asset's page, while 10 below leads to the commenter's
    // profile.
    for (const wchar_t* index : {L"0", L"1", L"3"}) {
        EXPECT_TRUE(notification->takeActionOnItem(std::wstring(L"<actionMessage><itemIndex>") + index +
                                                   L"</itemIndex></actionMessage>"));
    }
    EXPECT_TRUE(notification->takeActionOnItem(L"<actionMessage><itemIndex>10</itemIndex></actionMessage>"));
    // A message without an itemIndex and one that is not XML both return false and open nothing,
    // which the count of jumps below confirms.
    EXPECT_FALSE(notification->takeActionOnItem(L"<actionMessage/>"));
    EXPECT_FALSE(notification->takeActionOnItem(L"not xml"));
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
    // Three item clicks and the tray click make four. The profile click is recorded in its own
    // list, as it opens without a token jump.
    ASSERT_EQ(services.jumps.size(), 4u);
    EXPECT_EQ(services.jumps[0].redirectURI, L"https://team.example/asset?location=/a/us1/b/ABC&section=activity");
    EXPECT_EQ(services.jumps[0].clientId, L"SkyloftWeb1");
    EXPECT_EQ(services.profiles, (std::vector<std::wstring>{L"https://team.example/u/ann"}));

    // The token jump goes only where the allow-list lets it.
    AssetCommentPayload foreign;
    // The foreign address does not stop the notification from being parsed. Only the click is
    // refused, and the count of jumps stays at four.
    foreign.assetURL = L"https://evil.example/a?location=/us1/A";
    const auto elsewhere = parsedNotification(commentEnvelope(foreign, L"c-2"));
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(elsewhere->takeActionOnItem(L"<actionMessage><itemIndex>0</itemIndex></actionMessage>"));
    EXPECT_EQ(services.jumps.size(), 4u);
}

TEST(AssetCommentNotificationTest, APrivateCloudsPageOpensWithTheCloudsClientOverHttpsOnly) {
    RecordingCollabServices services;
    EnvelopeText privateCloud = commentEnvelope({});
    // An id that no known cloud has, so the jump is still made but with an empty client id and the
    // response type "code".
    privateCloud.cloudId = L"corp-unknown";
    const auto notification = parsedNotification(privateCloud);
    ASSERT_TRUE(notification);
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
    ASSERT_EQ(services.jumps.size(), 1u);
    EXPECT_EQ(services.jumps[0].redirectURI, L"https://team.example/asset?location=/a/us1/b/ABC");
    EXPECT_EQ(services.jumps[0].responseType, L"code");
    EXPECT_EQ(services.jumps[0].clientId, L"");

    AssetCommentPayload plain;
    // The host is the one that opened above and only the scheme differs, so the refusal comes from
    // http alone.
    plain.assetURL = L"http://team.example/asset?location=/us1/A";
    privateCloud.payload = plain.text();
    privateCloud.id = L"c-2";
    const auto insecure = parsedNotification(privateCloud);
    ASSERT_TRUE(insecure);
    EXPECT_FALSE(insecure->takeActionOnOSTrayItem(L""));
    EXPECT_EQ(services.jumps.size(), 1u);
}

}  // namespace

namespace {

using namespace testing_support;

// The shared-folder twin, made by the timeline factory for its two namespaces.
std::shared_ptr<CollabNotification> folderComment(const AssetCommentPayload& payload, const wchar_t* type,
                                                  const std::wstring& cloudId = L"") {
    registerCollaborationNotifications();
    EnvelopeText text = commentEnvelope(payload);
    text.cloudId = cloudId;
    std::wstring xml = text.text();
    // The envelope's text is made with kYonderType, so the type is swapped in the finished XML
    // before it is parsed. The text must contain that type: if find returned npos, replace would
    // throw.
    xml.replace(xml.find(kYonderType), std::wcslen(kYonderType), type);
    const auto envelope = NotificationEnvelope::fromText(xml);
    // The cast gives null when the factory makes nothing or something that is no
    // CollabNotification, and both end in the nullptr below.
    auto object = std::dynamic_pointer_cast<CollabNotification>(
        timelineNotificationFactory().create(type, L"notification.asset.comment"));
    // A bad envelope, a missing object and a refused parse all give nullptr. The feature test
    // relies on this to see a refusal, while tests that use the result assert it first.
    if (!envelope || !object || !object->parseNotification(*envelope)) return nullptr;
    return object;
}

TEST(FolderAssetCommentTest, WordsThePublicAndThePrivateCloudAndShowsThePrivateUnderThePublicType) {
    RecordingCollabServices services;
    const auto publicCloud = folderComment({}, L"com.quillon.nimbulo.v1");
    ASSERT_TRUE(publicCloud);
    std::wstring xml;
    ASSERT_TRUE(publicCloud->getNotificationXML(L"", xml));
    EXPECT_EQ(textOf(xml, L"/Notification/msgHTML"), L"Ann Lee commented on <a id=\"0\">Cover.png</a>");
    EXPECT_EQ(publicCloud->getTrayTitle(), L"New Comment");

    // A cloud the list does not hold has no name; the type shown is the public one.
    const auto privateCloud = folderComment({}, L"com.quillon.slep.v1", L"corp-unknown");
    ASSERT_TRUE(privateCloud);
    ASSERT_TRUE(privateCloud->getNotificationXML(L"", xml));
    EXPECT_EQ(textOf(xml, L"/Notification/type"), L"com.quillon.nimbulo.v1");
    // The name is empty but the words around it stay, so the message ends in "on " and the tray
    // text below reads "on : ".
    EXPECT_EQ(textOf(xml, L"/Notification/msgHTML"), L"Ann Lee commented on <a id=\"0\">Cover.png</a> on ");
    EXPECT_EQ(privateCloud->getTrayMessage(), L"Ann Lee commented on Cover.png on : \"Nice!\"");

    // Without an address the asset's name is bold and clicks open nothing.
    AssetCommentPayload noAddress;
    noAddress.assetURL = L"";
    const auto bold = folderComment(noAddress, L"com.quillon.nimbulo.v1");
    ASSERT_TRUE(bold);
    ASSERT_TRUE(bold->getNotificationXML(L"", xml));
    EXPECT_EQ(textOf(xml, L"/Notification/msgHTML"), L"Ann Lee commented on <b>Cover.png</b>");
    EXPECT_FALSE(bold->takeActionOnItem(L"<actionMessage><itemIndex>0</itemIndex></actionMessage>"));
    EXPECT_FALSE(bold->takeActionOnOSTrayItem(L""));
    ASSERT_FALSE(services.events.empty());
    // The clicks above opened nothing, yet the feed-read event is the last one recorded.
    EXPECT_EQ(services.events.back().eventCode, L"QSLC_LOBBY_FEED_READ");
}

TEST(FolderAssetCommentTest, EachNamespaceNeedsItsFeature) {
    RecordingCollabServices services;
    // The context is one object for the whole process, so the switches changed here would leak
    // into later tests. The test expects both to be on at entry and leaves both on at its end.
    GlobalContext& context = GlobalContext::getInstance();
    // Each switch is turned off while the other is on, and both namespaces are tried each time.
    // That shows filesPanelEnabled governs only the first namespace and slePrivate only the
    // second.
    context.filesPanelEnabled = false;
    EXPECT_FALSE(folderComment({}, L"com.quillon.nimbulo.v1"));
    EXPECT_TRUE(folderComment({}, L"com.quillon.slep.v1", L"corp"));
    context.filesPanelEnabled = true;
    context.slePrivate = false;
    EXPECT_FALSE(folderComment({}, L"com.quillon.slep.v1", L"corp"));
    EXPECT_TRUE(folderComment({}, L"com.quillon.nimbulo.v1"));
    context.slePrivate = true;
}

}  // namespace
