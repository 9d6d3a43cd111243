// The panel processor through the real exports of the built library, with the emulator as the container.

#include <gtest/gtest.h>

#include "support/LoadedPanel.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"

namespace {

using testing_support::parseRoot;
using testing_support::routeOf;
using testing_support::XmlPairs;

// Every test here calls start() first, then acts on the emulator host and reads back what the host
// recorded: sent messages, log lines or the reply to a delivery. Sent messages are looked up by
// name, so the tests don't depend on how many others start() causes.
class LobbyAppBLMessageProcessorTest : public testing_support::LoadedPanel {
  protected:
    // Returns a copy of the first message with that name. ADD_FAILURE is used because the fatal
    // ASSERT macros need a void function; the test therefore runs on with an empty message, and
    // the later expectations fail on its empty fields as well.
    [[nodiscard]] emulator::SentMessage sentNamed(const std::wstring& name) const {
        for (const emulator::SentMessage& sent : host.sentMessages()) {
            if (sent.name == name)
                return sent;
        }
        ADD_FAILURE() << "nothing sent with that name";
        return {};
    }
};

TEST_F(LobbyAppBLMessageProcessorTest, InitializeBindsTheAppsPanelsProperties) {
    start();
    const emulator::SentMessage bind = sentNamed(L"RegisterProperties");
    // The target ID and version stand between "to" and "from". A message to the Core leaves both
    // empty, which is why three spaces follow each other.
    EXPECT_EQ(routeOf(bind),
              L"Core to   from LobbyPanel_BL 1.0 instance-7: RegisterProperties, isAsync 1, flagC 0");
    const auto payload = parseRoot(bind.payload);
    EXPECT_EQ(payload.name, "propertyBindings");
    EXPECT_EQ(payload.attributes, (XmlPairs{{"targetID", "LobbyPanel_BL"},
                                            {"targetVersion", "1.0"},
                                            {"targetInstanceID", "instance-7"},
                                            {"targetMessage", "HandleMessagesFromAppsPanel"}}));
    EXPECT_EQ(payload.children, (XmlPairs{{"propertyID", "productsAppListChanged"},
                                          {"propertyID", "UpdatesRequestDone"},
                                          {"propertyID", "NewAppsRequestDone"}}));
}

TEST_F(LobbyAppBLMessageProcessorTest, StartAndStopAreLoggedWithTheirTexts) {
    start();
    ASSERT_EQ(host.finalize(L"bye"), 1);
    const auto lines = host.logLines();
    // With fewer than two lines, front() and back() would be the same line, or undefined on an
    // empty list.
    ASSERT_GE(lines.size(), 2u);
    for (const emulator::LogLine& line : {lines.front(), lines.back()}) {
        EXPECT_EQ(line.level, 30u);
        EXPECT_EQ(line.module, L"LobbyPanelBL");
        EXPECT_EQ(line.component, L"") << "the start and stop lines name no component";
    }
    EXPECT_EQ(lines.front().text, std::wstring(L"Initialize called: ") + testing_support::kStartupXml);
    EXPECT_EQ(lines.back().text, L"Finalize called: bye");
}

TEST_F(LobbyAppBLMessageProcessorTest, FinalizeAsksTheCoreToUnloadTheUIApplet) {
    start();
    ASSERT_EQ(host.finalize(L"ignored"), 1);
    const emulator::SentMessage unload = sentNamed(L"UnloadApplet");
    EXPECT_EQ(routeOf(unload),
              L"Core to   from LobbyPanel_BL 1.0 instance-7: UnloadApplet, isAsync 0, flagC 0");
    const auto payload = parseRoot(unload.payload);
    EXPECT_EQ(payload.name, "applet");
    EXPECT_EQ(payload.attributes, (XmlPairs{{"appletID", "LobbyPanel_UI"}, {"appletVersion", "1.0"}}));
}

TEST_F(LobbyAppBLMessageProcessorTest, FinalizeBeforeAnyLoadStillUnloadsAndAnswersOne) {
    start();
    // Set after start(), so that the startup still gets its answers. From here the host answers
    // nothing, and finalize must return 1 all the same.
    host.setAnswerNone(true);
    EXPECT_EQ(host.finalize(L""), 1);
    // nullopt means that no answer came, which is different from an empty answer.
    EXPECT_EQ(sentNamed(L"UnloadApplet").reply, std::nullopt);
}

TEST_F(LobbyAppBLMessageProcessorTest, UIQuitAnswersZeroAndLogsItsPayload) {
    start();
    // This handler answers "0", not the "Success" that many of the others give.
    EXPECT_EQ(host.deliver(message(L"OnUIQuit", L"<quit/>")).text, L"0");
    EXPECT_EQ(host.logLines().back().text, L"LobbyAppBLMessageProcessor::OnUIQuit : <quit/>");
    EXPECT_EQ(host.logLines().back().level, 20u);
}

TEST_F(LobbyAppBLMessageProcessorTest, ProxyCredentialsUpdateAnswersSuccessAndLogsNoCredential) {
    start();
    // Counted after start(), so the startup's own lines don't matter to the comparison below.
    const size_t logged = host.logLineCount();
    const emulator::DeliveryReply reply = host.deliver(
        message(L"proxyCredentialsUpdated",
                L"<proxy-preferences><proxy-user>alice</proxy-user><proxy-password>pw-1234</proxy-password>"
                L"</proxy-preferences>"));
    EXPECT_EQ(reply.text, L"Success");
    EXPECT_EQ(host.logLineCount(), logged) << "the handler does nothing, and logs nothing";
    // The count check above isn't fatal, so this scan runs even when it fails, and it covers the
    // startup lines too.
    for (const emulator::LogLine& line : host.logLines()) {
        EXPECT_EQ(line.text.find(L"pw-1234"), std::wstring::npos) << "a proxy password reached the log";
    }
}

TEST_F(LobbyAppBLMessageProcessorTest, HandlerNamesAreCaseSensitive) {
    start();
    // Only the case differs from OnUIQuit. An unknown name gets an empty reply and leaves a
    // warning as the last log line.
    EXPECT_EQ(host.deliver(message(L"onuiquit")).text, L"");
    EXPECT_EQ(host.logLines().back().text, L"WARN: onuiquit message is not defined");
}

}  // namespace
