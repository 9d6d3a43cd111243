#pragma once

// A collaboration notification class as data: its family's traits and one row per class, saying which
// notifications it serves, which payload paths it reads, how its panel message, tray text and fragment are
// made, what its clicks open, and how its toast behaves. CollabNotification runs every row; a family adds
// rows, and a class whose behaviour no row can say adds the few functions that differ. Rows are constants.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/LocalizedStringTable.h"
#include "notifications/collab/CollabPayload.h"

class CollabNotification;

// What all classes of one family share.
struct CollabFamily {
    std::vector<std::wstring> types;       // the namespaces the family serves
    const wchar_t* payloadParseFailure;    // the ERROR text of a payload that is no JSON, with "%s"
    bool readsCloudId;                     // "/notification/cloud-id" into notificationCloudId
    const wchar_t* feedType;               // the invitations' "QSLC_newsFeed_type"
    const wchar_t* collabType;             // the invitations' "QSLC_CollabType"
    const wchar_t* invitationGroupKey;     // the tray group of the family's invitations
    // The family's feature gate for a namespace; none: always on. A notification of a gated-off namespace
    // is refused.
    bool (*enabled)(const std::wstring& type) = nullptr;
};

// The store whose factory creates the class.
enum class CollabStore { Timeline, UpdatesRequests };

// The texts that fill a template's "{0}", "{1}", ... in order.
enum class MessageArgument {
    PanelUser,    // the escaped full name, as the user's link when a profile address is known
    TrayUser,     // the raw full name
    PanelObject,  // the escaped object name, bold, or as the object's link when its address is known
    RawObject,    // the object name as received
};

struct MessageTemplate {
    std::optional<LocalizedStringId> text = {};  // none: the message stays empty
    std::vector<MessageArgument> arguments = {};
};

// A child of the fragment's "payload" element: a localized text, its "{0}" filled with `argument`.
struct FragmentItem {
    const wchar_t* element;
    LocalizedStringId text;
    const wchar_t* argument = nullptr;
};

// What a click opens.
enum class ClickAction {
    Nothing,         // answers true
    Reject,          // the invitation's reject request
    Accept,          // the invitation's accept request
    OpenProfile,     // the acting user's profile; false when there is none
    OpenObjectPage,  // the object's page through the allow-list; false when there is none
    OpenObjectPageWhenKnown,  // the same, but true when there is none
};

// How the clicked item is read from "//actionMessage/itemIndex".
enum class ClickIndex {
    Text,     // compared exactly with the items; a missing index answers false
    Number,   // a whole decimal number (blanks around it allowed), a missing one taken as `missingIndex`;
              // any other text answers false
    Ignored,  // the message is not read; every click is `items[0]`
};

struct ClickItem {
    const wchar_t* index;
    ClickAction action;
};

struct ClickMap {
    ClickIndex reading = ClickIndex::Text;
    const wchar_t* missingIndex = nullptr;  // for Number
    std::vector<ClickItem> items = {};           // an index not listed does nothing and answers true
};

// What a click on the toast does.
enum class TrayClick { Nothing, OpenUpdatesSection, SwitchToTimeline };

struct CollabClassRow {
    const wchar_t* className = L"";  // starts its log texts
    const CollabFamily* family = nullptr;
    const wchar_t* subType = L"";
    CollabStore store = CollabStore::Timeline;
    std::span<const PayloadPath> paths = {};
    MessageTemplate panelMessage = {};
    MessageTemplate trayText = {};
    std::optional<LocalizedStringId> trayTitle = {};
    const wchar_t* userLink = nullptr;    // the panel link number of the user, when a profile is known
    const wchar_t* objectLink = nullptr;  // the panel link number of the object, when its page is known
    std::vector<FragmentItem> payloadItems = {};  // none: no "payload" element
    ClickMap clicks = {};
    TrayClick trayClick = TrayClick::Nothing;
    bool invitation = false;  // pending while open, grouped in the tray, accepted or rejected via the UI
    bool activitySuffix = false;  // the object's page opens on its activity section
    const wchar_t* feedReadType = nullptr;  // posts the feed-read event with this feed name before a click
    const wchar_t* popupRestriction = L"";  // the toast's context
    bool shownInTimeline = true;
    const wchar_t* clickTrace = nullptr;         // DEBUG line with the click message, before it is read
    const wchar_t* clickParseFailure = nullptr;  // ERROR line when the click message is no XML
    // Makes the class's object; none: a plain CollabNotification. A class with functions of its own derives
    // from CollabNotification and names its maker here.
    std::shared_ptr<CollabNotification> (*create)(const CollabClassRow& row) = nullptr;
};
