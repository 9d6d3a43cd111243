// The emulator's own parts: scenarios and the transcript.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "emulator/Scenario.h"
#include "emulator/Transcript.h"

namespace {

TEST(ScenarioTest, StepsAndRepliesAreReadInOrder) {
    emulator::Scenario scenario;
    std::string error;
    // The replies go into their own list and are not steps, so the five elements after them make
    // steps 0 to 4. The CDATA section lets the delivery carry a payload that is not well-formed
    // XML.
    ASSERT_TRUE(emulator::parseScenario(R"(<scenario title="t">
        <replies><reply target="K5Container_BL" name="GetUserProfileXml"><profile><id>1</id></profile></reply></replies>
        <initialize><CommandLineArguments><appletID>A</appletID></CommandLineArguments></initialize>
        <deliver name="N" from="S" version="1" missing="payload, name"><payload><![CDATA[<broken]]></payload></deliver>
        <expectReply>InvalidArguments</expectReply>
        <waitFor name="W" timeoutMs="5"/>
        <finalize text="bye"/>
    </scenario>)",
                                        scenario, error))
        << error;
    EXPECT_EQ(scenario.title, L"t");
    // The size checks are ASSERTs because the lines after them index into the vectors.
    ASSERT_EQ(scenario.replies.size(), 1u);
    EXPECT_EQ(scenario.replies[0].reply, L"<profile><id>1</id></profile>");
    ASSERT_EQ(scenario.steps.size(), 5u);
    // The text of an initialize step is the XML inside the element, without the initialize element
    // itself.
    EXPECT_EQ(scenario.steps[0].text, L"<CommandLineArguments><appletID>A</appletID></CommandLineArguments>");
    const emulator::Delivery& delivery = scenario.steps[1].delivery;
    EXPECT_EQ(delivery.name, L"N");
    EXPECT_EQ(delivery.sourceID, L"S");
    EXPECT_EQ(delivery.version, 1u);
    // The payload arrives as the bare characters of the CDATA section, without its wrapper.
    EXPECT_EQ(delivery.payload, L"<broken");
    // The missing list is split at the comma and trimmed of spaces. Naming a field there does not
    // empty it in the delivery: name and payload still hold their values above.
    EXPECT_EQ(delivery.missing, (std::set<std::wstring>{L"payload", L"name"}));
    EXPECT_EQ(scenario.steps[2].text, L"InvalidArguments");
    EXPECT_EQ(scenario.steps[3].timeout, std::chrono::milliseconds(5));
    EXPECT_EQ(scenario.steps[4].text, L"bye");
}

TEST(ScenarioTest, ClockTokensBecomeTheEmulatorsClockMovedBySeconds) {
    const auto nowMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    emulator::Scenario scenario;
    std::string error;
    // The clock is read on both sides of the parse because the tokens are replaced while parsing.
    // The value of the plain token must lie between the two readings.
    const int64_t before = nowMs();
    ASSERT_TRUE(emulator::parseScenario(
        "<scenario><note>{now-3600} {now} {now+60}|{nowhere}|{now-}</note></scenario>", scenario, error))
        << error;
    const int64_t after = nowMs();
    std::vector<std::wstring> parts;
    // Splitting at white space gives three words, because the bars keep the last token and the two
    // look-alikes together.
    std::wistringstream words(scenario.steps.at(0).text);
    for (std::wstring word; words >> word;) parts.push_back(word);
    ASSERT_EQ(parts.size(), 3u);
    const int64_t now = std::stoll(parts[1]);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // The offset is in seconds and the clock in milliseconds, so 3600 becomes 3,600,000. The exact
    // comparison holds only if the tokens of one text share a single clock reading.
    EXPECT_EQ(std::stoll(parts[0]), now - 3600 * 1000);
    // Text that merely resembles a token, such as a longer word or a sign without digits, is left
    // as written.
    EXPECT_EQ(parts[2], std::to_wstring(now + 60 * 1000) + L"|{nowhere}|{now-}");
}

TEST(ScenarioTest, UnknownStepIsRefused) {
    emulator::Scenario scenario;
    std::string error;
    EXPECT_FALSE(emulator::parseScenario("<scenario><explode/></scenario>", scenario, error));
    // The error text must name the refused element, so that the author of a scenario can find it.
    EXPECT_NE(error.find("explode"), std::string::npos);
    // A wrong root element and an unclosed document are refused as well, not read as an empty
    // scenario.
    EXPECT_FALSE(emulator::parseScenario("<notascenario/>", scenario, error));
    EXPECT_FALSE(emulator::parseScenario("<scenario>", scenario, error));
}

TEST(ScenarioTest, FailedExpectationsAreCollectedAndNoted) {
    emulator::Scenario scenario;
    std::string error;
    ASSERT_TRUE(
        emulator::parseScenario("<scenario><expectReply>x</expectReply><waitFor name=\"Never\" "
                                "timeoutMs=\"1\"/><driveClients/></scenario>",
                                scenario, error));
    emulator::ContainerEmulator host;
    const auto failures = emulator::runScenario(scenario, host);
    // Three steps give three failures, so a failed step does not end the run.
    EXPECT_EQ(failures.size(), 3u);
    // The failures are also noted in the host's transcript, so it has to be formatted after the
    // run.
    const std::string transcript = emulator::formatTranscript(L"t", host.transcript(), host.logLines());
    EXPECT_NE(transcript.find("EXPECTATION FAILED: the library sent no \"Never\""), std::string::npos);
}

TEST(TranscriptTest, SentMessageBlockShowsAddressesPayloadAndMaskedReply) {
    emulator::TranscriptEntry entry;
    entry.kind = emulator::TranscriptEntry::Kind::Sent;
    entry.sent.type = L"Applet";
    entry.sent.targetID = L"K5Container_BL";
    entry.sent.targetVersion = L"1.0";
    entry.sent.sourceID = L"LobbyPanel_BL";
    entry.sent.name = L"GetProxyCredentials";
    entry.sent.payload = L"<container/>";
    entry.sent.reply =
        L"<proxy-preferences><proxy-password>hidden-value</proxy-password></proxy-preferences>";
    // The log line passes through the same formatting: its first field, 30, is shown as INFO, and
    // the access token in its text is masked like the password in the reply.
    const std::string text = emulator::formatTranscript(
        L"t", {entry}, {{30, L"LobbyPanelBL", L"", L"token=<accessToken>a</accessToken>"}});
    EXPECT_NE(text.find("library -> host  Applet \"GetProxyCredentials\"  (reply read)"), std::string::npos);
    EXPECT_NE(text.find("to: K5Container_BL 1.0"), std::string::npos);
    EXPECT_NE(text.find("<proxy-password>****</proxy-password>"), std::string::npos);
    // Finding the masked element is not enough; this checks that the password appears nowhere else
    // in the output.
    EXPECT_EQ(text.find("hidden-value"), std::string::npos);
    EXPECT_NE(text.find("[INFO ] LobbyPanelBL: token=<accessToken>****</accessToken>"), std::string::npos);
}

}  // namespace
