// The processor base in process, with the emulator's host functions recording what it sends.

#include "host/ProcessMessageManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "emulator/ContainerEmulator.h"
#include "host/AppletEntryPoints.h"
#include "support/LoadedPanel.h"
#include "support/LogCapture.h"

namespace {

using testing_support::kStartupXml;

// The handlers put the processor's name into their replies, so one text shows both which kind of
// handler ran and on which object.
class TestProcessor : public ProcessMessageManager {
  public:
    HandlerResult byPayload(const std::wstring& payload) {
        return HandlerResult::ofText(name + L" payload " + payload);
    }
    HandlerResult byMessage(const ContainerMessage& message) {
        return HandlerResult::ofText(name + L" message from " + message.sourceID);
    }
    // Ignores its input and the name, so its reply cannot be confused with that of byPayload.
    HandlerResult replacement(const std::wstring&) { return HandlerResult::ofText(L"replacement"); }
    HandlerResult throwing(const std::wstring&) { throw std::runtime_error("broken handler"); }

    std::wstring name = L"processor";
};

// Each test gets a new host and processor. Handlers, however, are registered through static
// functions and not on the processor, so an entry can outlast its test; each test here registers
// message names of its own.
class ProcessMessageManagerTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
    // processor that was not initialized.
    void SetUp() override { ASSERT_EQ(processor.initialize(kStartupXml, &host.callbacks()), 1); }

    // Gives back the reply text and, if asked, whether a handler ran. The flag is needed because a
    // message nobody handles also ends in an empty text.
    std::wstring dispatch(const std::wstring& name, bool* handled = nullptr) {
        ContainerMessage message;
        message.sourceID = L"LobbyPanel_UI";
        message.name = name;
        message.payload = L"<p/>";
        HandlerResult result;
        const bool ran = processor.dispatch(name, message.payload, result, message);
        if (handled)
            *handled = ran;
        return result.text;
    }

    // Declared before the processor and so destroyed after it, which keeps the host's callback
    // table alive as long as the processor.
    emulator::ContainerEmulator host;
    TestProcessor processor;
};

TEST_F(ProcessMessageManagerTest, InitializeReadsTheAppletIdentity) {
    EXPECT_EQ(processor.appletID, L"LobbyPanel_BL");
    EXPECT_EQ(processor.appletVersion, L"1.0");
    EXPECT_EQ(processor.appletInstanceID, L"instance-7");
    EXPECT_EQ(processor.appletDIR, L"/opt/lobby");
    EXPECT_FALSE(processor.isHighDPI);
    // Compares the function pointers inside the tables and not the addresses of the tables, so the
    // check holds whether the processor copies the table or refers to it.
    EXPECT_EQ(processor.callbacks()->send, host.callbacks().send);
    EXPECT_EQ(processor.callbacks()->log, host.callbacks().log);
}

TEST(ProcessMessageManagerStartupTest, HighDpiOnlyForTheExactTextOne) {
    // The text is compared as it stands: read as a number, "01" and " 1" would also be one.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"1", true}, {L"true", false}, {L"01", false}, {L" 1", false}, {L"", false}};
    for (const auto& [text, expected] : cases) {
        ProcessMessageManager processor;
        const std::wstring xml = std::wstring(L"<CommandLineArguments><isHighDPI>") + text +
                                 L"</isHighDPI></CommandLineArguments>";
        ASSERT_EQ(processor.initialize(xml, nullptr), 1);
        EXPECT_EQ(processor.isHighDPI, expected) << "isHighDPI \"" << text << "\"";
    }
}

// Because the answer is 1 here too, the return value does not tell whether the startup text could
// be parsed; only the empty identity shows it.
TEST(ProcessMessageManagerStartupTest, UnparsableStartupLeavesTheIdentityEmptyAndStillAnswersOne) {
    ProcessMessageManager processor;
    EXPECT_EQ(processor.initialize(L"<CommandLineArguments><appletID>x", nullptr), 1);
    EXPECT_TRUE(processor.appletID.empty());
    // callbacks() can be dereferenced even though no table was passed in; it is the send entry
    // that is null.
    EXPECT_EQ(processor.callbacks()->send, nullptr);
}

// "Both.Tables" is in both tables and the payload handler's reply comes back. "Message.Only" shows
// that the message table is still consulted when the payload table has no entry.
TEST_F(ProcessMessageManagerTest, PayloadTableAnswersBeforeTheMessageTable) {
    ProcessMessageManager::registerPayloadHandler<TestProcessor>(L"Both.Tables", &TestProcessor::byPayload);
    ProcessMessageManager::registerMessageHandler<TestProcessor>(L"Both.Tables", &TestProcessor::byMessage);
    ProcessMessageManager::registerMessageHandler<TestProcessor>(L"Message.Only", &TestProcessor::byMessage);
    EXPECT_EQ(dispatch(L"Both.Tables"), L"processor payload <p/>");
    EXPECT_EQ(dispatch(L"Message.Only"), L"processor message from LobbyPanel_UI");
}

TEST_F(ProcessMessageManagerTest, PayloadEntryWithTargetRunsOnTheTarget) {
    TestProcessor target;
    target.name = L"target";
    // The object given at registration takes the place of the dispatching processor, so the reply
    // begins with "target" although the fixture's processor does the dispatching.
    ProcessMessageManager::registerPayloadHandler<TestProcessor>(L"With.Target", &TestProcessor::byPayload,
                                                                 &target);
    EXPECT_EQ(dispatch(L"With.Target"), L"target payload <p/>");
}

// Differs from the payload table: here an entry that has a target is passed over, the dispatch
// reports false, and the message is logged as not defined.
TEST_F(ProcessMessageManagerTest, MessageEntryWithTargetIsSkippedAndTheMissLogged) {
    testing_support::LogCapture log;
    TestProcessor target;
    ProcessMessageManager::registerMessageHandler<TestProcessor>(L"Message.Target", &TestProcessor::byMessage,
                                                                 &target);
    // Starts out true, so the false expected below can only come from the dispatch.
    bool handled = true;
    EXPECT_EQ(dispatch(L"Message.Target", &handled), L"");
    EXPECT_FALSE(handled);
    EXPECT_TRUE(log.contains(L"WARN: Message.Target message is not defined"));
}

// A repeated name is not an error; the later handler replaces the earlier one without notice.
TEST_F(ProcessMessageManagerTest, SecondRegistrationOfANameWins) {
    ProcessMessageManager::registerPayloadHandler<TestProcessor>(L"Twice", &TestProcessor::byPayload);
    ProcessMessageManager::registerPayloadHandler<TestProcessor>(L"Twice", &TestProcessor::replacement);
    EXPECT_EQ(dispatch(L"Twice"), L"replacement");
}

// One row holds a send operation and the address fields its message must show. The member send is
// a plain function pointer, so the lambdas in the table must not capture anything.
struct BuilderCase {
    const char* operation;
    std::wstring (*send)(ProcessMessageManager&);
    const wchar_t* type;
    const wchar_t* targetID;
    uint8_t isAsync;
};

// The rows come in pairs with the same address: the send form expects isAsync 0, the post form 1.
const BuilderCase kBuilders[] = {
    {"sendToCore", [](ProcessMessageManager& p) { return p.sendToCore(L"N", L"<a/>"); }, L"Core", L"", 0},
    {"postToCore", [](ProcessMessageManager& p) { return p.postToCore(L"N", L"<a/>"); }, L"Core", L"", 1},
    {"sendToContainer", [](ProcessMessageManager& p) { return p.sendToContainer(L"N", L"<a/>"); },
     L"Container", L"", 0},
    {"postToContainer", [](ProcessMessageManager& p) { return p.postToContainer(L"N", L"<a/>"); },
     L"Container", L"", 1},
    {"sendToApplet",
     [](ProcessMessageManager& p) { return p.sendToApplet(L"AppsPanel_BL", L"2.0", L"N", L"<a/>"); },
     L"Applet", L"AppsPanel_BL", 0},
    {"postToApplet",
     [](ProcessMessageManager& p) { return p.postToApplet(L"AppsPanel_BL", L"2.0", L"N", L"<a/>"); },
     L"Applet", L"AppsPanel_BL", 1},
};

TEST_F(ProcessMessageManagerTest, BuildersAddressTheirTargetWithThisAppletAsSource) {
    // Both replies answer the name "N" but for different targets, so the text that comes back also
    // shows where the message went. The Core and Container rows share the first one.
    host.setReply(L"", L"N", L"core answer");
    host.setReply(L"AppsPanel_BL", L"N", L"applet answer");
    for (const BuilderCase& builder : kBuilders) {
        SCOPED_TRACE(builder.operation);
        // The host keeps the messages of earlier rows, so each row is checked as one more than
        // before.
        const size_t before = host.sentMessages().size();
        const std::wstring reply = builder.send(processor);
        // Held by value, so the reference taken from back() stays valid until the end of the loop
        // body.
        const auto sent = host.sentMessages();
        ASSERT_EQ(sent.size(), before + 1);
        const emulator::SentMessage& message = sent.back();
        EXPECT_EQ(message.type, builder.type);
        EXPECT_EQ(message.targetID, builder.targetID);
        // Reads the first character of the target ID, which is zero for an empty one. The same
        // test picks the expected reply at the end of the loop.
        EXPECT_EQ(message.targetVersion, *builder.targetID ? L"2.0" : L"");
        EXPECT_EQ(message.isAsync, builder.isAsync);
        EXPECT_EQ(message.flagB, 1);
        EXPECT_EQ(message.sourceID, L"LobbyPanel_BL");
        EXPECT_EQ(message.sourceVersion, L"1.0");
        EXPECT_EQ(message.sourceInstanceID, L"instance-7");
        EXPECT_EQ(message.name, L"N");
        EXPECT_EQ(message.payload, L"<a/>");
        EXPECT_EQ(reply, *builder.targetID ? L"applet answer" : L"core answer");
    }
}

// The version is the one source field left unset, so it alone is taken from the applet's identity;
// the foreign ID and instance ID go out as given.
TEST_F(ProcessMessageManagerTest, SendFillsOnlyTheEmptySourceFields) {
    ContainerMessage message;
    message.type = L"Applet";
    message.sourceID = L"SomeoneElse";
    message.sourceInstanceID = L"theirs";
    (void)processor.send(message);
    const emulator::SentMessage sent = host.sentMessages().back();
    EXPECT_EQ(sent.sourceID, L"SomeoneElse");
    EXPECT_EQ(sent.sourceVersion, L"1.0");
    EXPECT_EQ(sent.sourceInstanceID, L"theirs");
}

// The first call sends a relation request and then the message. The second reuses the name and
// version it learned and sends the message alone, which makes 2 + 1 = 3.
TEST_F(ProcessMessageManagerTest, RelatedAppletIsLearnedOnceFromTheCore) {
    host.setReply(
        L"", L"GetAppletRelation",
        L"<relation><relative_name>Sibling_UI</relative_name><relative_version>3.0</relative_version>"
        L"</relation>");
    host.setReply(L"Sibling_UI", L"Hello", L"hi");
    // The last argument becomes the isAsync field of the message, first 1 and then 0; the relation
    // is needed in both cases.
    EXPECT_EQ(processor.sendToRelatedApplet(L"Hello", L"<h/>", 1), L"hi");
    EXPECT_EQ(processor.sendToRelatedApplet(L"Hello", L"<h/>", 0), L"hi");
    const auto sent = host.sentMessages();
    ASSERT_EQ(sent.size(), 3u) << "one relation request, then two messages";
    EXPECT_EQ(sent[0].name, L"GetAppletRelation");
    EXPECT_EQ(sent[0].type, L"Core");
    EXPECT_EQ(sent[1].targetID, L"Sibling_UI");
    EXPECT_EQ(sent[1].targetVersion, L"3.0");
    EXPECT_EQ(sent[1].isAsync, 1);
    EXPECT_EQ(sent[2].isAsync, 0);
}

// No relation reply is scripted, so nothing is learned. Each call still sends its message, without
// a target, and the next call asks again: 2 * 2 = 4 messages, with the requests at indexes 0 and
// 2.
TEST_F(ProcessMessageManagerTest, RelationWithoutEntriesIsAskedForAgain) {
    (void)processor.sendToRelatedApplet(L"Hello", L"", 1);
    (void)processor.sendToRelatedApplet(L"Hello", L"", 1);
    const auto sent = host.sentMessages();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1].targetID, L"");
    EXPECT_EQ(sent[2].name, L"GetAppletRelation");
}

TEST_F(ProcessMessageManagerTest, SendWithoutSendFunctionGivesAnEmptyReply) {
    ProcessMessageManager silent;
    // The empty braces set the pointers in the table to null, so the processor has a table but no
    // function to send with.
    HostCallbacks table{};
    ASSERT_EQ(silent.initialize(kStartupXml, &table), 1);
    EXPECT_EQ(silent.sendToCore(L"N", L""), L"");
    EXPECT_TRUE(host.sentMessages().empty());
}

TEST_F(ProcessMessageManagerTest, FinalizeEmptiesTheRegistry) {
    // The registry is shared by the processors and owns its entries through unique_ptr. Finalizing
    // one processor therefore also destroys those that others put there.
    ProcessMessageManager::processorRegistry()[L"other"] = std::make_unique<TestProcessor>();
    EXPECT_EQ(processor.finalize(L""), 0);
    EXPECT_TRUE(ProcessMessageManager::processorRegistry().empty());
}

// The export bodies, with a processor of the test's own.
TestProcessor& exportedProcessor() {
    // Created on first use and kept until the program ends, so whatever one entry point test does
    // to it is still there for the next.
    static TestProcessor processor;
    return processor;
}
// The entry points are handed a function that returns the base class. A pointer to
// exportedProcessor has a different function type and would not convert.
ProcessMessageManager& exportedProcessorBase() {
    return exportedProcessor();
}

emulator::Delivery deliveryNamed(const wchar_t* name, const wchar_t* targetInstanceID = L"") {
    emulator::Delivery delivery;
    delivery.targetInstanceID = targetInstanceID;
    delivery.name = name;
    delivery.payload = L"<p/>";
    return delivery;
}

// The exception stops at processAppletMessage: the caller gets the text "Failure", and one log
// line names both the message and the exception's own text.
TEST(AppletEntryPointsTest, HandlerThatThrowsIsLoggedAndAnsweredFailure) {
    testing_support::LogCapture log;
    ProcessMessageManager::registerPayloadHandler<TestProcessor>(L"Throws", &TestProcessor::throwing);
    // Kept in a named variable, so the delivery lives at least as long as the record made from it.
    const emulator::Delivery delivery = deliveryNamed(L"Throws");
    const RawMessage record = emulator::recordOf(delivery);
    ReplyReleaseFn slot = nullptr;
    EXPECT_STREQ(processAppletMessage(&exportedProcessorBase, &record, &slot), L"Failure");
    // No release function is handed out with the failure text, so a caller must check the slot
    // before calling it.
    EXPECT_EQ(slot, nullptr);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 50u);
    EXPECT_NE(lines[0].text.find(L"Throws"), std::wstring::npos);
    EXPECT_NE(lines[0].text.find(L"broken handler"), std::wstring::npos);
}

// The target instance ID of a delivery is looked up in the registry first. "instance-x" is found
// there; "instance-y" is not, so its message goes to the processor that the accessor returns.
TEST(AppletEntryPointsTest, RegisteredInstanceIsDispatchedToItsOwnProcessor) {
    ProcessMessageManager::registerPayloadHandler<TestProcessor>(L"Who", &TestProcessor::byPayload);
    auto registered = std::make_unique<TestProcessor>();
    registered->name = L"registered";
    ProcessMessageManager::processorRegistry()[L"instance-x"] = std::move(registered);

    ReplyReleaseFn slot = nullptr;
    const emulator::Delivery registeredDelivery = deliveryNamed(L"Who", L"instance-x");
    const RawMessage toRegistered = emulator::recordOf(registeredDelivery);
    const wchar_t* reply = processAppletMessage(&exportedProcessorBase, &toRegistered, &slot);
    EXPECT_STREQ(reply, L"registered payload <p/>");
    ASSERT_NE(slot, nullptr);
    // The reply is given back through the function left in the slot, and only after the
    // comparison, since the text must not be read once it is released.
    slot(reply);

    const emulator::Delivery panelDelivery = deliveryNamed(L"Who", L"instance-y");
    const RawMessage toPanel = emulator::recordOf(panelDelivery);
    reply = processAppletMessage(&exportedProcessorBase, &toPanel, &slot);
    EXPECT_STREQ(reply, L"processor payload <p/>");
    slot(reply);
    // The registry outlives the test, so the entry is removed here and not left for later ones.
    ProcessMessageManager::processorRegistry().clear();
}

TEST(AppletEntryPointsTest, InitializeStoresTheHostLogEvenWhenItIsNone) {
    testing_support::LogCapture log;
    HostCallbacks table{};
    EXPECT_EQ(initializeApplet(&exportedProcessorBase, kStartupXml, &table), 1);
    // A null log function from the host is stored like any other and does not leave an earlier one
    // in place.
    EXPECT_EQ(orra::hostLog(), nullptr);
    EXPECT_EQ(orra::utilitySinkFunction(), nullptr);
    EXPECT_EQ(log.count(), 0u);
}

}  // namespace
