/*
 * Checks the two conversions at the edge between host and library: a raw record into a message
 * that owns its strings and back, and a handler result into the pointer and release function the
 * host receives. The record version decides whether extendedInfo and flagD are read. A filled
 * record from one helper serves both versions, so a field read by mistake shows up as a value that
 * differs from the default.
 */
#include "host/ContainerMessage.h"

#include <gtest/gtest.h>

#include "emulator/ContainerEmulator.h"
#include "host/HandlerResult.h"
#include "host/ReplyMarshal.h"

namespace {

// A record whose every field differs from a new message's; its texts live as long as the process.
RawMessage fullRecord(uint32_t version) {
    // Built on the first call and then kept. The record holds only pointers into these strings, so
    // a local delivery would leave them dangling after the return.
    static const emulator::Delivery delivery = [] {
        emulator::Delivery filled;
        filled.targetInstanceID = L"i-1";
        filled.sourceVersion = L"2.0";
        filled.sourceInstanceID = L"i-2";
        filled.name = L"ShowView";
        filled.payload = L"<view/>";
        filled.extendedInfo = L"extended";
        filled.isAsync = 1;
        filled.flagB = 0;
        filled.flagC = 7;
        filled.flagD = 9;
        return filled;
    }();
    RawMessage record = emulator::recordOf(delivery);
    // Only the number changes. A version-1 record still carries the filled extendedInfo and flagD,
    // which lets a test see that they are ignored.
    record.version = version;
    return record;
}

TEST(ContainerMessageTest, NewMessageHasTheDesignedDefaults) {
    ContainerMessage message;
    EXPECT_EQ(message.type, L"Invalid");
    EXPECT_TRUE(message.name.empty());
    EXPECT_EQ(message.isAsync, 0);
    EXPECT_EQ(message.flagB, 1);
    EXPECT_EQ(message.flagC, 0);
    EXPECT_EQ(message.flagD, 0);
}

TEST(ContainerMessageTest, VersionTwoRecordCarriesExtendedInfoAndFlagD) {
    const ContainerMessage message(fullRecord(2));
    // The helper sets no sourceID, so this text is the emulator's default.
    EXPECT_EQ(message.sourceID, L"LobbyPanel_UI");
    EXPECT_EQ(message.payload, L"<view/>");
    EXPECT_EQ(message.flagB, 0);
    EXPECT_EQ(message.flagC, 7);
    EXPECT_EQ(message.extendedInfo, L"extended");
    EXPECT_EQ(message.flagD, 9);
}

TEST(ContainerMessageTest, VersionOneRecordEndsBeforeExtendedInfo) {
    const ContainerMessage message(fullRecord(1));
    EXPECT_EQ(message.name, L"ShowView");
    EXPECT_EQ(message.isAsync, 1);
    EXPECT_TRUE(message.extendedInfo.empty());
    EXPECT_EQ(message.flagD, 0);
}

TEST(ContainerMessageTest, NullExtendedInfoReadsAsEmpty) {
    RawMessage record = fullRecord(2);
    record.extendedInfo = nullptr;
    EXPECT_TRUE(ContainerMessage(record).extendedInfo.empty());
}

TEST(ContainerMessageTest, RecordPointsAtTheMessagesOwnTextsAndRoundTrips) {
    ContainerMessage message(fullRecord(2));
    const RawMessage* record = message.toRawMessage();
    EXPECT_EQ(record->version, 2u);
    // Pointers are compared here, not texts: the record borrows the strings of the message. It is
    // usable only while the message lives and its strings stay unchanged.
    EXPECT_EQ(record->name, message.name.c_str());
    EXPECT_EQ(record->extendedInfo, message.extendedInfo.c_str());
    const ContainerMessage again(*record);
    EXPECT_EQ(again.targetInstanceID, L"i-1");
    EXPECT_EQ(again.extendedInfo, L"extended");
    EXPECT_EQ(again.flagC, 7);
    EXPECT_EQ(again.flagD, 9);
}

TEST(ContainerMessageTest, CopyGetsARecordOfItsOwn) {
    ContainerMessage original(fullRecord(2));
    (void)original.toRawMessage();
    // The original already has a record when it is copied. Taking that record over would leave the
    // copy pointing at the strings of the original.
    ContainerMessage copy(original);
    const RawMessage* record = copy.toRawMessage();
    EXPECT_EQ(record->payload, copy.payload.c_str());
    EXPECT_NE(record, original.toRawMessage());
    EXPECT_EQ(copy.flagD, 9);
}

TEST(ReplyMarshalTest, EachResultKindReachesTheHostAsDesigned) {
    static const wchar_t kOwned[] = L"Success";
    ReplyReleaseFn slot = nullptr;
    // A static result comes back as the same pointer with the slot left null, which tells the host
    // that there is nothing to release.
    EXPECT_EQ(marshalReply(HandlerResult::ofStatic(kOwned), &slot), kOwned);
    EXPECT_EQ(slot, nullptr);

    EXPECT_STREQ(marshalReply(HandlerResult{}, &slot), L"");
    EXPECT_EQ(slot, nullptr);

    const wchar_t* copy = marshalReply(HandlerResult::ofText(L"Failure"), &slot);
    EXPECT_STREQ(copy, L"Failure");
    // The next line calls through the slot, so a wrong value must end the test here.
    ASSERT_EQ(slot, &releaseReply);
    EXPECT_EQ(slot(copy), 1);
}

TEST(ReplyMarshalTest, WithoutReleaseSlotTheTextStaysReadableAndNothingLeaks) {
    // The first text is compared before the second call is made, and its pointer is not kept
    // beyond that.
    EXPECT_STREQ(marshalReply(HandlerResult::ofText(L"first"), nullptr), L"first");
    const wchar_t* second = marshalReply(HandlerResult::ofText(L"second"), nullptr);
    EXPECT_STREQ(second, L"second");
}

}  // namespace
