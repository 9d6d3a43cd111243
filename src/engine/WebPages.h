#pragma once

// Opening the maker's web pages through the container's single sign-on, the no-network alert, and the probe
// of a web server. They use the context's container client and run on the caller's thread; the jump and the
// probe wait for their answers, so no lock may be held around them.

#include <cstdint>
#include <string>

#include "host/ContainerRecords.h"

// The container's results that mean the page was not opened.
inline constexpr int32_t kJumpNoNetwork = 66;
inline constexpr int32_t kJumpNetworkFailure = 68;
inline constexpr int32_t kJumpProxyAuthenticationRequired = 190;
inline constexpr int32_t kJumpProxyAuthenticationRefused = 191;

// Refuses a target that is not http(s) or not on the allow-list; otherwise asks the container. No network:
// the no-network alert; the proxy wants credentials: the proxy dialog; both false. Any other result: true.
[[nodiscard]] bool openQIDJumpURLAndHandleErrors(const JumpURLRequest& request);

// Shows the container's no-network alert; the answer is not read.
void queueAlert();

// A "GET" to the address's host, port and path, without a body, through the container's proxy
// credentials; the connector's result (0 when the server answered).
[[nodiscard]] int32_t checkServerReachable(const std::wstring& url);
