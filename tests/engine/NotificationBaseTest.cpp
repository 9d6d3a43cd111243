// The notification object through a family of the tests' own that renders a fixed fragment: the common
// envelope rules, the state table, the render patches and the relative time.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "EngineFixture.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationEnvelope.h"
#include "support/XmlFields.h"
#include "utils/StringUtils.h"

namespace {

using testing_support::parseRoot;
using testing_support::XmlPairs;

// The two types differ in what READ means in the state table: a generic item that was read can
// become NEW again, while an unlisted one stays READ.
constexpr wchar_t kGeneric[] = L"com.quillon.qslc.generic.v1";
constexpr wchar_t kUnlisted[] = L"UNLISTED_NOTIFICATIONS";

// Renders id, state and timeString, and counts how often it was asked to.
class FixedFragmentNotification : public NotificationBase {
  public:
    // Writes no isPinned element, so one that appears in a rendered fragment was added by the base
    // class. Returning false reports that no fragment could be built.
    bool generateNotificationXML() override {
        // Counted before anything can fail, so the number is that of the attempts.
        ++renders;
        XMLParser parser;
        XMLElement root;
        if (!parser.initWithXMLString(L"<Notification/>") || !parser.getRootNode(root)) return false;
        (void)parser.addChildToNode(L"id", id, root);
        (void)parser.addChildToNode(L"state", state, root);
        (void)parser.addChildToNode(L"timeString", timeString, root);
        (void)parser.addChildToNode(L"msgHTML", L"fixed", root);
        return parser.getXMLString(notificationXML);
    }
    int renders = 0;
};

// The defaults describe a complete envelope that is accepted, so a test states only what it wants
// to be different. An empty optional leaves the element out, which is not the same as an element
// with empty text.
struct EnvelopeFields {
    std::wstring id = L"n-1";
    std::wstring type = kGeneric;
    std::wstring subType = L"promo";
    std::optional<std::wstring> state;
    std::optional<std::wstring> timestamp = L"1700000000000";
    // Inserted without escaping, so it must be well-formed, and text with markup has to be escaped
    // by the test.
    std::wstring extra;  // further elements, as XML

    // This and the following functions can be called only on a temporary, so a chain starts with
    // EnvelopeFields{}. Each moves the object on to the next call, and the result has to be stored
    // or passed on.
    EnvelopeFields withId(std::wstring value) && {
        id = std::move(value);
        return std::move(*this);
    }
    EnvelopeFields withType(std::wstring value) && {
        type = std::move(value);
        return std::move(*this);
    }
    EnvelopeFields withSubType(std::wstring value) && {
        subType = std::move(value);
        return std::move(*this);
    }
    EnvelopeFields withState(std::wstring value) && {
        state = std::move(value);
        return std::move(*this);
    }
    EnvelopeFields withTimestamp(std::wstring value) && {
        timestamp = std::move(value);
        return std::move(*this);
    }
    // Needed because the default has a timestamp; a missing state needs no such function.
    EnvelopeFields withoutTimestamp() && {
        timestamp.reset();
        return std::move(*this);
    }
    EnvelopeFields withExtra(std::wstring value) && {
        extra = std::move(value);
        return std::move(*this);
    }
};

// Builds the text through the parser so that ids and types with markup are escaped, then puts the
// extra XML in by hand.
std::wstring envelopeText(const EnvelopeFields& fields) {
    XMLParser parser;
    XMLElement root;
    EXPECT_TRUE(parser.initWithXMLString(L"<notification/>") && parser.getRootNode(root));
    (void)parser.addChildToNode(L"notification-id", fields.id, root);
    (void)parser.addChildToNode(L"type", fields.type, root);
    (void)parser.addChildToNode(L"sub-type", fields.subType, root);
    // State and timestamp are written only if set, which lets a test tell a missing element from
    // an empty one.
    if (fields.state) (void)parser.addChildToNode(L"state", *fields.state, root);
    if (fields.timestamp) (void)parser.addChildToNode(L"timestamp", *fields.timestamp, root);
    std::wstring xml;
    EXPECT_TRUE(parser.getXMLString(xml));
    // Cuts at the last closing tag and adds it again after the extra elements. They therefore come
    // after the regular ones, which matters where the first child of a name wins.
    return xml.substr(0, xml.rfind(L"</notification>")) + fields.extra + L"</notification>";
}

// The stand-in processor's service clock stands at 0, so a timestamp of -d is d milliseconds old.
class NotificationBaseTest : public testing_support::EngineFixture {
  protected:
    // Switched on for every test, because the context is shared by the process and the render test
    // below turns the feature off.
    void SetUp() override {
        EngineFixture::SetUp();
        GlobalContext::getInstance().pinnedNotificationsFeature = true;
    }

    // False has two causes: the text gives no envelope, or the object refuses it. A second call
    // with the same object is a re-delivery.
    [[nodiscard]] bool deliver(NotificationBase& notification, const EnvelopeFields& fields) {
        const auto envelope = NotificationEnvelope::fromText(envelopeText(fields));
        return envelope && notification.parseNotification(*envelope);
    }

    // Returns the fragment as text and reports a failed render without ending the test, so the
    // caller still gets an empty string to compare.
    [[nodiscard]] std::wstring render(NotificationBase& notification) {
        std::wstring xml;
        EXPECT_TRUE(notification.getNotificationXML(L"", xml));
        return xml;
    }

    // Keeps the texts of the host's log lines in order, so back() is the latest one.
    [[nodiscard]] std::vector<std::wstring> logTexts() const {
        std::vector<std::wstring> texts;
        for (const emulator::LogLine& line : host.logLines()) texts.push_back(line.text);
        return texts;
    }
};

TEST_F(NotificationBaseTest, AFamilyThatOverridesNothingAnswersWithTheDefaults) {
    NotificationBase notification;
    ASSERT_TRUE(deliver(notification, EnvelopeFields{}.withSubType(L"promo")));
    // Both start with values that are not the defaults, to show what the call does to its outputs:
    // pending is set to false even though the answer is false, and kind is left at 7.
    int32_t kind = 7;
    bool pending = true;
    EXPECT_FALSE(notification.takeActionOnItem(L"<x/>"));
    EXPECT_FALSE(notification.takeAcceptRejectActionViaHttp(L"<x/>"));
    EXPECT_FALSE(notification.takeActionOnOSTrayItem(L"<x/>"));
    EXPECT_FALSE(notification.handleAppsPanelMessage(L"<x/>"));
    EXPECT_FALSE(notification.getPendingRequestInfo(kind, pending));
    EXPECT_EQ(kind, 7);
    EXPECT_FALSE(pending);
    EXPECT_TRUE(notification.isShownInTimeline());
    EXPECT_FALSE(notification.isGroupableRequest());
    // Without an override the sub-type serves as the group key.
    EXPECT_EQ(notification.getGroupKey(), L"promo");
    EXPECT_EQ(notification.getPopupRestriction(), L"");
    EXPECT_FALSE(notification.run());
    // A failed render must leave the caller's text as it was.
    std::wstring xml = L"untouched";
    EXPECT_FALSE(notification.getNotificationXML(L"", xml)) << "the base builds no fragment";
    EXPECT_EQ(xml, L"untouched");
}

// (state the object holds, state the envelope offers, pair) -> state afterwards.
struct StateCase {
    const wchar_t* previous;  // nullptr: a new object
    const wchar_t* offered;   // nullptr: no state element
    const wchar_t* type;
    const wchar_t* expected;
    // True in exactly those rows where the object held EXPIRED or COMPLETE before the second
    // delivery. Arriving in a final state for the first time does not set it, as the rows from
    // READ to EXPIRED show.
    bool finalStateReceived;
};

class NotificationStateTest : public NotificationBaseTest, public ::testing::WithParamInterface<StateCase> {};

// Brings the object into the previous state by a normal delivery, then delivers the offered state
// and compares. With a null previous state the second delivery is the first one the object sees.
TEST_P(NotificationStateTest, FollowsTheStateRules) {
    const StateCase& c = GetParam();
    FixedFragmentNotification notification;
    if (c.previous) {
        ASSERT_TRUE(deliver(notification, EnvelopeFields{}.withType(c.type).withState(c.previous)));
    }
    // Starts without a state element, so a null offer tests the omitted element and not an empty
    // one.
    EnvelopeFields next = EnvelopeFields{}.withType(c.type);
    if (c.offered) next.state = std::wstring(c.offered);
    ASSERT_TRUE(deliver(notification, next));
    EXPECT_EQ(notification.getState(), c.expected);
    EXPECT_EQ(notification.getFinalStateReceived(), c.finalStateReceived);
    // isNew has to agree with the state text, so it is derived here from the expected state and
    // not listed in the table.
    EXPECT_EQ(notification.isNew(), std::wstring(c.expected) == L"NEW");
}

// EXPIRED stays whatever follows, and COMPLETE gives way only to EXPIRED. An omitted state counts
// as NEW for a new or an INPROGRESS object, yet it leaves READ alone: a generic object that is
// READ becomes NEW again just when NEW is stated.
INSTANTIATE_TEST_SUITE_P(Table, NotificationStateTest,
                         ::testing::Values(StateCase{nullptr, nullptr, kGeneric, L"NEW", false},
                                           StateCase{nullptr, L"READ", kGeneric, L"READ", false},
                                           StateCase{nullptr, L"INPROGRESS", kUnlisted, L"INPROGRESS", false},
                                           StateCase{L"NEW", L"INPROGRESS", kUnlisted, L"INPROGRESS", false},
                                           StateCase{L"INPROGRESS", nullptr, kGeneric, L"NEW", false},
                                           StateCase{L"EXPIRED", L"NEW", kGeneric, L"EXPIRED", true},
                                           StateCase{L"EXPIRED", nullptr, kUnlisted, L"EXPIRED", true},
                                           StateCase{L"COMPLETE", L"NEW", kGeneric, L"COMPLETE", true},
                                           StateCase{L"COMPLETE", L"READ", kUnlisted, L"COMPLETE", true},
                                           StateCase{L"COMPLETE", L"EXPIRED", kGeneric, L"EXPIRED", true},
                                           StateCase{L"READ", L"NEW", kGeneric, L"NEW", false},
                                           StateCase{L"READ", L"READ", kGeneric, L"READ", false},
                                           StateCase{L"READ", nullptr, kGeneric, L"READ", false},
                                           StateCase{L"READ", L"NEW", kUnlisted, L"READ", false},
                                           // A withdrawal or a completion is never hidden by the read rule.
                                           StateCase{L"READ", L"EXPIRED", kUnlisted, L"EXPIRED", false},
                                           StateCase{L"READ", L"COMPLETE", kUnlisted, L"COMPLETE", false},
                                           StateCase{L"READ", L"EXPIRED", kGeneric, L"EXPIRED", false}));

// Each of the first three texts lacks one required element and the fourth is cut off. The log line
// names the missing part and ends with the whole text that was refused.
TEST_F(NotificationBaseTest, AnEnvelopeWithoutIdTypeOrSubTypeIsNeverBuilt) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"<notification><type>t</type><sub-type>s</sub-type></notification>",
         L"failed to get notification id from notification.. "},
        {L"<notification><notification-id>i</notification-id><sub-type>s</sub-type></notification>",
         L"failed to get notification type from notification.. "},
        {L"<notification><notification-id>i</notification-id><type>t</type></notification>",
         L"failed to get notification subtype from notification.. "},
        {L"<notification><notification-id>", L"Failed to parse Notification : "},
    };
    for (const auto& [text, line] : cases) {
        EXPECT_EQ(NotificationEnvelope::fromText(text), nullptr) << text;
        // Only the newest line is compared, so what else was logged before does not matter.
        EXPECT_EQ(logTexts().back(), std::wstring(line) + text);
    }
}

// A field counts only as a direct child with the exact name: a nested state and an Origin with a
// capital are both ignored. When a name occurs twice the first one wins, even if it is empty.
TEST_F(NotificationBaseTest, EachFieldIsTheTextOfTheFirstChildOfItsName) {
    struct Case {
        const wchar_t* children;  // after notification-id, type and sub-type
        // No value means that the element is missing; an empty text means that it is there without
        // content.
        std::optional<std::wstring> state;
        std::optional<std::wstring> origin;
        std::optional<std::wstring> timestamp;
    };
    // In the third case LO, C, A and L are joined to LOCAL, while the comment contributes nothing.
    // In the last one the text ends at the null character, so the timestamp is just "before".
    const Case cases[] = {
        {L"<state>READ</state><state>NEW</state>", L"READ", std::nullopt, std::nullopt},
        {L"<state/><origin>LOCAL</origin><origin>SERVER</origin><timestamp/>", L"", L"LOCAL", L""},
        // Texts below the child, and in pieces, are joined in document order.
        {L"<origin>LO<b>C</b><!-- not text -->A<![CDATA[L]]></origin><timestamp>17<![CDATA[00]]></timestamp>",
         std::nullopt, L"LOCAL", L"1700"},
        {L"<x><state>nested</state></x><Origin>case</Origin>", std::nullopt, std::nullopt, std::nullopt},
        {L"<timestamp>before&#0;after</timestamp><origin>\u00e9t\u00e9</origin>", std::nullopt,
         L"\u00e9t\u00e9", L"before"},
    };
    for (const Case& c : cases) {
        const std::wstring text = std::wstring(L"<notification><notification-id>i</notification-id><type>t</type>"
                                               L"<sub-type>s</sub-type>") +
                                  c.children + L"</notification>";
        const auto envelope = NotificationEnvelope::fromText(text);
        ASSERT_NE(envelope, nullptr) << StringUtils::toUTF8(text);
        EXPECT_EQ(envelope->id(), L"i");
        EXPECT_EQ(envelope->state(), c.state) << StringUtils::toUTF8(text);
        EXPECT_EQ(envelope->origin(), c.origin) << StringUtils::toUTF8(text);
        EXPECT_EQ(envelope->timestamp(), c.timestamp) << StringUtils::toUTF8(text);
        // An empty timestamp element still counts as present. Whether its text is a usable number
        // is decided elsewhere.
        EXPECT_EQ(envelope->hasTimestamp(), c.timestamp.has_value()) << StringUtils::toUTF8(text);
        EXPECT_FALSE(envelope->hasPayload());
    }
}

// An envelope taken from an element in a list must be the same as one built from that element's
// own text, with nothing of its neighbours in it.
TEST_F(NotificationBaseTest, AnEnvelopeIsTakenFromItsElementInsideAFetchedList) {
    XMLParser list;
    ASSERT_TRUE(list.initWithXMLString(L"<data><notifications>" + envelopeText(EnvelopeFields{}.withId(L"first")) +
                                       envelopeText(EnvelopeFields{}.withId(L"second").withState(L"READ")) +
                                       L"</notifications></data>"));
    // The index in this query counts from 0, so [1] picks the second notification.
    const auto second = NotificationEnvelope::fromNode(list, list.getNodeForXQuery(L"//notification[1]"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id(), L"second");
    EXPECT_EQ(second->state(), std::optional<std::wstring>(L"READ"));
    EXPECT_EQ(second->text(), envelopeText(EnvelopeFields{}.withId(L"second").withState(L"READ")));
}

// The payload is offered as wide text and as UTF-8. Converting the first must give the second,
// also where the wide text was changed by reading: a lone surrogate, a null character or a text in
// several pieces.
TEST_F(NotificationBaseTest, ThePayloadInUtf8IsWhatItsWideTextConvertsTo) {
    const std::wstring payloads[] = {
        L"",
        L"{\"a\":\"&lt;b&gt; &amp; ascii\"}",
        L"{\"a\":\"\u00e9\u4e2d\U0001F600\"}",
        L"&#xD800;lone",  // a character reference the wide text cannot hold
        L"before&#0;after",
        // A text in several pieces, joined apart from the parsed text.
        L"<![CDATA[<product>]]>&lt;name/&gt;<![CDATA[</product>]]>",
        L"<product><productName>in elements</productName></product>",
    };
    for (const std::wstring& payload : payloads) {
        // Goes in through withExtra, since each payload is raw XML whose references and CDATA
        // sections must reach the parser unescaped.
        const auto envelope = NotificationEnvelope::fromText(
            envelopeText(EnvelopeFields{}.withExtra(L"<payload>" + payload + L"</payload>")));
        ASSERT_NE(envelope, nullptr) << StringUtils::toUTF8(payload);
        ASSERT_TRUE(envelope->payload().has_value());
        const std::string converted = StringUtils::toUTF8(*envelope->payload());
        EXPECT_EQ(envelope->payloadUTF8(), converted) << StringUtils::toUTF8(payload);
        // The UTF-8 outlives whatever a family does with the envelope's parser.
        ASSERT_TRUE(envelope->document().initWithXMLString(L"<other>" + std::wstring(400, L'x') + L"</other>"));
        // The parser now holds another and longer document, so a payload that still pointed into
        // the old one would no longer match.
        EXPECT_EQ(envelope->payloadUTF8(), converted) << StringUtils::toUTF8(payload);
    }
    const auto without = NotificationEnvelope::fromText(envelopeText(EnvelopeFields{}));
    ASSERT_NE(without, nullptr);
    // Without a payload element the UTF-8 form is an empty text, not an error.
    EXPECT_EQ(without->payloadUTF8(), "");
}

TEST(TimestampMillisecondsTest, ReadsAnOptionalMinusAndDigitsThatFitSixtyFourBits) {
    // The limits lie one apart: 9223372036854775807 is read and 9223372036854775808 is refused. On
    // the negative side one more fits, so -9223372036854775808 has to be accepted although its
    // digits alone exceed the positive range. Leading zeros do not count towards the size. A plus
    // sign, a blank or a letter makes the whole text invalid.
    const std::pair<const wchar_t*, std::optional<int64_t>> cases[] = {
        {L"0", 0},
        {L"-0", 0},
        {L"1700000000000", 1700000000000},
        {L"-4999", -4999},
        {L"00000000000000000000000000000042", 42},
        {L"9223372036854775807", INT64_MAX},
        {L"-9223372036854775808", INT64_MIN},
        {L"9223372036854775808", std::nullopt},
        {L"-9223372036854775809", std::nullopt},
        {L"99999999999999999999", std::nullopt},
        {L"", std::nullopt},
        {L"-", std::nullopt},
        {L"+1", std::nullopt},
        {L"--1", std::nullopt},
        {L"1-2", std::nullopt},
        {L"12a", std::nullopt},
        {L" 12", std::nullopt},
        {L"\u0661\u0662", std::nullopt},  // digits of another script
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(timestampMilliseconds(text), expected) << StringUtils::toUTF8(text);
}

// Every check has to come before the first field is written. The refused envelopes carry a
// different state, and some a different origin, sub-type or type, so a refusal that came too late
// would leave a trace.
TEST_F(NotificationBaseTest, ARefusedReDeliveryChangesNothing) {
    FixedFragmentNotification notification;
    ASSERT_TRUE(
        deliver(notification, EnvelopeFields{}.withState(L"READ").withExtra(L"<origin>SERVER</origin>")));
    // The reasons in order: no timestamp, a timestamp that is not plain digits, one too large for
    // 64 bits, a state in the wrong case, an unknown state, and a sub-type or type other than the
    // one the object already has.
    const EnvelopeFields refused[] = {
        EnvelopeFields{}.withState(L"NEW").withoutTimestamp().withExtra(L"<origin>LOCAL</origin>"),
        EnvelopeFields{}.withState(L"NEW").withTimestamp(L"17e11").withExtra(L"<origin>LOCAL</origin>"),
        EnvelopeFields{}.withState(L"NEW").withTimestamp(L"99999999999999999999"),
        EnvelopeFields{}.withState(L"new"),
        EnvelopeFields{}.withState(L"WITHDRAWN"),
        EnvelopeFields{}.withSubType(L"other").withState(L"NEW"),
        EnvelopeFields{}.withType(kUnlisted).withState(L"NEW"),
    };
    for (const EnvelopeFields& fields : refused) {
        EXPECT_FALSE(deliver(notification, fields)) << envelopeText(fields);
        EXPECT_EQ(notification.getState(), L"READ");
        EXPECT_EQ(notification.getOrigin(), L"SERVER");
        EXPECT_EQ(notification.getSubType(), L"promo");
        EXPECT_EQ(notification.getType(), kGeneric);
    }
    // Delivered once more after the loop so that its log line is the newest one.
    EXPECT_FALSE(deliver(notification, EnvelopeFields{}.withState(L"NEW").withoutTimestamp()));
    EXPECT_EQ(logTexts().back(), L"No timestamp found. ignoring the notification.. n-1");
}

// An omitted element means no change and does not clear the field. The timestamp does not belong
// to this group: a re-delivery must bring one, and it replaces the old.
TEST_F(NotificationBaseTest, OptionalFieldsKeepTheirValueWhenAReDeliveryOmitsThem) {
    FixedFragmentNotification notification;
    ASSERT_TRUE(deliver(
        notification, EnvelopeFields{}.withExtra(L"<source-context>ctx</source-context><origin>LOCAL</origin>"
                                                 L"<payload>{}</payload><isPinned>true</isPinned>")));
    ASSERT_TRUE(deliver(notification, EnvelopeFields{}.withTimestamp(L"-5")));
    EXPECT_EQ(notification.getSourceContext(), L"ctx");
    EXPECT_EQ(notification.getOrigin(), L"LOCAL");
    EXPECT_EQ(notification.getPayload(), L"{}");
    EXPECT_TRUE(notification.getIsPinned());
    EXPECT_EQ(notification.getTimestamp(), L"-5");
    // Here the element is present, so it does change the pin, and a text other than the exact
    // "true" removes it.
    ASSERT_TRUE(deliver(notification, EnvelopeFields{}.withExtra(L"<isPinned>TRUE</isPinned>")));
    EXPECT_FALSE(notification.getIsPinned()) << "only the exact text true pins";
}

// Of several entries with the tracking key the last one counts. Metadata that cannot be parsed
// does not refuse the delivery and leaves the value from the earlier one.
TEST_F(NotificationBaseTest, TheLastTrackingPayloadOfTheMetadataIsKept) {
    const std::wstring metadata =
        L"&lt;metadata&gt;&lt;entry key-name=\"tracking-system-payload\" key-value=\"first\"/&gt;"
        L"&lt;entry key-name=\"other\" key-value=\"x\"/&gt;"
        L"&lt;entry key-name=\"tracking-system-payload\" key-value=\"last\"/&gt;&lt;/metadata&gt;";
    FixedFragmentNotification notification;
    ASSERT_TRUE(deliver(notification, EnvelopeFields{}.withExtra(L"<metaData>" + metadata + L"</metaData>")));
    EXPECT_EQ(notification.getTrackingSystemPayload(), L"last");
    ASSERT_TRUE(deliver(notification, EnvelopeFields{}.withExtra(L"<metaData>&lt;metadata</metaData>")))
        << "metadata that does not parse is no fault";
    EXPECT_EQ(notification.getTrackingSystemPayload(), L"last");
}

// The id is escaped twice on its way, into the envelope and into the fragment, and must be plain
// text in between. Escaping it once too often or too seldom changes the result.
TEST_F(NotificationBaseTest, MarkupInTheIdRoundTripsToTheFragment) {
    const std::wstring id = L"a&b<c>d\"e'f";
    FixedFragmentNotification notification;
    ASSERT_TRUE(deliver(notification, EnvelopeFields{}.withId(id)));
    EXPECT_EQ(notification.getId(), id);
    const auto fragment = parseRoot(render(notification));
    ASSERT_TRUE(fragment.parsed);
    EXPECT_EQ(fragment.children.front(), (std::pair<std::string, std::string>{"id", "a&b<c>d\"e'f"}));
}

// The first render keeps the family's order and adds isPinned. A later one takes out the elements
// that may have changed and appends them with fresh values, so timeString, state and isPinned end
// up behind msgHTML. Both the order and the values are compared.
TEST_F(NotificationBaseTest, TheFirstRenderAppendsOnlyThePinAndLaterOnesMoveTheLiveElementsToTheEnd) {
    FixedFragmentNotification notification;
    ASSERT_TRUE(deliver(notification,
                        EnvelopeFields{}.withTimestamp(L"-60000").withExtra(L"<isPinned>true</isPinned>")));
    EXPECT_EQ(parseRoot(render(notification)).children, (XmlPairs{{"id", "n-1"},
                                                                  {"state", "NEW"},
                                                                  {"timeString", "1 min ago"},
                                                                  {"msgHTML", "fixed"},
                                                                  {"isPinned", "true"}}));
    ASSERT_TRUE(deliver(notification, EnvelopeFields{}.withTimestamp(L"-3600000")));
    // The object is now INPROGRESS, yet the patched fragment is expected to say NEW.
    notification.setState(L"INPROGRESS");
    // With the feature off the fragment reports false, although the notification itself is still
    // pinned.
    GlobalContext::getInstance().pinnedNotificationsFeature = false;
    EXPECT_EQ(parseRoot(render(notification)).children, (XmlPairs{{"id", "n-1"},
                                                                  {"msgHTML", "fixed"},
                                                                  {"timeString", "1 hr ago"},
                                                                  {"state", "NEW"},
                                                                  {"isPinned", "false"}}));
    EXPECT_EQ(notification.renders, 1) << "the fragment is built once and patched afterwards";
}

// Elapsed milliseconds -> time text (the service's clock offset is the processor's, tested with it).
struct TimeCase {
    // The clock stands at 0, so the timestamp is the negated value. A negative number is a
    // timestamp in the future.
    int64_t elapsedMs;
    const wchar_t* expected;
};

class NotificationTimeTest : public NotificationBaseTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(NotificationTimeTest, ShowsTheTimeSinceTheTimestamp) {
    const TimeCase& c = GetParam();
    FixedFragmentNotification notification;
    // The negation is the reason the table stops at -9223372036854775807: the smallest 64-bit
    // number has no positive counterpart.
    ASSERT_TRUE(deliver(notification, EnvelopeFields{}.withTimestamp(std::to_wstring(-c.elapsedMs))));
    ASSERT_TRUE(notification.computeTimeAgoText());
    EXPECT_EQ(notification.getTimeString(), c.expected) << c.elapsedMs;
}

// Full units are counted and rounded down: 119999 ms is one minute, 120000 ms is two, and 7199999
// ms is still one hour. A timestamp 3 seconds ahead gives an empty text, while one 10 seconds
// ahead reads "1 min ago", as does the largest distance into the future.
INSTANTIATE_TEST_SUITE_P(Table, NotificationTimeTest,
                         ::testing::Values(TimeCase{-3000, L""}, TimeCase{-10000, L"1 min ago"},
                                           TimeCase{0, L"1 min ago"}, TimeCase{119999, L"1 min ago"},
                                           TimeCase{120000, L"2 mins ago"}, TimeCase{3599999, L"59 mins ago"},
                                           TimeCase{7199999, L"1 hr ago"}, TimeCase{86399999, L"23 hrs ago"},
                                           TimeCase{172800000, L"2 days ago"},
                                           TimeCase{-9223372036854775807, L"1 min ago"}));

// The time text an object keeps while the clock runs is the one a fresh computation gives, at each edge
// of each row and step, and after a re-delivery moves the timestamp.
TEST_F(NotificationBaseTest, AKeptTimeTextChangesWhenAFreshOneWould) {
    // Sets the clock back when the test ends, also when a fatal assertion leaves it early. The
    // other tests of this fixture count on a clock at 0.
    struct ClockReset {
        ~ClockReset() { testing_support::standInPanel().clockMs = 0; }
    } reset;
    // Mostly pairs of the last millisecond of one text and the first of the next, such as 119999
    // and 120000 for the step from one minute to two. The smallest number is written as a
    // subtraction because its digits without the sign do not fit the type.
    const int64_t clocks[] = {-9223372036854775807 - 1, -10000, -5000, -4999, -1, 0, 1, 119999, 120000,
                              179999, 180000, 3599999, 3600000, 7199999, 7200000, 10799999, 10800000,
                              86399999, 86400000, 172799999, 172800000, 259199999, 259200000,
                              9223372036854775807};
    // The two extreme timestamps meet the extreme clocks, where the plain difference no longer
    // fits 64 bits.
    for (const wchar_t* timestamp : {L"0", L"-60000", L"-9223372036854775808", L"9223372036854775807"}) {
        // Lives through all the clock values, so it can reuse its earlier text, while a new object
        // is computed for each clock as the reference.
        FixedFragmentNotification kept;
        ASSERT_TRUE(deliver(kept, EnvelopeFields{}.withTimestamp(timestamp)));
        for (const int64_t clock : clocks) {
            testing_support::standInPanel().clockMs = clock;
            FixedFragmentNotification fresh;
            ASSERT_TRUE(deliver(fresh, EnvelopeFields{}.withTimestamp(timestamp)));
            ASSERT_TRUE(kept.computeTimeAgoText());
            ASSERT_TRUE(fresh.computeTimeAgoText());
            EXPECT_EQ(kept.getTimeString(), fresh.getTimeString())
                << "timestamp " << testing::PrintToString(std::wstring(timestamp)) << ", clock " << clock;
        }
    }
    // The clock is back at 0 and stays there, so only the new timestamp can change the text: from
    // one minute at -60000 to two hours at -7200000. A text kept by the clock alone would be out
    // of date here.
    testing_support::standInPanel().clockMs = 0;
    FixedFragmentNotification redelivered;
    ASSERT_TRUE(deliver(redelivered, EnvelopeFields{}.withTimestamp(L"-60000")));
    ASSERT_TRUE(redelivered.computeTimeAgoText());
    ASSERT_TRUE(deliver(redelivered, EnvelopeFields{}.withTimestamp(L"-7200000")));
    ASSERT_TRUE(redelivered.computeTimeAgoText());
    EXPECT_EQ(redelivered.getTimeString(), L"2 hrs ago");
}

// The object never received an envelope, so the computation reports false and leaves the time text
// empty.
TEST_F(NotificationBaseTest, AnObjectWithoutTimestampHasNoTimeText) {
    FixedFragmentNotification notification;
    EXPECT_FALSE(notification.computeTimeAgoText());
    EXPECT_EQ(notification.getTimeString(), L"");
}

}  // namespace
