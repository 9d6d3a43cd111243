#pragma once

// The container's panel tabs that a switch or the quick-start guide may name, with what the panel knows of
// each: the business applet whose quick-start step it marks and the guide's event codes. Constant data.

#include <string>

struct PanelTab {
    const wchar_t* tabId;
    const wchar_t* appletId;        // nullptr: no quick-start step to mark ("" for the panel's own tab)
    const wchar_t* quickStartCode;  // nullptr: the switch posts no event
    const wchar_t* skipCode;        // nullptr: the tab has no guide step to skip
};

// The row of a UI tab id; nullptr for an id outside the table.
[[nodiscard]] const PanelTab* panelTabFor(const std::wstring& tabId);
