#pragma once

// Opening a page of the portfolio service through the container's single sign-on, as the portfolio,
// team-project, shared-folder, shared-library and custom notifications do. The caller's thread; it waits for
// the container, so no lock may be held around it.

#include <string>

// Only http and https addresses; an http one, whatever the case of its scheme, goes as https. True when the
// page was opened (the allow-list and the container decide, see openQIDJumpURLAndHandleErrors).
[[nodiscard]] bool launchPortfolyJumpUrl(const std::wstring& url);
