#pragma once

// The payload of a collaboration notification: the fields its classes read, and the walk that fills them
// from the JSON along a class's table of known paths. Paths are dotted from the root (".user.firstName"),
// compared exactly; every other member is skipped with everything below it. The walk never fails: a value
// of another type than expected leaves its field empty. Pure functions; any thread.

#include <json/json.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ActionRequest.h"

// Everything the collaboration families read from a payload or an envelope. A class fills the members its
// paths name; the others stay empty. Names shown in the panel are escaped after the walk; the raw copies
// keep them as received, for the tray.
struct CollabPayloadFields {
    std::wstring notificationUserAvatar;     // ".user.avatar"; never escaped
    std::wstring notificationUserFirstName;  // escaped after the walk
    std::wstring notificationUserLastName;   // escaped after the walk
    std::wstring notificationUserURL;        // the acting user's profile page; never escaped
    std::wstring notificationFolderName;     // the project's, folder's or library's name; escaped
    std::wstring notificationTargetURL;      // the object's page; never escaped
    std::wstring notificationFolderNameRaw;
    std::wstring notificationUserFirstNameRaw;
    std::wstring notificationUserLastNameRaw;
    std::wstring notificationCloudId;  // the envelope's cloud id; empty for the public cloud
    std::wstring recipientRole;        // the role an invitation offers the user; empty when none is given
    ActionRequest acceptRequest;
    ActionRequest rejectRequest;
    // The portfolio's project (or work in progress) and collection, a comment and a social network.
    std::wstring notificationProjectName;  // escaped
    std::wstring notificationProjectURL;
    std::wstring notificationProjectIcon;
    std::wstring notificationCollectionName;  // escaped
    std::wstring notificationCollectionURL;
    std::wstring notificationCollectionIcon;
    std::vector<std::wstring> notificationCollectionIcons;
    std::wstring notificationComment;  // escaped
    std::wstring notificationNetwork;  // escaped
    std::wstring notificationProjectNameRaw;
    std::wstring notificationCollectionNameRaw;
    std::wstring notificationCommentRaw;
    std::wstring notificationNetworkRaw;
};

// Keeps the raw copy of every name shown in the panel, then escapes the shown one.
void keepRawNamesAndEscape(CollabPayloadFields& fields);

// What a known path holds: an object to walk into, a text field, an invitation's request (its "url",
// "method", "body" and "headers"), or a list of texts (an array's elements; an element that is itself an
// array gives its own elements, then an empty entry).
enum class PayloadPathKind { Object, Field, Request, List };

struct PayloadPath {
    std::string_view path;
    PayloadPathKind kind;
    std::wstring CollabPayloadFields::*field = nullptr;     // for Field
    ActionRequest CollabPayloadFields::*request = nullptr;  // for Request
    std::vector<std::wstring> CollabPayloadFields::*list = nullptr;  // for List
};

// Path tables put together at compile time from pieces several families share.
template <size_t... Sizes>
constexpr auto joinedPaths(const std::array<PayloadPath, Sizes>&... parts) {
    std::array<PayloadPath, (Sizes + ...)> all{};
    size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + at), at += parts.size()), ...);
    return all;
}

// The user who acted, as every collaboration payload names them.
inline constexpr std::array<PayloadPath, 5> kActingUserPaths{{
    {".user", PayloadPathKind::Object},
    {".user.avatar", PayloadPathKind::Field, &CollabPayloadFields::notificationUserAvatar},
    {".user.firstName", PayloadPathKind::Field, &CollabPayloadFields::notificationUserFirstName},
    {".user.lastName", PayloadPathKind::Field, &CollabPayloadFields::notificationUserLastName},
    {".user.url", PayloadPathKind::Field, &CollabPayloadFields::notificationUserURL},
}};
// An invitation's two requests.
inline constexpr std::array<PayloadPath, 2> kInvitationRequestPaths{{
    {".acceptRequest", PayloadPathKind::Request, nullptr, &CollabPayloadFields::acceptRequest},
    {".rejectRequest", PayloadPathKind::Request, nullptr, &CollabPayloadFields::rejectRequest},
}};

// Fills `fields` from `root` along `paths`. A root that is no object reads nothing.
void walkPayload(const Json::Value& root, std::span<const PayloadPath> paths, CollabPayloadFields& fields);

// A scalar's text: null empty, integers (any 64-bit) their digits, reals fixed with three decimals, strings
// as wide text, booleans "true" or "false"; arrays and objects empty.
[[nodiscard]] std::wstring payloadScalarText(const Json::Value& value);

// The value as JSON text the way a request body is stored: three blanks per level, ending in a line break.
[[nodiscard]] std::wstring styledJsonText(const Json::Value& value);

// Parses a payload text with JsonCpp's defaults (comments allowed, any value as root), nesting bounded at
// 64 levels; false for text that is no JSON or nests deeper.
[[nodiscard]] bool parsePayloadJson(const std::wstring& payload, Json::Value& root);
