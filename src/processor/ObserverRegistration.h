#pragma once

// What the panel registers at sign-in: the property-change messages it takes from the command center, and
// the notification kinds it observes at the notification-service client, grouped by the namespace on which
// their changes arrive. Stateless; the texts are built with the DOM.

#include <string>
#include <vector>

// The "msgTypes" document of "QSLC.CmdCntr.registerMsg".
[[nodiscard]] std::wstring commandCenterMessageTypes();

// The two "RegisterObservers" requests, timeline observers first.
[[nodiscard]] std::vector<std::wstring> observerRegistrations();
