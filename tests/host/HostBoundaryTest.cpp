// The host boundary through the real exports of the built library, with the emulator as the container.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "host/HostBoundary.h"
#include "support/LoadedPanel.h"

namespace {

using testing_support::LoadedPanel;

// Serves as a non-null start value for the release slot, so a test can see that the library has
// cleared it. It is not meant to run.
int32_t neverCalled(const wchar_t*) {
    return 0;
}

class HostBoundaryTest : public LoadedPanel {};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in that base a second time.
class MissingTextTest : public LoadedPanel, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(MissingTextTest, RecordWithMissingTextIsRefused) {
    start();
    emulator::Delivery delivery = message(L"proxyCredentialsUpdated", L"<x/>");
    // One text is left out per run, named by the parameter, while the others stay valid. A refusal
    // can then only come from that one text.
    delivery.missing = {GetParam()};
    const emulator::DeliveryReply reply = host.deliver(delivery);
    EXPECT_EQ(reply.text, L"InvalidArguments");
    // The refusal is a text the library keeps, so the host gets nothing to release.
    EXPECT_FALSE(reply.released);
}

// These nine texts are required. The extendedInfo text is not among them, since a record may leave
// it null.
INSTANTIATE_TEST_SUITE_P(EveryText, MissingTextTest,
                         ::testing::Values(L"type", L"targetID", L"targetVersion", L"targetInstanceID",
                                           L"sourceID", L"sourceVersion", L"sourceInstanceID", L"name",
                                           L"payload"));

TEST_F(HostBoundaryTest, RefusalClearsTheReleaseSlotAndRunsNoHandler) {
    start();
    ReplyReleaseFn slot = &neverCalled;
    EXPECT_STREQ(host.processMessageExport()(nullptr, &slot), L"InvalidArguments");
    EXPECT_EQ(slot, nullptr);

    // Starting the panel writes log lines itself, so the count is taken afterwards and compared
    // with the count after the refusal.
    const size_t logged = host.logLineCount();
    emulator::Delivery delivery = message(L"OnUIQuit");
    delivery.missing = {L"payload"};
    EXPECT_EQ(host.deliver(delivery).text, L"InvalidArguments");
    EXPECT_EQ(host.logLineCount(), logged) << "a refused record is neither handled nor logged";
}

TEST_F(HostBoundaryTest, EmptyPayloadIsDispatched) {
    start();
    // Empty is different from missing: an empty payload reaches the handler, while a null one is
    // refused before it.
    EXPECT_EQ(host.deliver(message(L"proxyCredentialsUpdated", L"")).text, L"Success");
}

TEST_F(HostBoundaryTest, UnknownMessageGetsEmptyReplyWithoutReleaseAndIsLogged) {
    start();
    const emulator::DeliveryReply reply = host.deliver(message(L"NoSuchMessage", L"<x/>"));
    EXPECT_EQ(reply.text, L"");
    // Even without a handler the host receives a pointer to an empty text, so it can read the
    // reply without a null check.
    EXPECT_NE(reply.pointer, nullptr);
    EXPECT_FALSE(reply.released);
    const auto lines = host.logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, 20u);
    EXPECT_EQ(lines.back().module, L"LobbyPanelBL");
    EXPECT_EQ(lines.back().component, L"ProcessMessageManager");
    EXPECT_EQ(lines.back().text, L"WARN: NoSuchMessage message is not defined");
}

TEST_F(HostBoundaryTest, TextReplyIsAHeapCopyThatReleaseReplyFrees) {
    start();
    const emulator::Delivery delivery = message(L"proxyCredentialsUpdated", L"<x/>");
    const RawMessage record = emulator::recordOf(delivery);
    ReplyReleaseFn first = nullptr;
    ReplyReleaseFn second = nullptr;
    // The export is called directly so that both replies are held at once before either is
    // released. Had they shared one buffer, the pointers would be equal.
    const wchar_t* firstReply = host.processMessageExport()(&record, &first);
    const wchar_t* secondReply = host.processMessageExport()(&record, &second);
    EXPECT_STREQ(firstReply, L"Success");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(firstReply, secondReply) << "each reply is a copy of its own";
    // The sanitizer build reports a copy that is not freed, or freed the wrong way.
    EXPECT_EQ(first(firstReply), 1);
    EXPECT_EQ(second(secondReply), 1);
    // Releasing null is accepted and also reports 1.
    EXPECT_EQ(first(nullptr), 1);
}

TEST_F(HostBoundaryTest, LibraryOwnedReplyIsReturnedAsItIs) {
    start();
    const emulator::DeliveryReply first = host.deliver(message(L"OnUIQuit"));
    const emulator::DeliveryReply second = host.deliver(message(L"OnUIQuit"));
    EXPECT_EQ(first.text, L"0");
    EXPECT_FALSE(first.released);
    // Equal pointers from two deliveries show a fixed text of the library in place of a copy per
    // call, which is why no release function came with it.
    EXPECT_EQ(first.pointer, second.pointer);
}

TEST_F(HostBoundaryTest, NullReleaseSlotIsTolerated) {
    start();
    const emulator::Delivery delivery = message(L"proxyCredentialsUpdated");
    const RawMessage record = emulator::recordOf(delivery);
    EXPECT_STREQ(host.processMessageExport()(&record, nullptr), L"Success");
    RawMessage broken = record;
    // With no slot to clear, a refusal must still return its text without writing through the null
    // pointer.
    broken.name = nullptr;
    EXPECT_STREQ(host.processMessageExport()(&broken, nullptr), L"InvalidArguments");
}

TEST_F(HostBoundaryTest, VersionOneRecordIsReadOnlyUpToItsEnd) {
    start();
    // A record of version 1 allocated at its own size: reading extendedInfo or flagD would overflow it,
    // which the sanitizer build reports.
    auto storage = std::make_unique<unsigned char[]>(RAW_MESSAGE_VERSION1_SIZE);
    emulator::Delivery delivery = message(L"OnUIQuit");
    delivery.version = 1;
    RawMessage full = emulator::recordOf(delivery);
    // Only the leading part that version 1 defines is copied, so the allocation ends exactly where
    // such a record ends.
    std::memcpy(storage.get(), &full, RAW_MESSAGE_VERSION1_SIZE);
    ReplyReleaseFn slot = nullptr;
    EXPECT_STREQ(host.processMessageExport()(reinterpret_cast<const RawMessage*>(storage.get()), &slot),
                 L"0");

    // Garbage where a version-2 record has extendedInfo is never followed in a version-1 record.
    full.extendedInfo = reinterpret_cast<const wchar_t*>(uintptr_t{0x10});
    // The version field decides what is read, not the memory behind it. This record has its full
    // size, yet following the pointer value 0x10 would crash.
    EXPECT_STREQ(host.processMessageExport()(&full, &slot), L"0");
}

TEST_F(HostBoundaryTest, InitializeAndFinalizeRefuseNoneArgumentsSilently) {
    // The panel is not started first, so the counts below must still be zero: a refused call
    // neither logs nor sends, even when a usable callback table is passed.
    EXPECT_EQ(host.initializeExport()(nullptr, &host.callbacks()), 0);
    EXPECT_EQ(host.initializeExport()(testing_support::kStartupXml, nullptr), 0);
    EXPECT_EQ(host.finalizeExport()(nullptr), 0);
    EXPECT_EQ(host.logLineCount(), 0u);
    EXPECT_TRUE(host.sentMessages().empty());
}

TEST_F(HostBoundaryTest, InitializeWithoutLogFunctionLogsNothingAtAll) {
    start();
    // Proves that start does log through the function. Otherwise the equal counts at the end would
    // show nothing.
    ASSERT_GT(host.logLineCount(), 0u);
    const size_t logged = host.logLineCount();

    host.callbacks().log = nullptr;
    // A startup text that does not parse still gives 1; the refusal with 0 in the test above is
    // for null arguments.
    ASSERT_EQ(host.initialize(L"<not xml"), 1);
    (void)host.deliver(message(L"NoSuchMessage"));
    (void)host.deliver(message(L"proxyCredentialsUpdated"));
    ASSERT_EQ(host.finalize(L"done"), 1);
    EXPECT_EQ(host.logLineCount(), logged);
}

TEST_F(HostBoundaryTest, RecordsSentByTheLibraryCarryVersionTwoAndTheirFlags) {
    start();
    // Finalizing comes first so that messages sent while shutting down are checked as well.
    ASSERT_EQ(host.finalize(L"done"), 1);
    const auto sent = host.sentMessages();
    // Guards the loop, which would pass without checking anything if the list were empty.
    ASSERT_GE(sent.size(), 2u);
    for (const emulator::SentMessage& message : sent) {
        // The name is narrowed unit by unit, which is enough for the plain ASCII names used here
        // and tells which message failed.
        SCOPED_TRACE(std::string(message.name.begin(), message.name.end()));
        EXPECT_EQ(message.version, 2u);
        EXPECT_EQ(message.flagB, 1);
        EXPECT_EQ(message.flagC, 0);
        EXPECT_EQ(message.flagD, 0);
        EXPECT_EQ(message.sourceID, L"LobbyPanel_BL");
        EXPECT_EQ(message.sourceVersion, L"1.0");
        EXPECT_EQ(message.sourceInstanceID, L"instance-7");
    }
    EXPECT_EQ(host.unreleasedReplies(), 0) << "the library releases every reply of the host";
}

TEST_F(HostBoundaryTest, HostThatAnswersNothingLeavesTheLibraryWorking) {
    // Set before the start, so requests made while starting up get no answer either.
    host.setAnswerNone(true);
    start();
    EXPECT_EQ(host.deliver(message(L"proxyCredentialsUpdated")).text, L"Success");
    EXPECT_EQ(host.finalize(L"done"), 1);
}

TEST_F(HostBoundaryTest, HostWithoutSendFunctionLeavesTheLibraryWorking) {
    // Removed before the start, so the library never has a way to send in this test, and the empty
    // list at the end covers its whole run.
    host.callbacks().send = nullptr;
    start();
    EXPECT_EQ(host.deliver(message(L"OnUIQuit")).text, L"0");
    EXPECT_EQ(host.finalize(L"done"), 1);
    EXPECT_TRUE(host.sentMessages().empty());
}

// Every symbol the library defines in its dynamic table, of any kind.
std::set<std::string> exportedSymbols() {
    std::set<std::string> names;
    const std::string command = std::string("nm -D --defined-only '") + LOBBY_PANEL_LIBRARY_PATH + "'";
    // The deleter closes the pipe on each way out of the function. If it cannot be opened, the set
    // stays empty and the test that compares it fails.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        // A line of nm output holds address, type letter and name, as in 0000000000001139 T
        // initialize. Lines with fewer fields are skipped.
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    return names;
}

TEST(HostExportsTest, LibraryExportsExactlyItsThreeEntryPoints) {
    // The sets must be equal, so an additional exported symbol fails the test just as a missing
    // one does.
    EXPECT_EQ(exportedSymbols(), (std::set<std::string>{"finalize", "initialize", "processMessage"}));
}

}  // namespace
