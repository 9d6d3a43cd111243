/*
 * Turns one delivery's fonts, grouped by status, into a sentence for the timeline and one for the
 * toast. parseNotification lets the base check and store the fonts, then renders the fragment; the
 * renderer calls back generateMessageStrings before it reads the message text. That callback also
 * sets the three flags that isShownInTimeline, isNew and the click on the entry depend on, so they
 * describe the delivery only once it has been rendered.
 */
#include "notifications/apps/FontsNotificationGlyphlink.h"

#include "notifications/apps/ClickActions.h"
#include "notifications/apps/TimelineFragment.h"
#include "utils/LogSink.h"

namespace {

using Text = LocalizedStringId;

// The sentences of one group of fonts: one font by name, several by count.
struct GroupTexts {
    Text oneInPanel;
    Text oneInTray;
    Text several;  // panel and tray alike
};
constexpr GroupTexts kAdded{Text::FontsAdded, Text::Tray_FontsAdded, Text::MultipleFontsAdded};
constexpr GroupTexts kRemovedAlone{Text::FontsRemoved, Text::Tray_FontsRemoved, Text::MultipleFontsRemoved};
// Differs from kRemovedAlone in the single-font texts, since this sentence becomes the second half
// of a joined one; the count text is the same.
constexpr GroupTexts kRemovedAfterAdded{Text::FontsRemovedSmall, Text::Tray_FontsRemovedSmall,
                                        Text::MultipleFontsRemoved};

// The panel text is markup, with the name escaped and wrapped in a link; the tray text is plain,
// so the name goes in raw.
struct Sentence {
    std::wstring panel;
    std::wstring tray;
};

// The group's sentence; the font's name or the count is the panel's link with that id.
Sentence groupSentence(const std::vector<FontRecord>& fonts, const GroupTexts& texts, const wchar_t* linkId) {
    // Callers pass a non-empty list: an empty one would fall through to the count form and read as
    // zero fonts.
    if (fonts.size() == 1) {
        const std::wstring& name = fonts.front().properties.fullName;
        return {localizedText(texts.oneInPanel, {anchorMarkup(linkId, markupText(name))}),
                localizedText(texts.oneInTray, {name})};
    }
    // The count is worded first and then placed in the sentence: three fonts give "3" to NumFonts,
    // and that result becomes the link inside `several`.
    const std::wstring count = localizedText(Text::NumFonts, {std::to_wstring(fonts.size())});
    return {localizedText(texts.several, {anchorMarkup(linkId, count)}),
            localizedText(texts.several, {count})};
}

void logUnsupported() {
    orra::logPanel(orra::LogLevel::Trace, L"LobbyPanel_BL",
                   L"FontsNotificationGlyphlink : Ignoring Notification as this notification status is not "
                   L"supported");
}

// The result refers into the map or to the shared empty list, so it must not be used after the map
// changes. A missing status reads as no fonts.
const std::vector<FontRecord>& fontsOf(const FontsByStatus& fonts, std::wstring_view status) {
    static const std::vector<FontRecord> kNone;
    const auto found = fonts.find(status);
    return found == fonts.end() ? kNone : found->second;
}

}  // namespace

FontsNotificationGlyphlink::FontsNotificationGlyphlink() = default;
FontsNotificationGlyphlink::~FontsNotificationGlyphlink() = default;

bool FontsNotificationGlyphlink::parseNotification(const NotificationEnvelope& envelope) {
    // The order matters: the rendering reads the fonts and common fields that the base has just
    // stored.
    return FontsNotificationBase::parseNotification(envelope) && generateNotificationXML();
}

bool FontsNotificationGlyphlink::generateNotificationXML() {
    return renderTimelineFragment(*this, L"FontsNotificationGlyphlink", {}, {}, notificationXML);
}

bool FontsNotificationGlyphlink::generateMessageStrings() {
    msgHTML.clear();
    // The object can take several deliveries, so flags left from an earlier one must not leak into
    // a branch below that doesn't set them.
    isClickable = showInTimeline = raisesTray = false;
    const std::vector<FontRecord>& added = fontsOf(fontsByStatus, L"activated");
    const std::vector<FontRecord>& removed = fontsOf(fontsByStatus, L"deactivated");
    const bool conflicts = !fontsOf(fontsByStatus, L"conflict").empty();
    Sentence sentence;
    if (!added.empty()) {
        isClickable = showInTimeline = raisesTray = true;
        sentence = groupSentence(added, kAdded, L"0");
        // With one font added and two removed, the added name is link "0" and the removed count is
        // link "1"; the ids must differ because both links share one message.
        if (!removed.empty()) {
            const Sentence removedPart = groupSentence(removed, kRemovedAfterAdded, L"1");
            sentence = {localizedText(Text::FontsAddedRemoved, {sentence.panel, removedPart.panel}),
                        localizedText(Text::Tray_FontsAddedRemoved, {sentence.tray, removedPart.tray})};
        }
    } else if (!removed.empty()) {
        // A removal alone raises a toast but stays out of the timeline, and a click on its entry
        // does nothing. The panel sentence is still stored in msgHTML.
        raisesTray = true;
        sentence = groupSentence(removed, kRemovedAlone, L"0");
    } else if (conflicts) {
        // Conflicts count only when nothing was added or removed. They have no panel sentence, so
        // msgHTML stays empty.
        isClickable = raisesTray = true;
        sentence.tray = localizedText(Text::Tray_FontsConflict);
    } else {
        // acceptsFonts has already refused such a delivery; this branch covers a rendering asked
        // for while no supported fonts are stored.
        logUnsupported();
        return false;
    }
    msgHTML = sentence.panel;
    trayText = sentence.tray;
    return true;
}

bool FontsNotificationGlyphlink::takeActionOnItem(const std::wstring& /*message*/) {
    return actOnClick([&](ClickActions& actions) {
        if (!isClickable) return true;
        actions.switchTab(kFontsTab);
        actions.postEvent(
            analyticsEvent(L"QSLC_LOBBY_FEED_READ", {{L"QSLC_NotificationType", L"TimeLineEntry"},
                                                     {L"QSLC_newsFeed_type", L"FontGlyphlinkUpdates"}}));
        return true;
    });
}

bool FontsNotificationGlyphlink::takeActionOnOSTrayItem(const std::wstring& /*message*/) {
    // Unlike a click on the entry, this doesn't look at isClickable, so the toast for removed
    // fonts opens the tab too.
    return actOnClick([](ClickActions& actions) {
        actions.switchTab(kFontsTab);
        return true;
    });
}

bool FontsNotificationGlyphlink::acceptsFonts(const FontsByStatus& fonts) const {
    // Judges the argument, because fontsByStatus still holds the earlier delivery here. Keep these
    // statuses in step with generateMessageStrings: one listed only here would replace the stored
    // fonts and then fail to render.
    for (const std::wstring_view status : {L"activated", L"deactivated", L"conflict"}) {
        if (!fontsOf(fonts, status).empty()) return true;
    }
    logUnsupported();
    return false;
}

bool FontsNotificationGlyphlink::isShownInTimeline() const {
    return showInTimeline;
}

bool FontsNotificationGlyphlink::isNew() const {
    return state == NotificationState::New && raisesTray;
}
