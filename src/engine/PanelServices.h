#pragma once

// What the engine needs of the panel's message processor, which sits above it: the applet's identity and
// the host's callbacks, the sends to applets and to the panel's UI, and the notification service's clock.
// (Analytics, jump URLs and the network probe are the engine's own: AnalyticsEvents.h, WebPages.h.) The processor implements it and hands it to GlobalContext::initialize; tests
// hand a fake. Every operation may be called from any thread once initialize has returned; none is called
// with a lock of the engine held.

#include <cstdint>
#include <string>

#include "host/AppletAddress.h"
#include "host/CallbackBlock.h"

enum class Delivery { Synchronous, OneWay };  // OneWay sets the message's isAsync flag

class PanelServices {
  public:
    virtual ~PanelServices() = default;

    // The applet's own id, version and instance id from the start-up XML.
    [[nodiscard]] virtual AppletAddress identity() const = 0;
    // The applet's install folder from the start-up XML.
    [[nodiscard]] virtual std::wstring appletFolder() const = 0;
    // The host's callbacks; the block lives as long as the process.
    [[nodiscard]] virtual const CallbackBlock* callbacks() const = 0;

    // A message of type "Applet" to another applet or extension; the reply text (empty for none).
    virtual std::wstring sendToApplet(const std::wstring& targetID, const std::wstring& targetVersion,
                                      const std::wstring& name, const std::wstring& payload,
                                      Delivery delivery) = 0;
    // An "htmlContent" document (messageName, htmlData) to the panel's UI; true when it was sent.
    virtual bool sendHTMLContentToUI(const std::wstring& content) = 0;
    // The header bar of the panel's UI: its text and colour kind.
    virtual void sendShowHeaderBarToUI(int32_t headerKind, const std::wstring& headerText) = 0;
    // The notification service's clock in milliseconds since 1970: the last server time plus the local
    // time elapsed since it arrived (the local clock while none has arrived).
    [[nodiscard]] virtual int64_t currentServerTimeMs() const = 0;
    // Whether the panel's badge and the tray icon's badge are shown, as the processor last set them; a
    // stand-in that shows no badges keeps these.
    [[nodiscard]] virtual bool isBadgeShown() const { return false; }
    [[nodiscard]] virtual bool isTrayIconBadged() const { return false; }
};
