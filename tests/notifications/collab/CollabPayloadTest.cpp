// The payload walk: scalar texts, exact paths, roots of other types, the nesting bound and the invitation's
// requests.

#include <gtest/gtest.h>

#include <string>

#include "support/CaseLabel.h"
#include "notifications/collab/CollabPayload.h"

namespace {

using Fields = CollabPayloadFields;

// Each row names a dotted path, how its value is read and the member that receives it: a text
// member for a Field, a request member for a Request. The last name has no row here, which
// PathsAreComparedExactly depends on.
constexpr PayloadPath kPaths[] = {
    {".user", PayloadPathKind::Object},
    {".user.firstName", PayloadPathKind::Field, &Fields::notificationUserFirstName},
    {".acceptRequest", PayloadPathKind::Request, nullptr, &Fields::acceptRequest},
};

// Parses and walks in one go. A parse failure is recorded as a failed expectation and the walk
// still runs, so pass payloads that are meant to parse; refusals are tested on parsePayloadJson
// directly.
Fields walked(const std::wstring& payload) {
    Json::Value root;
    EXPECT_TRUE(parsePayloadJson(payload, root)) << payload;
    Fields fields;
    walkPayload(root, kPaths, fields);
    return fields;
}

struct ScalarCase {
    const wchar_t* json;
    const wchar_t* text;
};

// Googletest calls this to print a case, so a failure is labelled by its JSON text.
void PrintTo(const ScalarCase& c, std::ostream* out) {
    printCaseLabel(out, {labelPart(c.json)});
}

class PayloadScalarTest : public ::testing::TestWithParam<ScalarCase> {};

// The JSON goes in as it stands for the value of firstName, so a string case has to carry its own
// quotes.
TEST_P(PayloadScalarTest, AFirstNameOfEachTypeGivesItsText) {
    const Fields fields = walked(std::wstring(LR"({"user":{"firstName":)") + GetParam().json + L"}}");
    EXPECT_EQ(fields.notificationUserFirstName, GetParam().text);
}

// Fractions are rounded to three decimals, so 3.14159 gives 3.142 and 2.5 gives 2.500, while whole
// numbers keep their digits, down to the lowest signed and up to the highest unsigned 64-bit
// value. Null, arrays and objects have no text.
INSTANTIATE_TEST_SUITE_P(
    Scalars, PayloadScalarTest,
    ::testing::Values(ScalarCase{L"42", L"42"}, ScalarCase{L"-7", L"-7"}, ScalarCase{L"3.14159", L"3.142"},
                      ScalarCase{L"2.5", L"2.500"}, ScalarCase{L"1234.5", L"1234.500"},
                      ScalarCase{L"true", L"true"}, ScalarCase{L"false", L"false"}, ScalarCase{L"null", L""},
                      ScalarCase{L"[1,2]", L""}, ScalarCase{L"{\"a\":1}", L""}, ScalarCase{L"\"Ann\"", L"Ann"},
                      ScalarCase{L"\"Zoë 日本\"", L"Zoë 日本"}, ScalarCase{L"4294967296", L"4294967296"},
                      ScalarCase{L"-9223372036854775808", L"-9223372036854775808"},
                      ScalarCase{L"18446744073709551615", L"18446744073709551615"}));

// "User" differs in case at the upper level and "FIRSTNAME" at the lower one, so both levels of a
// path are checked.
TEST(PayloadWalkTest, PathsAreComparedExactly) {
    const Fields fields = walked(LR"({"User":{"firstName":"A"},"user":{"FIRSTNAME":"B","lastName":"C"}})");
    EXPECT_EQ(fields.notificationUserFirstName, L"");
    EXPECT_EQ(fields.notificationUserLastName, L"") << "a path the table does not list is never read";
}

// The array case holds a well-formed user inside, so a walk that entered the array would show up
// as the text A.
TEST(PayloadWalkTest, ARootThatIsNoObjectReadsNothing) {
    for (const wchar_t* payload : {L"[{\"user\":{\"firstName\":\"A\"}}]", L"17", L"\"text\"", L"null"}) {
        const Fields fields = walked(payload);
        EXPECT_EQ(fields.notificationUserFirstName, L"") << payload;
    }
}

TEST(PayloadWalkTest, AnObjectPathHoldingAnotherTypeReadsNothingBelowIt) {
    EXPECT_EQ(walked(LR"({"user":"Ann"})").notificationUserFirstName, L"");
    EXPECT_EQ(walked(LR"({"user":[{"firstName":"Ann"}]})").notificationUserFirstName, L"");
}

TEST(PayloadWalkTest, CommentsAreAllowed) {
    EXPECT_EQ(walked(L"// sent by the service\n{\"user\":{\"firstName\":\"Ann\"}}").notificationUserFirstName,
              L"Ann");
}

TEST(PayloadJsonTest, TextThatIsNoJsonOrNestsTooDeepIsRefused) {
    Json::Value root;
    EXPECT_FALSE(parsePayloadJson(L"{", root));
    EXPECT_FALSE(parsePayloadJson(L"", root));
    // 64 nested arrays are the deepest that parse; one more is refused.
    EXPECT_TRUE(parsePayloadJson(std::wstring(64, L'[') + std::wstring(64, L']'), root));
    EXPECT_FALSE(parsePayloadJson(std::wstring(65, L'[') + std::wstring(65, L']'), root));
    EXPECT_FALSE(parsePayloadJson(std::wstring(100000, L'['), root)) << "a deep payload never exhausts the stack";
}

// The body is kept as indented JSON text with a closing line break, and the numeric header 3
// arrives as text. The member named "other" is ignored.
TEST(PayloadRequestTest, AnAcceptRequestGivesItsFourParts) {
    const Fields fields = walked(
        LR"({"acceptRequest":{"method":"POST","url":"https://team.example/a?x=1","body":{"answer":"yes"},)"
        LR"("headers":{"Authorization":"stored","X-Count":3},"other":"skipped"}})");
    const ActionRequest& request = fields.acceptRequest;
    EXPECT_EQ(request.method, L"POST");
    EXPECT_EQ(request.url, L"https://team.example/a?x=1");
    EXPECT_EQ(request.body, L"{\n   \"answer\" : \"yes\"\n}\n");
    const std::map<std::wstring, std::wstring> headers{{L"Authorization", L"stored"}, {L"X-Count", L"3"}};
    EXPECT_EQ(request.headers, headers);
}

// A null body counts as present and becomes the text null, while a missing one stays empty, so the
// two can be told apart.
TEST(PayloadRequestTest, BodiesKeepTheirJsonTextAndAMissingOneStaysEmpty) {
    EXPECT_EQ(walked(LR"({"acceptRequest":{"body":"x"}})").acceptRequest.body, L"\"x\"\n");
    EXPECT_EQ(walked(LR"({"acceptRequest":{"body":null}})").acceptRequest.body, L"null\n");
    EXPECT_EQ(walked(LR"({"acceptRequest":{"body":{"o":{"k":"v"}}}})").acceptRequest.body,
              L"{\n   \"o\" : {\n      \"k\" : \"v\"\n   }\n}\n");
    EXPECT_EQ(walked(LR"({"acceptRequest":{"url":"u"}})").acceptRequest.body, L"");
}

TEST(PayloadRequestTest, HeadersThatAreNoObjectGiveNoHeaders) {
    for (const wchar_t* headers : {L"null", L"[1]", L"\"h\"", L"5"}) {
        const Fields fields =
            walked(std::wstring(LR"({"acceptRequest":{"url":"u","headers":)") + headers + L"}}");
        EXPECT_TRUE(fields.acceptRequest.headers.empty()) << headers;
        // Unusable headers do not cost the request its address.
        EXPECT_EQ(fields.acceptRequest.url, L"u");
    }
}

TEST(PayloadRequestTest, HeaderValuesOfOtherTypesAreTheirScalarTexts) {
    const Fields fields = walked(
        LR"({"acceptRequest":{"headers":{"a":null,"b":true,"c":2.5,"d":{"x":1},"e":-9223372036854775808}}})");
    // Null and object values keep their header name with an empty text; they are not dropped.
    const std::map<std::wstring, std::wstring> headers{
        {L"a", L""}, {L"b", L"true"}, {L"c", L"2.500"}, {L"d", L""}, {L"e", L"-9223372036854775808"}};
    EXPECT_EQ(fields.acceptRequest.headers, headers);
}

}  // namespace
