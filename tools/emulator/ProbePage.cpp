/*
 * Runs a small local HTTP server on its own thread and publishes its address through an
 * environment variable. The function-local static in ensureProbePage starts it on the first call
 * and stops it at normal process exit.
 */
#include "emulator/ProbePage.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace emulator {
namespace {

class ProbePage {
  public:
    ProbePage() {
        // An empty value counts as unset.
        if (const char* configured = std::getenv("LOBBY_REACHABILITY_URL"); configured && *configured) return;
        server_.new_task_queue = [] { return new httplib::ThreadPool(1); };
        server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        const int port = server_.bind_to_any_port("127.0.0.1");
        if (port <= 0) return;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop that comes before the server runs is lost, and the join would then wait for good.
        for (int attempt = 0; attempt < 5000 && !server_.is_running(); ++attempt) {
            // Bounds the wait to 5000 sleeps of at least one millisecond each, about five seconds
            // or somewhat more.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
        // The last argument overwrites an existing value, which is needed because an empty one
        // passes the check above.
        setenv("LOBBY_REACHABILITY_URL", url.c_str(), 1);
    }
    ~ProbePage() {
        server_.stop();
        // When the constructor returned early no thread was started, and joining it would throw.
        if (thread_.joinable()) thread_.join();
    }
    ProbePage(const ProbePage&) = delete;
    ProbePage& operator=(const ProbePage&) = delete;

  private:
    httplib::Server server_;
    std::thread thread_;
};

}  // namespace

void ensureProbePage() {
    static ProbePage page;
}

}  // namespace emulator
