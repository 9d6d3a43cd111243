// Asset thumbnails of a timeline page: 50 comments on 50 distinct assets delivered to the built library
// in the emulator, until the 50th "UpdateAssetThumbnail" (each asset resolved with a HEAD and its rendition
// fetched with a GET through the download engine), against curl making the same 50 HEADs, then the same 50
// GETs, five at a time, with the same headers. Both talk to one local HTTPS server that closes every
// connection after its answer, so every request of both sides opens a fresh one.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "support/ScratchFolder.h"
#include "support/TestCertificates.h"
#include "support/TestHttpServer.h"
#include "utils/StringUtils.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::TestCertificates;
using testing_support::TestHttpServer;

// Times a page of comment notifications from delivery until its thumbnails have been announced,
// and the same number of HEAD and GET requests made by curl. Both benchmarks begin with service(),
// which starts the shared local server once and exports its root certificate before the library is
// loaded or a curl configuration is written. The panel side loads and unloads the library with the
// clock paused in every iteration. Both sides are measured in wall-clock time over ten iterations,
// since much of the work runs outside the calling thread.
constexpr int kComments = 50;
constexpr char kToken[] = "bench-token";
constexpr char kClientId[] = "bench-client";
constexpr char kAccept[] = "image/png, image/jpeg, image/jpg, application/pdf, text/html, text/plain, */*;q=0.1";
constexpr wchar_t kStartupXml[] =
    L"<CommandLineArguments><appletID>LobbyPanel_BL</appletID><appletVersion>1.0</appletVersion>"
    L"<appletInstanceID>bench</appletInstanceID><appletDIR>/opt/lobby</appletDIR><isHighDPI>0</isHighDPI>"
    L"</CommandLineArguments>";

// The asset service: "/resolve?id=US/A<n>" maps to "/store/a<n>", whose rendition is a 6 KiB file.
struct AssetService {
    AssetService() : server(certificates) {
        server.routes().set_keep_alive_max_count(1);
        // httplib passes HEAD requests to its Get handlers, so this one route answers both the
        // resolving HEAD and the rendition GET.
        server.routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            constexpr std::string_view kResolve = "/resolve?id=US/A";
            if (request.target.starts_with(kResolve)) {
                // What follows the prefix is the asset number: "/resolve?id=US/A7" is answered
                // with "/store/a7". The test looks at the raw target because it still holds the
                // query. Every other target falls through to the rendition.
                response.set_header("Content-Location", "/store/a" + request.target.substr(kResolve.size()));
                return;
            }
            response.set_content(rendition, "image/png");
        });
        if (!server.start()) std::abort();
    }
    [[nodiscard]] std::string origin() const { return "https://127.0.0.1:" + std::to_string(server.port()); }

    // Declared ahead of the server because members are built in this order and the server's
    // constructor takes the certificates. They are also destroyed after it.
    TestCertificates certificates;
    TestHttpServer server;
    std::string rendition = std::string(6144, 'p');
};

AssetService& service() {
    // Allocated once and never deleted, so the server keeps running for every benchmark until the
    // process ends. The variable is set before the reference is handed out, and the final 1
    // replaces a value inherited from the environment.
    static AssetService* const instance = [] {
        testing_support::clearProxyEnvironment();
        auto* made = new AssetService;
        setenv("LOBBY_CA_BUNDLE", made->certificates.rootPath().c_str(), 1);
        return made;
    }();
    return *instance;
}

emulator::Delivery message(const std::wstring& name, const std::wstring& payload, const wchar_t* from) {
    emulator::Delivery delivery;
    delivery.name = name;
    delivery.payload = payload;
    delivery.sourceID = from;
    return delivery;
}

std::wstring commentPage(int run) {
    const long long now = static_cast<long long>(std::time(nullptr)) * 1000;
    std::wstring page = L"<notifications>";
    for (int index = 0; index < kComments; ++index) {
        // Ids continue from run to run: run 2 starts at 100, so its index 3 becomes comment
        // "c-103" on asset A103. No asset from an earlier iteration comes back, so an answer kept
        // from then cannot shorten a later one.
        const std::wstring id = std::to_wstring(run * kComments + index);
        page += L"<notification><notification-id>c-" + id +
                L"</notification-id><type>com.quillon.yonder.production.v1</type><sub-type>notification.asset."
                L"comment</sub-type><state>NEW</state><timestamp>" +
                std::to_wstring(now - 60000 - index) +
                L"</timestamp><payload>{\"asset\":{\"name\":\"Asset\",\"url\":\"https://team.example/a?location=/us1/A" +
                id + L"\"},\"user\":{\"firstName\":\"Ann\",\"lastName\":\"Lee\"},\"comment\":\"Nice\"}</payload>"
                     L"</notification>";
    }
    return page + L"</notifications>";
}

size_t thumbnailUpdates(const emulator::ContainerEmulator& host, size_t from) {
    size_t count = 0;
    // A local snapshot, so messages sent by other threads during the count do not disturb the
    // loop. Each match adds 1.
    const std::vector<emulator::SentMessage> sent = host.sentMessages();
    for (size_t index = from; index < sent.size(); ++index) count += sent[index].name == L"UpdateAssetThumbnail";
    return count;
}

void BM_PanelFiftyThumbnails(benchmark::State& state) {
    AssetService& assets = service();
    int run = 0;
    for (auto _ : state) {
        // Loading the library, sign-in and building the page stay off the clock, which starts
        // again just before the page is delivered.
        state.PauseTiming();
        emulator::ContainerEmulator host;
        std::string error;
        if (!host.load(LOBBY_PANEL_LIBRARY_PATH, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        host.setKeepLogLines(false);
        (void)host.initialize(kStartupXml);
        // Replies are registered before the first delivery, so they are in place for questions the
        // library asks while handling the messages below.
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      L"<profileData><AccessToken>" + StringUtils::fromUTF8(kToken) + L"</AccessToken></profileData>");
        host.setReply(L"K5Container_BL", L"getQIDClientID", StringUtils::fromUTF8(kClientId));
        (void)host.deliver(message(L"onDocumentReady", L"ready", L"LobbyPanel_UI"));
        (void)host.deliver(message(L"SignInComplete", L"<noxml/>", L"K5Container_BL"));
        (void)host.deliver(message(L"UserContextData",
                                   L"<feature-response><feature-entry id=\"com.quillon.orra.qsl.v1.r7k.assets.server\" "
                                   L"state=\"ENABLED\"><data>" +
                                       StringUtils::fromUTF8(assets.origin()) + L"</data></feature-entry></feature-response>",
                                   L"K5Container_BL"));
        const std::wstring page = commentPage(run++);
        // Taken after the setup messages, so the counts below cover just what is sent from the
        // page's delivery on.
        const size_t mark = host.sentCount();
        state.ResumeTiming();

        (void)host.deliver(message(L"qslc.lobby.BL.Notifications.Timeline.Data", page, L"QNSClient_CoreExt"));
        // The 60-second limit turns a missing thumbnail into a reported error where the loop would
        // otherwise wait for ever. Polling every 500 microseconds can add about one such pause to
        // the measured time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (thumbnailUpdates(host, mark) < kComments && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(500));

        state.PauseTiming();
        if (thumbnailUpdates(host, mark) < kComments) state.SkipWithError("not every thumbnail arrived");
        (void)host.finalize(L"");
        host.unload();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelFiftyThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One curl run over a config of 50 transfers, five at a time.
bool runCurl(const std::string& configPath) {
    const pid_t child = fork();
    if (child == 0) {
        execlp("curl", "curl", "--silent", "--show-error", "--no-progress-meter", "--parallel", "--parallel-max", "5", "--config", configPath.c_str(),
               static_cast<char*>(nullptr));
        // Reached only if curl could not be started. _exit ends the child without running the exit
        // handlers or flushing the buffers it inherited from the benchmark process.
        _exit(127);
    }
    int status = 0;
    // True needs a successful fork, a normal exit and status 0. A failed fork gives a negative id
    // and stops the test before waitpid is tried.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CurlFiftyHeadsThenGets(benchmark::State& state) {
    AssetService& assets = service();
    ScratchFolder folder;
    const std::string headers = std::string("header = \"x-api-key: ") + kClientId + "\"\nheader = \"Authorization: Bearer " +
                                kToken + "\"\ncacert = \"" + assets.certificates.rootPath() + "\"\n";
    const std::string heads = folder.file("heads.conf").string();
    const std::string gets = folder.file("gets.conf").string();
    {
        // The streams live in their own block, so both files are flushed and closed before curl
        // reads them.
        std::ofstream headConfig(heads);
        std::ofstream getConfig(gets);
        for (int index = 0; index < kComments; ++index) {
            // "next" starts a new transfer with its options reset, which is why the headers and
            // certificate are repeated for every URL. The first transfer needs no separator.
            const char* next = index == 0 ? "" : "next\n";
            headConfig << next << "url = \"" << assets.origin() << "/resolve?id=US/A" << index << "\"\nhead\n" << headers
                       << "output = \"/dev/null\"\n";
            // The store path is written directly, since the server's mapping from number to path
            // is fixed. Adding 10 keeps the request id's last part at twelve digits: indexes 0 to
            // 49 give endings 10 to 59.
            getConfig << next << "url = \"" << assets.origin() << "/store/a" << index << "/:rendition;size=104\"\n" << headers
                      << "header = \"X-Request-Id: {00000000-0000-0000-0000-0000000000" << (10 + index)
                      << "}\"\nheader = \"Accept: " << kAccept << "\"\noutput = \"" << folder.file("f").string() << index
                      << "\"\n";
        }
    }
    for (auto _ : state) {
        // runCurl waits for its child, so all HEADs end before the first GET starts. The start-up
        // of two curl processes is part of the time.
        if (!runCurl(heads) || !runCurl(gets)) state.SkipWithError("curl failed");
    }
}
BENCHMARK(BM_CurlFiftyHeadsThenGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
