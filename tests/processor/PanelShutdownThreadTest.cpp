// Stopping the panel through the real exports: "ShuttingDown" and finalize join every thread the load
// started, delete the download folder, and leave nothing running that could still send.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/LoadedPanel.h"
#include "support/ScratchFolder.h"

namespace {

// Linux keeps one directory per live thread under /proc/self/task, so the distance between the
// iterators is the thread count at this moment. A thread that was told to stop but is still
// running counts too.
size_t threadsOfThisProcess() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

// Counts direct entries only, without descending, and throws if the folder does not exist.
size_t entriesIn(const std::filesystem::path& folder) {
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// Runs the panel with TMPDIR pointing at a scratch folder, so that the only entries there are
// those the panel makes. A test reads the thread count before start(), then calls load(), stops
// the panel in one of several ways and expects the first count again.
class PanelShutdownThreadTest : public testing_support::LoadedPanel {
  protected:
    void SetUp() override {
        // Copied into a string, because the pointer from getenv may not survive the setenv below;
        // nullopt records that the variable was not set at all.
        previousTemp = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
        ASSERT_EQ(setenv("TMPDIR", temp.path().c_str(), 1), 0);
        // ThreadSanitizer's runtime starts a thread of its own along with the first one the program makes.
        std::thread([] {}).join();
        // Comes after the change of TMPDIR, so the base set-up already runs with the scratch
        // folder.
        LoadedPanel::SetUp();
    }
    void TearDown() override {
        // The base is torn down first, while TMPDIR still names the scratch folder.
        LoadedPanel::TearDown();
        if (previousTemp)
            (void)setenv("TMPDIR", previousTemp->c_str(), 1);
        else
            (void)unsetenv("TMPDIR");
    }
    // The closeWindow argument makes sign-in load without a document from the UI. A failed ASSERT
    // in here leaves only this helper, not the test that called it.
    void load() {
        ASSERT_EQ(host.deliver(message(L"ProcessCommandLine", L"<args><closeWindow>true</closeWindow></args>")).text,
                  L"Success");
        ASSERT_EQ(host.deliver(message(L"SignInComplete")).text, L"Success");
    }

    testing_support::ScratchFolder temp;
    std::optional<std::string> previousTemp;
};

TEST_F(PanelShutdownThreadTest, ShuttingDownAndFinalizeLeaveTheThreadsOfBeforeAndNoDownloadFolder) {
    const size_t threadsBefore = threadsOfThisProcess();
    start();
    load();
    EXPECT_GT(threadsOfThisProcess(), threadsBefore) << "the load starts the time-string thread and the worker";
    EXPECT_EQ(entriesIn(temp.path()), 1u) << "the load makes its download folder";

    EXPECT_EQ(host.deliver(message(L"ShuttingDown")).text, L"Success");
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    EXPECT_EQ(entriesIn(temp.path()), 0u);

    ASSERT_EQ(host.finalize(L"bye"), 1);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "the second stop finds nothing to stop";
    // Taken after finalize, so the comparison at the end shows that the late data, though answered
    // with Success, made the panel send nothing.
    const size_t sent = host.sentMessages().size();
    EXPECT_EQ(host.deliver(message(L"qslc.lobby.BL.Notifications.Timeline.Data",
                                   L"<notifications><notification/></notifications>"))
                  .text,
              L"Success");
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "data after the stop starts no worker";
    EXPECT_EQ(host.sentMessages().size(), sent);
}

TEST_F(PanelShutdownThreadTest, FinalizeAloneStopsALoadedPanel) {
    const size_t threadsBefore = threadsOfThisProcess();
    start();
    load();
    // No ShuttingDown came before, so finalize has to do the joining and the deleting by itself.
    ASSERT_EQ(host.finalize(L"bye"), 1);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    EXPECT_EQ(entriesIn(temp.path()), 0u);
}

TEST_F(PanelShutdownThreadTest, SignOutStopsTheThreadsAndTheNextSignInStartsThemAgain) {
    const size_t threadsBefore = threadsOfThisProcess();
    start();
    load();
    const size_t loaded = threadsOfThisProcess();
    EXPECT_EQ(host.deliver(message(L"SignedOut")).text, L"Success");
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    ASSERT_EQ(host.deliver(message(L"SignInComplete")).text, L"Success");
    // Equality matters here: a thread left over from the first load would make the count higher
    // than it was then.
    EXPECT_EQ(threadsOfThisProcess(), loaded);
    ASSERT_EQ(host.finalize(L"bye"), 1);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
}

TEST_F(PanelShutdownThreadTest, TheNetworkErrorAlertOffersARetryThatStopsTheThreadsForTheNextLoad) {
    const size_t threadsBefore = threadsOfThisProcess();
    start();
    load();
    EXPECT_EQ(host.deliver(message(L"HEX_NETWORK_ERROR")).text, L"Success");
    // Without this flag the checks in the loop would pass silently if no alert had been sent.
    bool alerted = false;
    for (const emulator::SentMessage& sent : host.sentMessages()) {
        if (sent.name == L"ShowAlert") {
            alerted = true;
            EXPECT_NE(sent.payload.find(L"<onActionMessage>HEX_NETWORK_ERROR_RETRY</onActionMessage>"),
                      std::wstring::npos);
            EXPECT_NE(sent.payload.find(L"<isModal>true</isModal>"), std::wstring::npos);
        }
    }
    EXPECT_TRUE(alerted);
    // Delivers the very message the alert names as its action, as if the user had chosen to retry.
    // It only stops the threads; the load comes with the next document.
    EXPECT_EQ(host.deliver(message(L"HEX_NETWORK_ERROR_RETRY")).text, L"Success");
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    EXPECT_EQ(host.deliver(message(L"onDocumentReady")).text, L"Success");
    EXPECT_GT(threadsOfThisProcess(), threadsBefore) << "the next document loads again";
    ASSERT_EQ(host.finalize(L"bye"), 1);
}

}  // namespace
