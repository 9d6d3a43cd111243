// The processor's outward services, on the processor of the test program itself, whose host is the
// emulator: the UI messages, the header bar, the locale query and the server clock.

#include <gtest/gtest.h>

#include "emulator/ContainerEmulator.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"

namespace {

using testing_support::parseRoot;
using testing_support::routeOf;
using testing_support::XmlPairs;

// Calls the processor's sending and query methods directly and reads the result from the emulator,
// which is new for each test while the processor is shared. Everything sent up to the end of SetUp
// is left out, so a test can expect an exact number of messages.
class ProcessorServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(processor().initialize(testing_support::kStartupXml, &host.callbacks()), 1);
        // One test below sets this flag and the shared processor keeps it, so without the reset
        // later tests could send nothing to the UI.
        processor().uiQuit = false;
        setUpSends = host.sentMessages().size();
    }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() { return LobbyAppBLMessageProcessor::getInstance(); }

    [[nodiscard]] std::vector<emulator::SentMessage> sentSinceSetUp() const {
        return testing_support::sentAfter(host, setUpSends);
    }

    emulator::ContainerEmulator host;
    size_t setUpSends = 0;
};

TEST_F(ProcessorServicesTest, HtmlContentGoesToTheUIAsItsDataElement) {
    // The wrapper is taken apart: messageName becomes the name of the message and the htmlData
    // element alone becomes its payload.
    EXPECT_TRUE(processor().sendHTMLContentToUI(
        L"<htmlContent><messageName>InitLocale</messageName><htmlData><locale>fr_FR</locale></htmlData></htmlContent>"));
    const auto sent = sentSinceSetUp();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(routeOf(sent.front()),
              L"Applet to LobbyPanel_UI 1.0 from LobbyPanel_BL 1.0 instance-7: InitLocale, isAsync 1, flagC 0");
    EXPECT_EQ(sent.front().payload, L"<htmlData><locale>fr_FR</locale></htmlData>");
}

TEST_F(ProcessorServicesTest, HtmlContentIsDroppedAndReportedWhenItCannotBeSent) {
    // The first text lacks the name, the second the data, and the last two do not parse; each is
    // refused with false.
    for (const wchar_t* content : {L"<htmlContent><htmlData/></htmlContent>",
                                   L"<htmlContent><messageName>X</messageName></htmlContent>", L"not xml", L""}) {
        EXPECT_FALSE(processor().sendHTMLContentToUI(content)) << testing::PrintToString(std::wstring(content));
    }
    processor().uiQuit = true;
    // This content is complete, so only uiQuit can be the reason for the refusal.
    EXPECT_FALSE(processor().sendHTMLContentToUI(
        L"<htmlContent><messageName>X</messageName><htmlData/></htmlContent>"));
    EXPECT_TRUE(sentSinceSetUp().empty());
}

TEST_F(ProcessorServicesTest, TheHeaderBarCarriesItsTextEscapedAndItsColour) {
    // The ampersand is the point of this text: unescaped it would make the payload invalid XML,
    // and parseRoot could not return it as it was given.
    processor().sendShowHeaderBarToUI(2, L"3 Updates & Requests");
    const auto sent = sentSinceSetUp();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().name, L"ShowHeaderBar");
    const auto data = parseRoot(sent.front().payload);
    EXPECT_EQ(data.name, "htmlData");
    EXPECT_EQ(data.children, (XmlPairs{{"headerText", "3 Updates & Requests"}, {"headerColor", "2"}}));
}

TEST_F(ProcessorServicesTest, TheLocaleQueryNamesTheUIAppletAndFallsBackToEnglish) {
    std::wstring locale;
    // No reply is set yet, so the call has to fill in en_US by itself.
    processor().GetLocaleForApplet(locale);
    EXPECT_EQ(locale, L"en_US");
    const auto sent = sentSinceSetUp();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(routeOf(sent.front()),
              L"Applet to LocManager_CoreExt 1.0 from LobbyPanel_BL 1.0 instance-7: GetLocaleForApplet, isAsync 0, flagC 0");
    // The query comes from the BL applet but names LobbyPanel_UI, the applet whose locale is
    // wanted.
    EXPECT_EQ(parseRoot(sent.front().payload).children,
              (XmlPairs{{"appletID", "LobbyPanel_UI"}, {"appletVersion", "1.0"}, {"path", "/opt/lobby/resource/Dictionary"}}));
    host.setReply(L"LocManager_CoreExt", L"GetLocaleForApplet", L"ja_JP");
    // The same variable is passed again, so the reply has to replace the en_US it still holds.
    processor().GetLocaleForApplet(locale);
    EXPECT_EQ(locale, L"ja_JP");
}

TEST_F(ProcessorServicesTest, TheServerClockRunsOnFromTheLastServerTime) {
    // In milliseconds since 1970 this lies in September 2001, so a result taken from the local
    // clock could not be mistaken for it.
    constexpr int64_t kServerTime = 1'000'000'000'000;  // far before the local clock
    processor().setServerTimestamp(kServerTime);
    const int64_t now = processor().currentServerTimeMs();
    EXPECT_GE(now, kServerTime);
    // 86,400,000 ms is one day. The result is the given time plus what has passed since, so even a
    // very slow run stays within it, while today's date lies far beyond.
    EXPECT_LT(now, kServerTime + 86'400'000) << "the local clock's own value is not the server's";
}

}  // namespace
