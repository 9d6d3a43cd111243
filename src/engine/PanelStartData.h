#pragma once

// The panel's start data, "InitData": the header and empty-view texts, the quick-start guide with each
// step's status, and whether the user has had notifications. Built on the thread that starts the loading;
// asks the container which panels are hidden (their guide steps show as dismissed).

#include <string>

class GlobalContext;
class PanelServices;

// The "htmlContent" document of "InitData". Reloads the user state first.
[[nodiscard]] std::wstring buildInitData(GlobalContext& context, PanelServices& services);

// Builds the start data and sends it to the panel's UI; true.
bool sendStartGuideContentToUI(GlobalContext& context, PanelServices& services);
