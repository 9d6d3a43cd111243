#pragma once

// Shared libraries and shared folders, on the public cloud and on a private enterprise cloud: what their
// classes add to a collaboration row. Their families are gated by the user's features, show the private
// namespace under the public one, word their messages by the cloud (named from the context's cloud list)
// and the offered role, and answer private-cloud invitations by the library's own HTTPS call. A folder
// click asks the Files panel to open the folder ("openFolderForCloud"). Threads as CollabNotification.

#include <optional>
#include <string>
#include <vector>

#include "engine/GlobalContext.h"
#include "notifications/collab/CollabNotification.h"

// The feature that lets a family's notifications in.
enum class SharedGate {
    SharedLibraries,  // one flag for both namespaces, tested before the envelope is looked at
    FilesPanel,       // the public namespace on the Files-panel flag, the private one on the private-cloud flag
};

struct SharedFamily {
    const CollabFamily* collab;
    SharedGate gate;
    const wchar_t* publicType;
    const wchar_t* privateType;
};

// A panel and tray template for one cloud kind and role; the cloud's name fills the placeholder after the
// row's arguments.
struct SharedWording {
    bool privateCloud;
    const wchar_t* role;  // null: the plain wording, also for a role that has none of its own
    LocalizedStringId panel;
    std::optional<LocalizedStringId> tray = {};
};

struct SharedClassRow {
    CollabClassRow collab;  // the templates there only name the arguments; the texts come from `wordings`
    const SharedFamily* family = nullptr;
    std::vector<SharedWording> wordings = {};
    bool presentsPublicType = true;  // the private namespace is shown under the public one
    bool answersOverHttp = false;    // an invitation: "handleViaAJAX", and the private road of its answer
    bool opensFolder = false;        // the folder click goes to the Files panel
    bool trayOpensObject = false;    // a tray click opens the library page or the folder
    const wchar_t* folderClickTrace = nullptr;  // DEBUG line with the request body, item click
    const wchar_t* folderTrayTrace = nullptr;   // DEBUG line with the request body, tray click
    const wchar_t* folderURLComponent = nullptr;  // logs the folder address read, under this component
};

class SharedCollabNotification : public CollabNotification {
  public:
    explicit SharedCollabNotification(const SharedClassRow& row);

    [[nodiscard]] bool parseNotification(const NotificationEnvelope& envelope) override;
    [[nodiscard]] bool generateNotificationXML() override;
    [[nodiscard]] bool generateMessageStrings() override;
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message) override;
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message) override;
    // The panel UI's "HandleAcceptRejectViaHttp": on the private namespace the call is made here and its
    // result reported ("processSuccessFailureResponseViaHttp"); on the public one nothing happens (false).
    [[nodiscard]] bool takeAcceptRejectActionViaHttp(const std::wstring& message) override;

    [[nodiscard]] const SharedClassRow& sharedRow() const { return shared_; }

  protected:
    [[nodiscard]] bool isAddressAllowed(const std::wstring& url) const override;

  private:
    [[nodiscard]] bool gateAccepts(const NotificationEnvelope& envelope) const;
    [[nodiscard]] const SharedWording* chosenWording() const;
    // Sends "openFolderForCloud" for the folder; false, sending nothing, without an http(s) folder address.
    [[nodiscard]] bool openFolder(const wchar_t* trace) const;

    const SharedClassRow& shared_;
};

// The cloud's record from the context's list (a copy, taken under the list's lock); empty texts for an id the
// list does not hold.
[[nodiscard]] CloudRecord cloudRecordFor(const std::wstring& cloudId);
// Whether `url` lies under one of the cloud's own https addresses, while the list holds the cloud.
[[nodiscard]] bool isCloudOwnAddress(const std::wstring& cloudId, const std::wstring& url);
// The body of "openFolderForCloud": the folder address, and the cloud id when there is one.
[[nodiscard]] std::wstring openFolderRequestBody(const std::wstring& folderURL, const std::wstring& cloudId);
