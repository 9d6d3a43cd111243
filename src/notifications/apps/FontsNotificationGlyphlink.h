#pragma once

// The font-sync notification ("FONTS_NOTIFICATIONS", "GLYPH_LINK"): one timeline entry and one toast for
// the fonts added, removed or in conflict. Only added fonts are listed in the timeline; a click on the entry
// or the toast shows the Fonts tab.

#include "notifications/apps/FontsNotificationBase.h"

class FontsNotificationGlyphlink : public FontsNotificationBase {
  public:
    FontsNotificationGlyphlink();
    ~FontsNotificationGlyphlink() override;

    // False also when no font was added, removed or in conflict.
    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;
    // Shows the Fonts tab and posts "QSLC_LOBBY_FEED_READ" when fonts were added or in conflict; true.
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message) override;
    // Shows the Fonts tab; true.
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message) override;
    [[nodiscard]] bool generateNotificationXML() override;
    [[nodiscard]] bool generateMessageStrings() override;
    [[nodiscard]] bool isShownInTimeline() const override;
    // New and with a toast to raise.
    [[nodiscard]] bool isNew() const override;

  protected:
    // Fonts added, removed or in conflict; any other delivery is refused.
    [[nodiscard]] bool acceptsFonts(const FontsByStatus& fonts) const override;

  private:
    bool isClickable = false;
    bool showInTimeline = false;
    bool raisesTray = false;
};
