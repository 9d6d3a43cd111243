/*
 * Finds what the panel knows of a container tab by comparing its UI id with a constant table.
 */
#include "processor/PanelTabs.h"

namespace {

constexpr PanelTab kPanelTabs[] = {
    {L"LobbyPanel_UI", L"", nullptr, nullptr},
    {L"AppsPanel_UI", L"AppsPanel_BL", L"QSLC_LOBBY_QS_DL_APP", L"QSLC_LOBBY_QS_DL_APP_SKIP"},
    {L"FontsPanel_UI", L"FontsPanel_BL", L"QSLC_LOBBY_QS_ADD_FONT", L"QSLC_LOBBY_QS_ADD_FONT_SKIP"},
    {L"FilesPanel_UI", L"FilesPanel_BL", L"QSLC_LOBBY_QS_ADD_FILE", L"QSLC_LOBBY_QS_ADD_FILE_SKIP"},
    {L"BazaroPanel_UI", nullptr, nullptr, nullptr},
    {L"PixbinPanel_UI", nullptr, nullptr, nullptr},
    {L"PortfolyPanel_UI", L"PortfolyPanel_BL", L"QSLC_LOBBY_QS_LINK_PF", L"QSLC_LOBBY_QS_LINK_PF_SKIP"},
};

}  // namespace

// The match is exact. The pointer leads into static data, so it stays valid while the program runs
// and the caller must not free it.
const PanelTab* panelTabFor(const std::wstring& tabId) {
    for (const PanelTab& tab : kPanelTabs) {
        if (tabId == tab.tabId) return &tab;
    }
    return nullptr;
}
