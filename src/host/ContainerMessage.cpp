/*
 * Converts between the host's pointer record and a message that owns its texts, and builds
 * outgoing messages. Incoming records are copied field by field, so the message does not depend on
 * the host's memory afterwards; outgoing ones lend pointers into the message. Building runs
 * through refillContainerMessage, which sets everything except the payload.
 */
#include "host/ContainerMessage.h"

namespace {

// Building a std::wstring from a null pointer is undefined, so a null text becomes an empty one.
std::wstring textOf(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring();
}

}  // namespace

ContainerMessage::ContainerMessage() = default;

ContainerMessage::ContainerMessage(const RawMessage& record)
    : type(textOf(record.type)),
      targetID(textOf(record.targetID)),
      targetVersion(textOf(record.targetVersion)),
      targetInstanceID(textOf(record.targetInstanceID)),
      sourceID(textOf(record.sourceID)),
      sourceVersion(textOf(record.sourceVersion)),
      sourceInstanceID(textOf(record.sourceInstanceID)),
      name(textOf(record.name)),
      payload(textOf(record.payload)),
      isAsync(record.isAsync),
      flagB(record.flagB),
      flagC(record.flagC) {
    // A record of version 1 ends before extendedInfo: reading past it would read the host's other memory.
    if (record.version >= 2) {
        extendedInfo = textOf(record.extendedInfo);
        flagD = record.flagD;
    }
}

const RawMessage* ContainerMessage::toRawMessage() {
    RawMessage& record = raw_.record;
    // Clearing first zeroes the padding fields too, which nothing below sets.
    record = RawMessage{};
    record.version = 2;
    record.type = type.c_str();
    record.targetID = targetID.c_str();
    record.targetVersion = targetVersion.c_str();
    record.targetInstanceID = targetInstanceID.c_str();
    record.sourceID = sourceID.c_str();
    record.sourceVersion = sourceVersion.c_str();
    record.sourceInstanceID = sourceInstanceID.c_str();
    record.name = name.c_str();
    record.payload = payload.c_str();
    record.isAsync = isAsync;
    record.flagB = flagB;
    record.flagC = flagC;
    record.extendedInfo = extendedInfo.c_str();
    record.flagD = flagD;
    return &record;
}

ContainerMessage makeContainerMessage(const std::wstring& type, const AppletAddress& source,
                                      const AppletAddress& target, const std::wstring& name,
                                      const std::wstring& payload, uint8_t isAsync) {
    ContainerMessage message;
    refillContainerMessage(message, type, source, target, name, isAsync);
    message.payload = payload;
    return message;
}

// The caller must set the payload itself, or the previous one stays in the message. `name` must
// not refer to a text of `message` that is overwritten before it, such as targetID.
void refillContainerMessage(ContainerMessage& message, const std::wstring& type, const AppletAddress& source,
                            const AppletAddress& target, const std::wstring& name, uint8_t isAsync) {
    // Source of the defaults, which are thus stated once, in the class: a kept message whose flagC
    // was 1 goes back to 0, and its flagB to 1.
    static const ContainerMessage fresh;
    message.type = type;
    message.targetID = target.id;
    message.targetVersion = target.version;
    message.targetInstanceID = target.instanceId;
    message.sourceID = source.id;
    message.sourceVersion = source.version;
    message.sourceInstanceID = source.instanceId;
    message.extendedInfo = fresh.extendedInfo;
    message.name = name;
    message.isAsync = isAsync;
    message.flagB = fresh.flagB;
    message.flagC = fresh.flagC;
    message.flagD = fresh.flagD;
}
