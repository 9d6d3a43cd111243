#pragma once

// The timeline fragment of the app, add-on and font notifications, and the bits of panel markup their
// sentences are made of. The fragment is written as the very text the DOM serialises (the DOM builds it
// only where a value holds a character that only the DOM writes right), so every value in it is escaped
// once, there; a payload value inside the panel markup is escaped once by the markup helpers, which take
// raw text.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/LocalizedStringTable.h"
#include "utils/XMLParser.h"

class NotificationBase;

using FragmentChildren = std::vector<std::pair<const wchar_t*, std::wstring>>;

// The "Notification" document: id, type, subtype, timestamp, state, sourceId, screen "0", the family's
// `iconChildren`, then the texts from generateMessageStrings, msgHTML and timeString, and a "payload"
// element with `payloadChildren` when there are any. False, with "<className> : ... Failed" where the
// time text or the document fails, or when generateMessageStrings refuses.
[[nodiscard]] bool renderTimelineFragment(NotificationBase& notification, const wchar_t* className,
                                          const FragmentChildren& iconChildren,
                                          const FragmentChildren& payloadChildren, std::wstring& fragment);
// The same document built in `parser`, for a family that adds to it before it is serialised: `payload` is
// its "payload" element (none without payload children).
[[nodiscard]] bool buildTimelineFragment(NotificationBase& notification, const wchar_t* className,
                                         const FragmentChildren& iconChildren,
                                         const FragmentChildren& payloadChildren, XMLParser& parser,
                                         XMLElement& payload);

// Raw text made safe inside markup.
[[nodiscard]] std::wstring markupText(const std::wstring& raw);
// `<a id="id">inner</a>`, `<strong>inner</strong>`, `<span class="className">inner</span>`; `inner` is
// markup already.
[[nodiscard]] std::wstring anchorMarkup(std::wstring_view id, std::wstring_view inner);
[[nodiscard]] std::wstring strongMarkup(std::wstring_view inner);
[[nodiscard]] std::wstring spanMarkup(std::wstring_view className, std::wstring_view inner);
// The pieces one after another, in one allocation.
[[nodiscard]] std::wstring joinedText(std::initializer_list<std::wstring_view> pieces);

// The panel's joint between a sentence and its link.
inline constexpr wchar_t kLinkSeparator[] = L"   |   ";

// The localized text with its placeholders filled in one pass, so an argument's own "{1}" stays as written.
[[nodiscard]] std::wstring localizedText(LocalizedStringId text,
                                         std::initializer_list<std::wstring_view> arguments = {});
