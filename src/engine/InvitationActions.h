#pragma once

// Accepting or rejecting an invitation by the HTTP request it carries, in one of two ways: handed to the
// panel's UI applet in a "runHttpUrl" message (the UI makes the call and reports a failure back), or made here
// through the HTTP connector. The user's access token goes into the "Authorization" header (any spelling) only
// for an https address on the allow-list, and is fetched at each call, never kept or logged. Both run on the
// caller's thread and wait on the network, so the caller holds no lock.

#include <cstdint>
#include <list>
#include <string>

#include "engine/ActionRequest.h"

// The secure and the plain form of one public web server's root page, probed before a hand-over to tell
// whether the network is usable. A setting; tests point it at their own server.
struct ReachabilityCheckAddresses {
    std::wstring secure = L"https://www.quillon.com/";
    std::wstring plain = L"http://www.quillon.com/";
};
void setReachabilityCheckAddresses(ReachabilityCheckAddresses addresses);
[[nodiscard]] ReachabilityCheckAddresses reachabilityCheckAddresses();

// Probes the network by the request's scheme (no probe for another scheme), then hands the request to the UI.
// False, sending nothing, when the probe failed (no network: the container's alert; the proxy wants
// credentials: its proxy dialog; otherwise a WARN line), and false when the UI could not take the message
// (it has quit). The caller shows the invitation as open again on false.
[[nodiscard]] bool sendAcceptOrRejectCallToUI(const std::wstring& notificationId, const ActionRequest& request);

// Makes the request here with `body` (the text the UI supplied, not the stored body) and a time-out of 30 s;
// the connector's result: 0 on success, its error code otherwise. The address keeps its scheme, port, path and
// query; an address that is not http or https reaches the connector empty, which refuses it.
// `alsoAllowed`: patterns that count as listed for this call's token beside the allow-list (a private cloud's
// own address). A call under way ends with the connector's cancel result when cancelInvitationCalls runs.
[[nodiscard]] uint32_t sendInvitationActionViaHttp(const ActionRequest& request, const std::wstring& body,
                                                   const std::list<std::wstring>& alsoAllowed = {});
// Cancels the calls of sendInvitationActionViaHttp under way, at shutdown. Any thread.
void cancelInvitationCalls();
