#pragma once

// Stands in for the container: loads the applet library with dlopen, hands it a callback table, delivers
// messages through its exports, answers what the library sends from a reply table and records every message
// the library sends and every log line, in order. The host functions may be called from any thread; they
// record under one lock. One emulator is the host of the process at a time (C callbacks carry no context);
// the thread that calls initialize, deliver and finalize is the host's thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emulator/BuiltInExtensions.h"
#include "host/HostBoundary.h"

namespace emulator {

// The fields of a boundary record as owned texts.
struct MessageFields {
    uint32_t version = 2;
    std::wstring type;
    std::wstring targetID;
    std::wstring targetVersion;
    std::wstring targetInstanceID;
    std::wstring sourceID;
    std::wstring sourceVersion;
    std::wstring sourceInstanceID;
    std::wstring name;
    std::wstring payload;
    std::wstring extendedInfo;
    uint8_t isAsync = 0;
    uint8_t flagB = 1;
    uint8_t flagC = 0;
    uint8_t flagD = 0;
};

// A message the library sent, as the host's send function received it, with the reply the host gave.
struct SentMessage : MessageFields {
    std::optional<std::wstring> reply;  // none when the host answered none
};

struct LogLine {
    uint32_t level = 0;
    std::wstring module;
    std::wstring component;
    std::wstring text;
};

// A message for the library, by default an applet's message to the panel. Fields named in `missing` go
// out as none pointers.
struct Delivery : MessageFields {
    Delivery() {
        type = L"Applet";
        targetID = L"LobbyPanel_BL";
        targetVersion = L"1.0";
        sourceID = L"LobbyPanel_UI";
        sourceVersion = L"1.0";
    }
    std::set<std::wstring> missing;
};

// The record of a delivery; it points into the delivery's texts, so it is valid while the delivery lives.
[[nodiscard]] RawMessage recordOf(const Delivery& delivery);

// What processMessage answered: the reply's text, pointer and whether a release function came with it.
struct DeliveryReply {
    std::wstring text;
    const wchar_t* pointer = nullptr;
    bool released = false;
};

// One entry of the transcript: a delivery to the library or a message the library sent.
struct TranscriptEntry {
    enum class Kind { Initialize, Delivery, Finalize, Sent, Note };
    Kind kind = Kind::Note;
    Delivery delivery;     // Delivery
    DeliveryReply answer;  // Delivery
    int32_t result = 0;    // Initialize, Finalize
    SentMessage sent;      // Sent
    std::wstring note;     // Initialize (start-up XML), Finalize (text), Note
};

class ContainerEmulator {
  public:
    ContainerEmulator();
    ~ContainerEmulator();
    ContainerEmulator(const ContainerEmulator&) = delete;
    ContainerEmulator& operator=(const ContainerEmulator&) = delete;

    // Loads the library and finds its three exports; false with a reason otherwise.
    [[nodiscard]] bool load(const std::string& libraryPath, std::string& error);
    void unload();

    // The table handed to initialize; a test may clear entries before it calls initialize.
    [[nodiscard]] HostCallbacks& callbacks() { return callbacks_; }

    int32_t initialize(const std::wstring& startupXml);
    // Builds the record, calls processMessage, copies the reply and releases it as the library asks.
    DeliveryReply deliver(const Delivery& delivery);
    int32_t finalize(const std::wstring& text);
    // The exports as loaded, for tests that call them with records of their own.
    [[nodiscard]] LobbyInitializeFunction initializeExport() const { return initialize_; }
    [[nodiscard]] LobbyProcessMessageFunction processMessageExport() const { return processMessage_; }
    [[nodiscard]] LobbyFinalizeFunction finalizeExport() const { return finalize_; }

    // Replies to the library's sends, keyed by target id (empty for core and container messages) and name.
    // A reply set here wins over the built-in extensions (localization echo, preferences in memory).
    void setReply(const std::wstring& targetID, const std::wstring& name, const std::wstring& reply);
    // The preferences extension's memory, by namespace and key.
    [[nodiscard]] std::optional<std::wstring> preference(const std::wstring& appID, const std::wstring& key) const;
    void setPreference(const std::wstring& appID, const std::wstring& key, const std::wstring& value);
    // When set the send function answers none to everything.
    void setAnswerNone(bool answerNone) { answerNone_ = answerNone; }
    // When cleared log lines are counted, not kept (for long runs).
    void setKeepLogLines(bool keep) { keepLogLines_ = keep; }
    void addNote(const std::wstring& note);

    [[nodiscard]] std::vector<SentMessage> sentMessages() const;
    [[nodiscard]] std::vector<LogLine> logLines() const;
    [[nodiscard]] std::vector<TranscriptEntry> transcript() const;
    // Waits until the library has sent a message of that name (counting from the `skip`th sent message on).
    [[nodiscard]] bool waitForMessage(const std::wstring& name, std::chrono::milliseconds timeout,
                                      size_t skip = 0);
    // Waits until a sent message (from the `skip`th on) satisfies `matches`; that message, or none.
    [[nodiscard]] std::optional<SentMessage> waitForSent(const std::function<bool(const SentMessage&)>& matches,
                                                         std::chrono::milliseconds timeout, size_t skip = 0);
    [[nodiscard]] size_t sentCount() const;
    // Replies the host handed out that the library has not released yet.
    [[nodiscard]] int64_t unreleasedReplies() const { return unreleasedReplies_.load(); }
    // Times the library's log function was called, whether or not the lines are kept.
    [[nodiscard]] size_t logLineCount() const;

  private:
    static const wchar_t* hostSend(const RawMessage* message, ReplyReleaseFn* releaseSlot);
    static void hostLog(uint32_t level, const wchar_t* module, const wchar_t* component,
                        const wchar_t* extra1, const wchar_t* extra2, const wchar_t* format, ...);
    static int32_t releaseHostReply(const wchar_t* text);

    const wchar_t* onSend(const RawMessage& message, ReplyReleaseFn* releaseSlot);
    size_t record(TranscriptEntry entry);

    void* library_ = nullptr;
    LobbyInitializeFunction initialize_ = nullptr;
    LobbyProcessMessageFunction processMessage_ = nullptr;
    LobbyFinalizeFunction finalize_ = nullptr;
    HostCallbacks callbacks_{};
    std::atomic<bool> answerNone_{false};
    std::atomic<bool> keepLogLines_{true};

    std::atomic<int64_t> unreleasedReplies_{0};

    mutable std::mutex mutex_;
    std::condition_variable messageSent_;
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> replies_;  // guarded by mutex_
    BuiltInExtensions builtIns_;                                             // guarded by mutex_
    std::vector<TranscriptEntry> transcript_;                                // guarded by mutex_
    std::vector<LogLine> logLines_;                                          // guarded by mutex_
    size_t logLineCount_ = 0;                                                // guarded by mutex_
};

}  // namespace emulator
