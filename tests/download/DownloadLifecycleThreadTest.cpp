// Lifecycle races of the download engine through its public interface; looped, and run under
// AddressSanitizer and ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "DownloadClient.h"
#include "support/DownloadFaultServer.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

using namespace download_testing;
using std::chrono::milliseconds;
using testing_support::DownloadFaultServer;
using testing_support::FaultKind;
using testing_support::FaultReply;
using testing_support::FaultRequest;
using testing_support::FaultRule;
using testing_support::readFileBytes;
using testing_support::ScratchFolder;

constexpr size_t kMiB = 1048576;
// A stop that is cut short ends well inside this even on a loaded machine under ThreadSanitizer; one that
// waits out a back-off, the file-creation retries (6.5 s) or a worker's join (25 s) does not.
constexpr milliseconds kPromptStop{5000};

// Gives the stop's return code through result, so that a caller can judge duration and outcome
// separately. It uses the steady clock because a change of the system time must not alter the
// measurement.
milliseconds timeStop(FileDownloaderHandle handle, int32_t& result) {
    const auto begin = std::chrono::steady_clock::now();
    result = stopFileDownload(handle);
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - begin);
}

// Closes a handle with no stop before it, so the close itself has to end whatever the start has
// set going. Each round builds library, handle and folder anew, because the race lies in the first
// moments of a handle.
TEST(DownloadLifecycleThreadTest, CloseRightAfterStart) {
    DownloadFaultServer server(randomBytes(4 * kMiB));
    ASSERT_TRUE(server.started());
    for (int round = 0; round < 8; ++round) {
        ScratchFolder target;
        DownloadLibraryRef library = nullptr;
        FileDownloaderHandle handle = nullptr;
        ASSERT_EQ(initFileDownloaderLib(&library), 0);
        ASSERT_EQ(createFileDownloader(&library, &handle), 0);
        ASSERT_EQ(initFileDownloader(handle, inputFor(server.url(), target.path(), L"copy.bin", 4, 65536)), 0);
        ASSERT_EQ(startFileDownload(handle), 0);
        // Even rounds close at once; rounds 1, 3, 5 and 7 wait 5, 15, 25 and 35 ms, which moves
        // the close through the early phases of the download.
        if (round % 2) std::this_thread::sleep_for(milliseconds(round * 5));
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(closeFileDownloader(&handle), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptStop);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(uninitFileDownloaderLib(&library), 0);
    }
}

TEST(DownloadLifecycleThreadTest, ReleaseTheLibraryWhileAnotherHandleDownloads) {
    const std::string content = randomBytes(3 * kMiB);
    DownloadFaultServer server(content);
    ASSERT_TRUE(server.started());
    // Slows the 3 MiB transfer so that it is still under way while the other thread goes through
    // its 20 rounds of about 5 ms each.
    server.setBytesPerSecond(4 * kMiB);
    ScratchFolder target;
    DownloadLibraryRef library = nullptr;
    FileDownloaderHandle handle = nullptr;
    ASSERT_EQ(initFileDownloaderLib(&library), 0);
    ASSERT_EQ(createFileDownloader(&library, &handle), 0);
    ASSERT_EQ(initFileDownloader(handle, inputFor(server.url(), target.path(), L"copy.bin", 3, 262144)), 0);
    ASSERT_EQ(startFileDownload(handle), 0);

    // Another client releases and re-initialises its own reference while the download runs and logs.
    std::thread other([] {
        for (int i = 0; i < 20; ++i) {
            DownloadLibraryRef mine = nullptr;
            EXPECT_EQ(initFileDownloaderLib(&mine), 0);
            std::this_thread::sleep_for(milliseconds(5));
            EXPECT_EQ(uninitFileDownloaderLib(&mine), 0);
        }
    });
    // Gives up the reference the handle was created from. The download has to go on with what the
    // handle itself keeps alive, even while the other thread takes and drops further references.
    EXPECT_EQ(uninitFileDownloaderLib(&library), 0);
    other.join();

    DownloadProgress progress;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls the handle alone, since the library variable has been released. The limit of 30
    // seconds makes a download that lost its engine fail at the state check below.
    while (!isFinalState(progress.state) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(10));
        (void)getFileDownloadProgress(handle, progress);
    }
    EXPECT_EQ(progress.state, stateOf(DownloadState::Completed));
    EXPECT_TRUE(readFileBytes(target.file("copy.bin")) == content);
    EXPECT_EQ(closeFileDownloader(&handle), 0);
}

TEST(DownloadLifecycleThreadTest, FiveHandlesIntoOneFolderAtOnce) {
    std::vector<std::string> contents;
    std::vector<std::unique_ptr<DownloadFaultServer>> servers;
    for (uint32_t i = 0; i < 5; ++i) {
        // Each file has its own length and its own random seed, so bytes that strayed from one
        // handle's download into another's cannot go unnoticed.
        contents.push_back(randomBytes(2 * kMiB + i * 1000, i + 1));
        servers.push_back(std::make_unique<DownloadFaultServer>(contents.back()));
        ASSERT_TRUE(servers.back()->started());
    }
    ScratchFolder target;
    std::vector<std::thread> clients;
    std::atomic<int> completed{0};
    for (uint32_t i = 0; i < 5; ++i) {
        // The index is captured by value because the loop changes it while the threads run. The
        // vectors are captured by reference and stay unchanged until the join.
        clients.emplace_back([&, i] {
            DownloadClient client;
            DownloadProgress progress;
            const std::wstring name = L"file" + std::to_wstring(i) + L".bin";
            if (client.download(inputFor(servers[i]->url(), target.path(), name, 3, 262144), progress) == 0 &&
                progress.state == stateOf(DownloadState::Completed)) {
                // The threads only count their successes. The verdict is given once, after all of
                // them have been joined.
                ++completed;
            }
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(completed, 5);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(readFileBytes(target.file("file" + std::to_string(i) + ".bin")) == contents[i]) << i;
    }
    // Exactly the five targets remain: temporary and resume files must be gone, and no handle may
    // have created a name of its own beside them.
    EXPECT_EQ(folderEntries(target.path()).size(), 5u);
}

// Every segment answer is "not found", and the ETag re-check that follows stalls.
FaultRule fatalThenStalledRecheck(std::shared_ptr<std::atomic<bool>> fatal) {
    // The flag is shared through the pointer, so copies of this rule see the same one. A request
    // numbered above 1 sets it and gets the 404; a HEAD that is not numbered above 1 stalls once
    // the flag is set; anything else gets the default reply.
    return [fatal](const FaultRequest& request) {
        if (request.number > 1) {
            *fatal = true;
            return FaultReply{FaultKind::Status, 404};
        }
        if (request.method == "HEAD" && *fatal) return FaultReply{FaultKind::Stall};
        return FaultReply{};
    };
}

TEST(DownloadLifecycleThreadTest, StopWhileAFatalErrorIsBeingDecided) {
    DownloadFaultServer server(randomBytes(2 * kMiB));
    ASSERT_TRUE(server.started());
    for (int round = 0; round < 6; ++round) {
        // A new flag for each round. A flag still set from the round before would stall the HEAD
        // requests of the new download from its very beginning.
        server.setRule(fatalThenStalledRecheck(std::make_shared<std::atomic<bool>>(false)));
        ScratchFolder target;
        DownloadClient client;
        ASSERT_EQ(client.begin(inputFor(server.url(), target.path(), L"copy.bin", 2, 262144)), 0);
        // The rounds stop after 100, 190, 280, 370, 460 and 550 ms, to hit the moments before,
        // during and after the decision on the error.
        std::this_thread::sleep_for(milliseconds(100 + round * 90));
        int32_t result = 0;
        EXPECT_LT(timeStop(client.handle(), result), kPromptStop);
        // Timing decides which of the two codes comes back, so both count as correct; what is
        // being tested is that the stop returns soon and with nothing else.
        EXPECT_TRUE(result == 0 || result == 10) << result;
    }
}

TEST(DownloadLifecycleThreadTest, StartWhileAFatalErrorIsRecheckedIsRefusedAtOnce) {
    DownloadFaultServer server(randomBytes(2 * kMiB));
    ASSERT_TRUE(server.started());
    server.setRule(fatalThenStalledRecheck(std::make_shared<std::atomic<bool>>(false)));
    ScratchFolder target;
    DownloadClient client;
    ASSERT_EQ(client.begin(inputFor(server.url(), target.path(), L"copy.bin", 2, 262144)), 0);
    // Waiting for the stall itself, and not for a fixed time, guarantees that the re-check is in
    // progress when the start below is made.
    ASSERT_TRUE(server.waitForStall());

    // The monitor waits for the server with the download already stopped; a start must not wait for it.
    auto started = std::async(std::launch::async, [&] { return startFileDownload(client.handle()); });
    const bool answered = started.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    EXPECT_TRUE(answered) << "start waited for the monitor thread";
    std::future<int32_t> unblocked;
    if (!answered) {
        // A stop asked meanwhile makes the monitor give up, so a failing run still ends.
        server.releaseStalls();
        unblocked = std::async(std::launch::async, [&] { return stopFileDownload(client.handle()); });
    }
    // The refusal has its own code, 30, which differs from the 20 that a change of preference gets
    // in the same situation.
    EXPECT_EQ(started.get(), 30);
    if (unblocked.valid()) unblocked.wait();

    int32_t result = 0;
    EXPECT_LT(timeStop(client.handle(), result), kPromptStop);
    // The refused start has left the download as it was, so there is still something to stop and
    // the stop reports plain success.
    EXPECT_EQ(result, 0);
}

TEST(DownloadLifecycleThreadTest, PreferenceWhileAFatalErrorIsRecheckedIsRefusedAsRunning) {
    DownloadFaultServer server(randomBytes(2 * kMiB));
    ASSERT_TRUE(server.started());
    server.setRule(fatalThenStalledRecheck(std::make_shared<std::atomic<bool>>(false)));
    ScratchFolder target;
    DownloadClient client;
    const DownloadInput input = inputFor(server.url(), target.path(), L"copy.bin", 2, 262144);
    ASSERT_EQ(client.begin(input), 0);
    ASSERT_TRUE(server.waitForStall());
    // The re-check reads the preference the workers were started with.
    EXPECT_EQ(setFileDownloaderPreference(client.handle(), input.preference), 20);
    server.releaseStalls();
    // Once released, the re-check finishes and the 404 takes effect. The refused call must not
    // have changed that outcome.
    EXPECT_EQ(client.waitForEnd().state, stateOf(DownloadState::Fatal));
}

TEST(DownloadLifecycleThreadTest, LibraryReleasedWhileAnotherThreadLogs) {
    std::atomic<bool> done{false};
    std::thread logging([&] {
        while (!done) {
            FileDownloaderHandle none = nullptr;
            // Needs neither a handle nor a library reference, so this thread keeps logging while
            // the main thread takes and drops the reference. A logger torn down with the library
            // would be used here after its end.
            EXPECT_EQ(closeFileDownloader(&none), -3);  // logs its warning through the engine's logger
        }
    });
    // Each round goes through first use and last release again, which gives the logging thread 200
    // chances to fall between the two.
    for (int round = 0; round < 200; ++round) {
        DownloadLibraryRef library = nullptr;
        ASSERT_EQ(initFileDownloaderLib(&library), 0);
        EXPECT_EQ(uninitFileDownloaderLib(&library), 0);
    }
    done = true;
    logging.join();
}

TEST(DownloadLifecycleThreadTest, StopCutsTheFileCreationRetriesShort) {
    // The engine's log goes to a folder of this test's own.
    ScratchFolder logs;
    // Points TMPDIR at the test's folder and restores it in the destructor, so an assertion that
    // leaves the test early cannot pass the setting on to later tests. Being declared after logs,
    // it is destroyed first, before that folder goes.
    struct TemporaryFolderSetting {
        explicit TemporaryFolderSetting(const std::filesystem::path& folder) {
            // The value is copied at once because the pointer from getenv may become invalid with
            // the setenv that follows. An empty optional remembers that the variable was not set
            // at all.
            if (const char* saved = std::getenv("TMPDIR")) saved_ = saved;
            setenv("TMPDIR", folder.c_str(), 1);
        }
        ~TemporaryFolderSetting() {
            if (saved_) {
                setenv("TMPDIR", saved_->c_str(), 1);
            } else {
                unsetenv("TMPDIR");
            }
        }
        std::optional<std::string> saved_;
    } temporaryFolder(logs.path());
    const auto logFile = logs.path() / "Skyloft" / "QSL" / "QuillonDownload" / "DLM.log";
    DownloadFaultServer server(randomBytes(kMiB));
    ASSERT_TRUE(server.started());
    ScratchFolder target;
    // A folder where the temporary file belongs: it cannot be sized, and each attempt logs a line.
    std::filesystem::create_directories(target.file("copy.bin.dlrsdownload"));
    // The line includes the full path in this test's own folder, so messages about other files are
    // not counted.
    const std::string attemptLine = "Failed to open the file handle at " + target.file("copy.bin.dlrsdownload").string();
    const auto attempts = [&] {
        // The log is UTF-16; the lines looked for are ASCII.
        std::string log = readFileBytes(logFile);
        // In UTF-16 an ASCII character is its own byte and a zero byte. Dropping the zeros leaves
        // text that a plain byte search can match, whichever byte comes first.
        std::erase(log, '\0');
        size_t count = 0;
        for (size_t at = log.find(attemptLine); at != std::string::npos; at = log.find(attemptLine, at + 1)) ++count;
        return count;
    };
    {
        DownloadClient client;
        ASSERT_EQ(initFileDownloader(client.handle(), inputFor(server.url(), target.path(), L"copy.bin", 2)), 0);
        // The start stays inside its retry loop and does not return until that ends, so the stop
        // has to come from another thread.
        auto started = std::async(std::launch::async, [&] { return startFileDownload(client.handle()); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (attempts() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(5));
        // Exactly one attempt must have been made: with none the stop might come before the
        // retries, and with more the count after the stop would prove nothing.
        ASSERT_EQ(attempts(), 1u);
        const int32_t stopped = stopFileDownload(client.handle());
        // The start that was cut short reports failure with -1, while the stop answers 10 and not
        // 0, as no download had got under way.
        EXPECT_EQ(started.get(), -1);
        EXPECT_EQ(stopped, 10);
        // The next attempt was due half a second after the first; the stop came before it.
        EXPECT_EQ(attempts(), 1u);
    }
}

// A stop that comes as a small download ends, while its workers, serializer and monitor finish and park:
// the handle is left Idle with a complete file or none, and its kept threads carry the next download.
TEST(DownloadLifecycleThreadTest, StopRacingTheEndOfSmallDownloads) {
    const std::string content = randomBytes(96 * 1024);
    DownloadFaultServer server(content);
    ASSERT_TRUE(server.started());
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "single stream" : "segmented");
        ScratchFolder target;
        DownloadClient client;
        // Both passes use the same small content and differ only in this flag, so the segmented
        // and the single-stream ending are each raced against the stop.
        auto input = [&](const std::wstring& name) {
            DownloadInput value = inputFor(server.url(), target.path(), name, 2, 65536);
            value.preference.singleStreamWithoutSizeQuery = single;
            return value;
        };
        for (int round = 0; round < 30; ++round) {
            const std::wstring name = L"copy" + std::to_wstring(round) + L".bin";
            ASSERT_EQ(client.begin(input(name)), 0);
            // Stops spread over the download's life, from its start to after its end.
            std::this_thread::sleep_for(std::chrono::microseconds(round * 150));
            const int32_t stopped = stopFileDownload(client.handle());
            EXPECT_TRUE(stopped == 0 || stopped == 10) << stopped;
            DownloadProgress progress;
            EXPECT_EQ(getFileDownloadProgress(client.handle(), progress), 0);
            EXPECT_EQ(progress.state, stateOf(DownloadState::Idle));
            const std::filesystem::path file = target.path() / name;
            // A stop may win or lose the race, so a missing file is accepted. A file under its
            // final name must be complete, as nothing would tell a client that it is partial.
            if (std::filesystem::exists(file)) EXPECT_TRUE(readFileBytes(file) == content);
            // Drops this round's input so that the next begin can give the same handle a new one.
            EXPECT_EQ(uninitFileDownloader(client.handle()), 0);
        }
        // Nobody stops this one. It can only complete if none of the 30 interrupted rounds left a
        // worker, the serializer or the monitor of this handle stuck.
        ASSERT_EQ(client.begin(input(L"last.bin")), 0);
        EXPECT_EQ(client.waitForEnd().state, stateOf(DownloadState::Completed));
        EXPECT_TRUE(readFileBytes(target.path() / "last.bin") == content);
    }
}

TEST(DownloadLifecycleThreadTest, StopIsPromptInEveryPhase) {
    struct Phase {
        const char* name;
        FaultReply reply;
        bool singleStream;
    };
    const Phase phases[] = {
        {"stalled transfer", FaultReply{FaultKind::Stall}, false},
        {"back-off wait", FaultReply{FaultKind::Status, 503, "5"}, true},
        {"paused after errors", FaultReply{FaultKind::Status, 407}, false},
        {"retrying", FaultReply{FaultKind::ShortBody}, false},
    };
    const std::string content = randomBytes(2 * kMiB);
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        DownloadFaultServer server(content);
        ASSERT_TRUE(server.started());
        // The segmented phases need a good answer to the first request before their workers meet
        // the fault. The single stream sends no size query, so its first request has to fail
        // already. The lambda owns copies of both values, as the rule stays with the server.
        server.setRule([reply = phase.reply, single = phase.singleStream](const FaultRequest& request) {
            if (request.number > 1 || single) return reply;
            return FaultReply{};
        });
        ScratchFolder target;
        DownloadClient client;
        DownloadInput input = inputFor(server.url(), target.path(), L"copy.bin", 4, 262144);
        input.preference.singleStreamWithoutSizeQuery = phase.singleStream;
        ASSERT_EQ(client.begin(input), 0);
        // Gives the engine time to settle in the phase named by the row before it is stopped.
        std::this_thread::sleep_for(milliseconds(1200));
        int32_t result = 0;
        EXPECT_LT(timeStop(client.handle(), result), kPromptStop);
        // None of these downloads can have ended by itself, so unlike in the racing tests only 0
        // is accepted here.
        EXPECT_EQ(result, 0);
        DownloadProgress progress;
        EXPECT_EQ(getFileDownloadProgress(client.handle(), progress), 0);
        // A stop leaves the handle Idle even where errors had paused it or made it retry before.
        EXPECT_EQ(progress.state, stateOf(DownloadState::Idle));
    }
}

}  // namespace
