#pragma once

// Shows and removes tray notifications through the container's tray extension and sends command-center
// messages, stamped with the panel's identity. Every message is a one-way delivery (isAsync 1). Holds no
// lock and is only read after construction, so any thread may send; nothing here logs or retries.

#include <string>

#include "host/AppletAddress.h"
#include "host/CallbackBlock.h"
#include "host/TrayRecords.h"

class TrayClient {
  public:
    // `callbacks` is the processor's block; it must outlive the client.
    TrayClient(const CallbackBlock* callbacks, AppletAddress identity);
    TrayClient(const TrayClient&) = delete;
    TrayClient& operator=(const TrayClient&) = delete;

    // Fills the receiver's empty fields with this client's identity; returns the reply (empty for none).
    std::wstring showTrayNotification(TrayNotificationData& notification);
    std::wstring removeTrayNotification(const std::wstring& payload);
    // False, sending nothing, for an empty name; the reply is dropped.
    bool sendCommandCenterMessage(const std::wstring& name, const std::wstring& payload,
                                  const std::wstring& targetID, const std::wstring& targetVersion,
                                  const std::wstring& targetInstanceID);

  private:
    std::wstring deliver(const wchar_t* type, const AppletAddress& target, const std::wstring& name,
                         const std::wstring& payload);

    // Fixed at construction.
    const CallbackBlock* const callbacks_;
    const AppletAddress identity_;
};
