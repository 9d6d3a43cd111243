#pragma once

/* The boundary between the container and the applet library, in C so that a host of any language can
 * include it. The host owns the HostCallbacks table and every RawMessage it passes in; the library owns the
 * records it sends. Texts are zero-terminated wchar_t strings. The host's send and log functions are called
 * from the host's thread and from the library's worker threads, so they must accept calls from any thread. */

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Releases a reply text: the host's for the reply of a send, the library's for a processMessage reply.
 * The result is not used. */
typedef int32_t (*ReplyReleaseFn)(const wchar_t* text);

/* The record in which every message crosses the boundary, in either direction. A record of version 1 ends
 * after the padding that follows flagC; extendedInfo and flagD exist from version 2 on. */
typedef struct RawMessage {
    uint32_t version; /* the library sends 2 */
    const wchar_t* type; /* "Core", "Container", "Applet" or "CmdCtr" */
    const wchar_t* targetID;
    const wchar_t* targetVersion;
    const wchar_t* targetInstanceID;
    const wchar_t* sourceID;
    const wchar_t* sourceVersion;
    const wchar_t* sourceInstanceID;
    const wchar_t* name;
    const wchar_t* payload; /* XML text or empty */
    uint8_t isAsync; /* 1: the answer carries no data; 0: the sender reads the reply */
    uint8_t flagB;   /* carried unchanged; the library's own messages carry 1 */
    uint8_t flagC;   /* carried unchanged; the library's own messages carry 0 */
    uint8_t padding1;
    const wchar_t* extendedInfo; /* version 2 on */
    uint8_t flagD;               /* version 2 on; carried unchanged; the library's own messages carry 0 */
    uint8_t padding2[3];
} RawMessage;

/* The host's send function: the record and a release slot that the caller has set to none. Returns the
 * reply text or none; the host may store in the slot the function that releases the reply. */
typedef const wchar_t* (*HostSendFunction)(const RawMessage* message, ReplyReleaseFn* releaseSlot);

/* The host's log function: level (10 TRACE, 20 DEBUG, 30 INFO, 40 WARN, 50 ERROR), module, component, two
 * further texts (the library passes empty ones), a printf-style format and its arguments. */
typedef void (*HostLogFunction)(uint32_t level, const wchar_t* module, const wchar_t* component,
                                const wchar_t* extra1, const wchar_t* extra2, const wchar_t* format, ...);

/* The third and fourth entries of the table: copied with the others, never called. */
typedef void (*HostOpaqueFunction)(void);

/* The table that the host passes to initialize; the library reads it once and keeps a copy. */
typedef struct HostCallbacks {
    const void* firstWord; /* not read */
    HostSendFunction send;
    HostLogFunction log;
    HostOpaqueFunction third;
    HostOpaqueFunction fourth;
} HostCallbacks;

/* The size of a record of version 1. */
#define RAW_MESSAGE_VERSION1_SIZE offsetof(RawMessage, extendedInfo)

/* The library's exports; nothing else of the library is visible. */
#if defined(__GNUC__)
#define LOBBY_EXPORT __attribute__((visibility("default")))
#else
#define LOBBY_EXPORT
#endif
typedef int32_t (*LobbyInitializeFunction)(const wchar_t* startupXml, const HostCallbacks* callbacks);
typedef const wchar_t* (*LobbyProcessMessageFunction)(const RawMessage* message, ReplyReleaseFn* releaseSlot);
typedef int32_t (*LobbyFinalizeFunction)(const wchar_t* text);

LOBBY_EXPORT int32_t initialize(const wchar_t* startupXml, const HostCallbacks* callbacks);
LOBBY_EXPORT const wchar_t* processMessage(const RawMessage* message, ReplyReleaseFn* releaseSlot);
LOBBY_EXPORT int32_t finalize(const wchar_t* text);

#ifdef __cplusplus
}
#endif

/* With 32-bit pointers the records have exactly the designed layout. */
#if UINTPTR_MAX == 0xFFFFFFFFu
#ifdef __cplusplus
#define LOBBY_BOUNDARY_ASSERT(condition, text) static_assert(condition, text)
#else
#define LOBBY_BOUNDARY_ASSERT(condition, text) _Static_assert(condition, text)
#endif
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, type) == 4, "RawMessage.type");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, targetID) == 8, "RawMessage.targetID");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, targetVersion) == 12, "RawMessage.targetVersion");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, targetInstanceID) == 16, "RawMessage.targetInstanceID");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, sourceID) == 20, "RawMessage.sourceID");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, sourceVersion) == 24, "RawMessage.sourceVersion");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, sourceInstanceID) == 28, "RawMessage.sourceInstanceID");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, name) == 32, "RawMessage.name");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, payload) == 36, "RawMessage.payload");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, isAsync) == 40, "RawMessage.isAsync");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, flagB) == 41, "RawMessage.flagB");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, flagC) == 42, "RawMessage.flagC");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, extendedInfo) == 44, "RawMessage.extendedInfo");
LOBBY_BOUNDARY_ASSERT(offsetof(RawMessage, flagD) == 48, "RawMessage.flagD");
LOBBY_BOUNDARY_ASSERT(sizeof(RawMessage) == 52, "RawMessage size");
LOBBY_BOUNDARY_ASSERT(offsetof(HostCallbacks, send) == 4, "HostCallbacks.send");
LOBBY_BOUNDARY_ASSERT(offsetof(HostCallbacks, log) == 8, "HostCallbacks.log");
LOBBY_BOUNDARY_ASSERT(offsetof(HostCallbacks, third) == 12, "HostCallbacks.third");
LOBBY_BOUNDARY_ASSERT(offsetof(HostCallbacks, fourth) == 16, "HostCallbacks.fourth");
#undef LOBBY_BOUNDARY_ASSERT
#endif
