// What initialize and finalize send, through the real exports of the built library.

#include <gtest/gtest.h>

#include <set>

#include "support/LoadedPanel.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"

namespace {

using testing_support::parseChild;
using testing_support::routeOf;

// Reads the panel's behaviour from what the host was sent. localizeRequests keeps the order of
// sending, so its first entry is the batch, and entriesOf counts the texts in one request, which
// tells a batch from a single request.
class InitializeThroughExportsTest : public testing_support::LoadedPanel {
  protected:
    [[nodiscard]] std::vector<emulator::SentMessage> localizeRequests() const {
        std::vector<emulator::SentMessage> requests;
        for (const emulator::SentMessage& sent : host.sentMessages()) {
            if (sent.targetID == L"LocManager_CoreExt" && sent.name == L"LocalizeData") requests.push_back(sent);
        }
        return requests;
    }
    [[nodiscard]] static size_t entriesOf(const emulator::SentMessage& request) {
        return parseChild(request.payload, "localizeData").children.size();
    }
};

TEST_F(InitializeThroughExportsTest, TheVersionIsAskedFirstThenOneBatchOfTexts) {
    start();
    const auto sent = host.sentMessages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(routeOf(sent.front()),
              L"Applet to K5Container_BL 1.0 from LobbyPanel_BL 1.0 instance-7: GetApplicationVersion, isAsync 0, flagC 0");
    EXPECT_EQ(sent.front().payload, L"<noxml/>");

    const auto requests = localizeRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(routeOf(requests.front()),
              L"Applet to LocManager_CoreExt 1.0 from LobbyPanel_BL 1.0 instance-7: LocalizeData, isAsync 0, flagC 0");
    const auto batch = parseChild(requests.front().payload, "localizeData").children;
    ASSERT_EQ(batch.size(), 176u);
    std::set<std::string> distinct;
    for (const auto& [name, text] : batch) {
        EXPECT_EQ(name, "data");
        distinct.insert(text);
    }
    // One fewer than the 176 entries: exactly one text stands in the batch twice, and the repeat
    // is not folded away.
    EXPECT_EQ(distinct.size(), 175u);
    EXPECT_TRUE(distinct.contains("$$$/LobbyPanel/APP_UPDATES_AVAILABLE_MULTIPLE=You have {0} App updates available"));
    EXPECT_EQ(sent.back().name, L"RegisterProperties") << "the bindings follow the texts";
}

TEST_F(InitializeThroughExportsTest, AnEchoingExtensionGetsFiftyFourSingleRequests) {
    start();
    const auto requests = localizeRequests();
    ASSERT_EQ(requests.size(), 55u);
    // Starts at 1 to step over the batch, which leaves the 54 requests of one text each.
    for (size_t index = 1; index < requests.size(); ++index) EXPECT_EQ(entriesOf(requests[index]), 1u);
}

TEST_F(InitializeThroughExportsTest, ASilentExtensionGetsOneRequestPerPosition) {
    // Has to be set before start, since the requests go out during start-up.
    host.setReply(L"LocManager_CoreExt", L"LocalizeData", L"");
    start();
    const auto requests = localizeRequests();
    // The sum fits 1 batch, one request for each of its 176 positions, and the 54 single requests
    // an echoing extension gets too: 1 + 176 + 54 = 231.
    ASSERT_EQ(requests.size(), 231u);
    EXPECT_EQ(entriesOf(requests.front()), 176u);
}

TEST_F(InitializeThroughExportsTest, MarkupInTheTextsTravelsEscaped) {
    start();
    const std::wstring batch = localizeRequests().front().payload;
    // The texts hold a literal br tag. Unescaped, it would become a child element of data and
    // break the text in two.
    EXPECT_NE(batch.find(L"=Get Started With&lt;br/&gt;Skyloft</data>"), std::wstring::npos);
    EXPECT_NE(batch.find(L"=Complete these quick steps&lt;br/&gt;to get started</data>"), std::wstring::npos);
}

TEST_F(InitializeThroughExportsTest, FinalizeStopsOnceAndAnswersOneEveryTime) {
    start();
    EXPECT_EQ(host.finalize(L""), 1);
    // The second call still answers 1 but must not send UnloadApplet again, which the count below
    // checks.
    EXPECT_EQ(host.finalize(L""), 1);
    size_t unloads = 0;
    for (const emulator::SentMessage& sent : host.sentMessages()) unloads += sent.name == L"UnloadApplet" ? 1 : 0;
    EXPECT_EQ(unloads, 1u);
}

}  // namespace
