#pragma once

// The library's own message object: it owns its texts and converts to and from the boundary record. One
// thread builds, sends and drops a message; the record returned by toRawMessage points into the object and
// is valid only while the object lives unchanged.

#include <cstdint>
#include <string>

#include "host/AppletAddress.h"
#include "host/HostBoundary.h"

class ContainerMessage {
  public:
    ContainerMessage();
    // Reads the nine texts and the flags; extendedInfo and flagD only from a record of version 2 on.
    explicit ContainerMessage(const RawMessage& record);
    // A copy takes the texts and flags; its record is a fresh zeroed one of its own.
    ContainerMessage(const ContainerMessage&) = default;
    ContainerMessage& operator=(const ContainerMessage&) = default;

    // Fills the owned record (version 2) with pointers to this object's texts.
    [[nodiscard]] const RawMessage* toRawMessage();

    std::wstring type = L"Invalid";
    std::wstring targetID;
    std::wstring targetVersion;
    std::wstring targetInstanceID;
    std::wstring sourceID;
    std::wstring sourceVersion;
    std::wstring sourceInstanceID;
    std::wstring extendedInfo;
    std::wstring name;
    std::wstring payload;
    uint8_t isAsync = 0;
    uint8_t flagB = 1;
    uint8_t flagC = 0;
    uint8_t flagD = 0;

  private:
    // A record that is never copied: a copy of the message must not point into the original's texts.
    struct OwnedRecord {
        RawMessage record{};
        OwnedRecord() = default;
        OwnedRecord(const OwnedRecord&) {}
        OwnedRecord& operator=(const OwnedRecord&) {
            record = RawMessage{};
            return *this;
        }
    };

    OwnedRecord raw_;
};

// A new message of `type` from `source` to `target` (flags as a new message's, isAsync as given).
[[nodiscard]] ContainerMessage makeContainerMessage(const std::wstring& type, const AppletAddress& source,
                                                    const AppletAddress& target, const std::wstring& name,
                                                    const std::wstring& payload, uint8_t isAsync);
// Writes every field of `message` but its payload as makeContainerMessage would, so that a message kept
// from one send to the next keeps its texts' room and nothing of the last send.
void refillContainerMessage(ContainerMessage& message, const std::wstring& type, const AppletAddress& source,
                            const AppletAddress& target, const std::wstring& name, uint8_t isAsync);
