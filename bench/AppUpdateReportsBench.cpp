// Progress reports of the Apps panel to one app update, each through the processor's handler up to its
// "UpdateNotification" leaving for the host, beside a bare pugixml parse of the same report and
// serialisation of the entry's fragment in the same run: the bridge's cost over the XML it must read and
// write.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GlobalContext.h"
#include "notifications/apps/AppsNotificationClasses.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/StringUtils.h"

namespace {

constexpr int kReports = 10000;
constexpr wchar_t kStartupXml[] =
    L"<CommandLineArguments><appletID>LobbyPanel_BL</appletID><appletVersion>1.0</appletVersion>"
    L"<appletInstanceID>bench</appletInstanceID><appletDIR>/opt/lobby</appletDIR><isHighDPI>0</isHighDPI>"
    L"</CommandLineArguments>";

std::atomic<int64_t> updateNotificationsSent{0};

// A host that answers nothing and counts the UpdateNotification messages the library sends.
const wchar_t* countingSend(const RawMessage* message, ReplyReleaseFn* /*releaseSlot*/) {
    if (message->name != nullptr && std::wstring_view(message->name) == L"UpdateNotification")
        ++updateNotificationsSent;
    return nullptr;
}
void silentLog(uint32_t, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
               ...) {}

std::wstring progressReport(int index) {
    return L"<propertyChange><propertyID>productsAppListChanged</"
           L"propertyID><data><productsInfo><actionDetails>"
           L"<UpdateProducts/></actionDetails><objects><object><context>pixa-7.2</context><mode>progress</"
           L"mode>"
           L"<progress>" +
           std::to_wstring(index % 100) +
           L"</progress><isCanceledEnabled>true</isCanceledEnabled></object></objects></productsInfo></data>"
           L"</propertyChange>";
}

const std::vector<std::wstring>& reports() {
    static const std::vector<std::wstring> all = [] {
        std::vector<std::wstring> built;
        for (int index = 0; index < kReports; ++index) built.push_back(progressReport(index));
        return built;
    }();
    return all;
}

// The processor on the counting host, with one update filed.
LobbyAppBLMessageProcessor& panelWithOneUpdate() {
    static HostCallbacks callbacks{nullptr, &countingSend, &silentLog, nullptr, nullptr};
    LobbyAppBLMessageProcessor& panel = LobbyAppBLMessageProcessor::getInstance();
    static const bool ready = [&] {
        registerAppsNotificationClasses();
        (void)panel.initialize(kStartupXml, &callbacks);
        std::wstring envelope =
            L"<notification><notification-id>n-1</notification-id><type>APPS_NOTIFICATIONS</type><sub-type>"
            L"UPDATES_AVAILABLE_NOTIFICATIONS</sub-type><state>NEW</state><timestamp>1767225600000</"
            L"timestamp>"
            L"<payload>&lt;payload&gt;&lt;product&gt;&lt;productName&gt;Pixa&lt;/"
            L"productName&gt;&lt;updateContext&gt;"
            L"pixa-7.2&lt;/updateContext&gt;&lt;updatesInfo&gt;&lt;infoList&gt;&lt;info&gt;Faster "
            L"brushes&lt;/info&gt;"
            L"&lt;/infoList&gt;&lt;/updatesInfo&gt;&lt;/product&gt;&lt;/payload&gt;</payload></notification>";
        return GlobalContext::getInstance().notificationsManager.parseNotification(envelope, 2);
    }();
    (void)ready;
    return panel;
}

void BM_ProgressReportsToOneUpdate(benchmark::State& state) {
    LobbyAppBLMessageProcessor& panel = panelWithOneUpdate();
    const std::vector<std::wstring>& all = reports();
    for (auto _ : state) {
        const int64_t before = updateNotificationsSent.load();
        for (const std::wstring& report : all)
            benchmark::DoNotOptimize(panel.HandleMessagesFromAppsPanel(report));
        if (updateNotificationsSent.load() - before != kReports)
            state.SkipWithError("a report was not rendered");
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_ProgressReportsToOneUpdate)->Unit(benchmark::kMillisecond);

// Where the time goes: the same reports with the UI's side dropped by the processor (as while the UI has
// quit), so only the routing, the entry's report handling and its rendering remain.
void BM_ProgressReportsWithoutTheUISend(benchmark::State& state) {
    LobbyAppBLMessageProcessor& panel = panelWithOneUpdate();
    panel.uiQuit = true;
    for (auto _ : state) {
        for (const std::wstring& report : reports())
            benchmark::DoNotOptimize(panel.HandleMessagesFromAppsPanel(report));
    }
    panel.uiQuit = false;
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_ProgressReportsWithoutTheUISend)->Unit(benchmark::kMillisecond);

// The baseline: each report parsed by pugixml from its UTF-8, and the entry's fragment serialised once.
void BM_BarePugixmlReportParseAndFragmentSerialise(benchmark::State& state) {
    std::wstring fragment;
    {
        NotificationsManager::Access locked = GlobalContext::getInstance().notificationsManager.access();
        panelWithOneUpdate();
        (void)locked.updates().findAppUpdate(L"pixa-7.2")->getNotificationXML(L"", fragment);
    }
    pugi::xml_document rendered;
    const std::string fragmentUtf8 = StringUtils::toUTF8(fragment);
    if (!rendered.load_buffer(fragmentUtf8.data(), fragmentUtf8.size())) state.SkipWithError("no fragment");
    std::vector<std::string> utf8;
    for (const std::wstring& report : reports()) utf8.push_back(StringUtils::toUTF8(report));
    for (auto _ : state) {
        for (const std::string& report : utf8) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_buffer(report.data(), report.size()));
            std::ostringstream out;
            rendered.save(out, "", pugi::format_raw);
            benchmark::DoNotOptimize(out.str());
        }
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_BarePugixmlReportParseAndFragmentSerialise)->Unit(benchmark::kMillisecond);

}  // namespace
