// The UI's send of serialised content: each message leaves as makeContainerMessage would build it, one after
// another and also when the host, while handling one, makes the library send another.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ContainerMessage.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"

namespace {

// Every text and flag of a record, read when the host is done with it.
std::wstring fieldsOf(const RawMessage& record) {
    std::wstring fields;
    for (const wchar_t* text :
         {record.type, record.targetID, record.targetVersion, record.targetInstanceID, record.sourceID,
          record.sourceVersion, record.sourceInstanceID, record.name, record.payload, record.extendedInfo})
        fields += std::wstring(text) + L"|";
    for (const uint8_t flag : {record.isAsync, record.flagB, record.flagC, record.flagD})
        fields += std::to_wstring(flag) + L"|";
    return fields;
}

std::wstring expectedFields(const std::wstring& name, const std::wstring& payload) {
    ContainerMessage built =
        makeContainerMessage(L"Applet", LobbyAppBLMessageProcessor::getInstance().identity(),
                             {L"LobbyPanel_UI", L"1.0", L""}, name, payload, 1);
    return fieldsOf(*built.toRawMessage());
}

std::vector<std::wstring> received;  // the host's record of each message, in the order it finished with them
bool sendsFromWithin = false;  // the host's send sends to the UI itself on the first message named "Outer"

const wchar_t* recordingSend(const RawMessage* message, ReplyReleaseFn* /*releaseSlot*/) {
    if (sendsFromWithin && std::wstring(message->name) == L"Outer") {
        sendsFromWithin = false;
        (void)LobbyAppBLMessageProcessor::getInstance().sendSerialisedHTMLDataToUI(
            L"InnerMessageWithALongerName",
            L"<htmlData><inner>a longer payload than the outer one</inner></htmlData>");
    }
    received.push_back(fieldsOf(*message));
    return nullptr;
}

class SerialisedUISendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(processor().initialize(testing_support::kStartupXml, &callbacks), 1);
        processor().uiQuit = false;
        received.clear();
    }
    void TearDown() override { sendsFromWithin = false; }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() {
        return LobbyAppBLMessageProcessor::getInstance();
    }

    HostCallbacks callbacks{nullptr, &recordingSend, nullptr, nullptr, nullptr};
};

TEST_F(SerialisedUISendTest, EachMessageCarriesOnlyItsOwnTexts) {
    const std::pair<std::wstring, std::wstring> messages[] = {
        {L"UpdateNotification", L"<htmlData><Notifications><Notification/></Notifications></htmlData>"},
        {L"X", L"<htmlData/>"},
        {L"ShowHeaderBar", L"<htmlData><headerText>&amp;</headerText></htmlData>"},
    };
    for (const auto& [name, payload] : messages) {
        SCOPED_TRACE(name);
        received.clear();
        EXPECT_TRUE(processor().sendSerialisedHTMLDataToUI(name, payload));
        EXPECT_EQ(received, std::vector<std::wstring>{expectedFields(name, payload)});
    }
}

TEST_F(SerialisedUISendTest, ASendFromWithinTheHostsHandlingLeavesTheFirstIntact) {
    sendsFromWithin = true;
    EXPECT_TRUE(processor().sendSerialisedHTMLDataToUI(L"Outer", L"<htmlData>o</htmlData>"));
    EXPECT_EQ(received,
              (std::vector<std::wstring>{
                  expectedFields(L"InnerMessageWithALongerName",
                                 L"<htmlData><inner>a longer payload than the outer one</inner></htmlData>"),
                  expectedFields(L"Outer", L"<htmlData>o</htmlData>")}));
    // And the next send is whole again.
    received.clear();
    EXPECT_TRUE(processor().sendSerialisedHTMLDataToUI(L"Next", L"<htmlData>n</htmlData>"));
    EXPECT_EQ(received, std::vector<std::wstring>{expectedFields(L"Next", L"<htmlData>n</htmlData>")});
}

TEST_F(SerialisedUISendTest, NothingLeavesOnceTheUIHasQuit) {
    processor().uiQuit = true;
    EXPECT_FALSE(processor().sendSerialisedHTMLDataToUI(L"UpdateNotification", L"<htmlData/>"));
    EXPECT_FALSE(processor().sendSerialisedHTMLContentToUI(
        L"<htmlContent><messageName>UpdateNotification</messageName><htmlData/></htmlContent>"));
    processor().uiQuit = false;
    EXPECT_TRUE(received.empty());
}

}  // namespace
