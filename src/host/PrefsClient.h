#pragma once

// Reads and writes single preferences through the container's preferences extension and loads the
// container's local configuration file (namespaces of settings, host redirections). Holds no lock: requests
// may come from any thread; the two maps are written only by loadLocalConfig, before other threads use the
// client, and read-only afterwards.

#include <map>
#include <memory>
#include <string>

#include "host/CallbackBlock.h"

class XMLParser;

struct PrefsClientRoute {
    std::wstring sourceID;
    std::wstring sourceVersion;
    std::wstring sourceInstanceID;
    std::wstring targetID;
    std::wstring targetVersion;
    std::wstring appID;
    bool encrypted = false;
};

// Notification namespace to the preference key that switches it on or off.
using PreferenceKeyTable = std::map<std::wstring, std::wstring>;

class PrefsClient {
  public:
    using Settings = std::map<std::wstring, std::wstring>;

    // `callbacks` is the processor's block; it must outlive the client.
    PrefsClient(const CallbackBlock* callbacks, PrefsClientRoute route);
    PrefsClient(const PrefsClient&) = delete;
    PrefsClient& operator=(const PrefsClient&) = delete;

    // True when the request could be built; the reply ("Failure" for a failed read) goes into `value`.
    [[nodiscard]] bool getPrefValue(const std::wstring& key, const std::wstring& defaultValue,
                                    std::wstring& value);
    // True only when the reply is exactly "Success".
    bool setPrefValue(const std::wstring& key, const std::wstring& value);
    [[nodiscard]] bool getLocalConfigXmlPath(std::wstring& reply);
    // True when the configuration file was opened; the first value seen for a key or host wins.
    bool loadLocalConfig();
    // The reply replaces `reply`'s content.
    void sendPrefsRequest(const std::wstring& name, const std::wstring& payload, std::wstring& reply);

    // Whether the namespace's notifications are on: its preference read with the default "1" is "1". A
    // namespace missing from the table is off and sends nothing.
    [[nodiscard]] bool isFeatureEnabled(const PreferenceKeyTable& table,
                                        const std::wstring& notificationNamespace);

    [[nodiscard]] const std::map<std::wstring, std::wstring>& hostRedirections() const {
        return hostRedirections_;
    }
    [[nodiscard]] const std::map<std::wstring, Settings>& namespaces() const { return namespaces_; }

  private:
    void loadNamespaces(XMLParser& parser);
    void loadRedirections(XMLParser& parser);

    // Fixed at construction.
    const CallbackBlock* const callbacks_;
    const PrefsClientRoute route_;
    // Written only by loadLocalConfig, before the client is shared.
    std::map<std::wstring, std::wstring> hostRedirections_;
    std::map<std::wstring, Settings> namespaces_;
};

// A notification preference switch: the namespace table and the client that reads it.
struct NotificationPreferenceReader {
    const PreferenceKeyTable* table = nullptr;
    std::unique_ptr<PrefsClient> prefs;

    [[nodiscard]] bool isFeatureEnabled(const std::wstring& notificationNamespace) const {
        return table != nullptr && prefs != nullptr && prefs->isFeatureEnabled(*table, notificationNamespace);
    }
};
