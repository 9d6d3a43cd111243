/*
 * Plays the host side of a C callback boundary around a library loaded at run time. Calls into the
 * library go through load, then initialize, deliver and finalize, and each of these three adds a
 * transcript entry before the call and completes it afterwards. Calls out of the library arrive in
 * static functions, which find the emulator through currentHost, copy the caller's data and record
 * it. The transcript, replies, preferences and log lines share mutex_, and messageSent_ wakes the
 * waiting methods after each recorded send. The mutex is never held while library code runs,
 * because that code may call back in.
 */
#include "emulator/ContainerEmulator.h"


#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cwchar>

namespace emulator {
namespace {

// The host that the static callbacks forward to. The constructor stores itself here, so the
// emulator created last receives the calls.
std::atomic<ContainerEmulator*> currentHost{nullptr};

// Null becomes empty text, so a recorded field does not show which of the two the library passed.
std::wstring textOf(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring();
}

// Copies every text, since the pointers belong to the sender and the transcript outlives the call.
SentMessage sentOf(const RawMessage& message) {
    SentMessage sent;
    sent.version = message.version;
    sent.type = textOf(message.type);
    sent.targetID = textOf(message.targetID);
    sent.targetVersion = textOf(message.targetVersion);
    sent.targetInstanceID = textOf(message.targetInstanceID);
    sent.sourceID = textOf(message.sourceID);
    sent.sourceVersion = textOf(message.sourceVersion);
    sent.sourceInstanceID = textOf(message.sourceInstanceID);
    sent.name = textOf(message.name);
    sent.payload = textOf(message.payload);
    sent.isAsync = message.isAsync;
    sent.flagB = message.flagB;
    sent.flagC = message.flagC;
    // Below version 2 these two fields are not read from the record, and sent keeps its defaults,
    // an empty text and 0.
    if (message.version >= 2) {
        sent.extendedInfo = textOf(message.extendedInfo);
        sent.flagD = message.flagD;
    }
    return sent;
}

// The pointer is assigned even when the lookup fails, so a missing export leaves it null; error
// then names that export.
template <typename Function>
bool findExport(void* library, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr) {
        error = std::string("the library does not export ") + name;
        return false;
    }
    return true;
}

}  // namespace

// A field named as missing stays none.
RawMessage recordOf(const Delivery& delivery) {
    // Separates none from empty: an empty payload gives a pointer to L"", while a payload listed
    // in missing gives a null pointer, even if it has text. Returning text.c_str() is why the
    // record depends on the delivery staying alive and unchanged.
    const auto pointer = [&](const wchar_t* field, const std::wstring& text) -> const wchar_t* {
        return delivery.missing.count(field) ? nullptr : text.c_str();
    };
    RawMessage record{};
    record.version = delivery.version;
    record.type = pointer(L"type", delivery.type);
    record.targetID = pointer(L"targetID", delivery.targetID);
    record.targetVersion = pointer(L"targetVersion", delivery.targetVersion);
    record.targetInstanceID = pointer(L"targetInstanceID", delivery.targetInstanceID);
    record.sourceID = pointer(L"sourceID", delivery.sourceID);
    record.sourceVersion = pointer(L"sourceVersion", delivery.sourceVersion);
    record.sourceInstanceID = pointer(L"sourceInstanceID", delivery.sourceInstanceID);
    record.name = pointer(L"name", delivery.name);
    record.payload = pointer(L"payload", delivery.payload);
    record.isAsync = delivery.isAsync;
    record.flagB = delivery.flagB;
    record.flagC = delivery.flagC;
    record.extendedInfo = pointer(L"extendedInfo", delivery.extendedInfo);
    record.flagD = delivery.flagD;
    return record;
}

// Fills in only send and log; the other entries keep the zero values from callbacks_{}. The table
// is complete before the host becomes visible through currentHost.
ContainerEmulator::ContainerEmulator() {
    callbacks_.send = &ContainerEmulator::hostSend;
    callbacks_.log = &ContainerEmulator::hostLog;
    currentHost.store(this);
}

ContainerEmulator::~ContainerEmulator() {
    // Unloading comes first, so that code the library runs during dlclose can still find this
    // host.
    unload();
    ContainerEmulator* self = this;
    // Clears the pointer only if it still names this object. If a newer emulator has registered
    // itself meanwhile, the exchange fails and that one stays the host.
    currentHost.compare_exchange_strong(self, nullptr);
}

bool ContainerEmulator::load(const std::string& libraryPath, std::string& error) {
    unload();
    // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load with a
    // reason instead of stopping a later call. RTLD_LOCAL keeps its symbols out of the lookup for
    // libraries loaded later.
    library_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* reason = dlerror();
        error = reason ? reason : "dlopen failed";
        return false;
    }
    if (!findExport(library_, "initialize", initialize_, error) ||
        !findExport(library_, "processMessage", processMessage_, error) ||
        !findExport(library_, "finalize", finalize_, error)) {
        // One missing export rejects the whole library: pointers already found are cleared with
        // the handle, so none is left pointing into unloaded code.
        unload();
        return false;
    }
    return true;
}

// Can be called repeatedly, as the handle is cleared after closing. It does not call the library's
// finalize; a caller who wants that does it first.
void ContainerEmulator::unload() {
    if (library_ != nullptr) {
        dlclose(library_);
    }
    library_ = nullptr;
    initialize_ = nullptr;
    processMessage_ = nullptr;
    finalize_ = nullptr;
}

// Needs a successful load, since initialize_ is called without a check. The entry is recorded
// before the call so that messages sent during it come later in the transcript. The lock is taken
// again only for the result, because hostSend and hostLog take the same non-recursive mutex. The
// index stays valid because entries are only ever appended.
int32_t ContainerEmulator::initialize(const std::wstring& startupXml) {
    TranscriptEntry entry;
    entry.kind = TranscriptEntry::Kind::Initialize;
    entry.note = startupXml;
    const size_t index = record(std::move(entry));
    const int32_t result = initialize_(startupXml.c_str(), &callbacks_);
    std::lock_guard lock(mutex_);
    transcript_[index].result = result;
    return result;
}

DeliveryReply ContainerEmulator::deliver(const Delivery& delivery) {
    TranscriptEntry entry;
    entry.kind = TranscriptEntry::Kind::Delivery;
    entry.delivery = delivery;
    const size_t index = record(std::move(entry));

    // Built from the caller's delivery, not from the copy moved into the transcript; the caller's
    // object stays in place for the whole call.
    const RawMessage message = recordOf(delivery);
    ReplyReleaseFn release = nullptr;
    DeliveryReply answer;
    answer.pointer = processMessage_(&message, &release);
    // The text is copied before the release function may free it. After a release, answer.pointer
    // serves only to show which address was returned and must not be read.
    answer.text = textOf(answer.pointer);
    if (release != nullptr) {
        release(answer.pointer);
        answer.released = true;
    }
    std::lock_guard lock(mutex_);
    transcript_[index].answer = answer;
    return answer;
}

int32_t ContainerEmulator::finalize(const std::wstring& text) {
    TranscriptEntry entry;
    entry.kind = TranscriptEntry::Kind::Finalize;
    entry.note = text;
    const size_t index = record(std::move(entry));
    const int32_t result = finalize_(text.c_str());
    std::lock_guard lock(mutex_);
    transcript_[index].result = result;
    return result;
}

void ContainerEmulator::setReply(const std::wstring& targetID, const std::wstring& name,
                                 const std::wstring& reply) {
    std::lock_guard lock(mutex_);
    replies_[{targetID, name}] = reply;
}

std::optional<std::wstring> ContainerEmulator::preference(const std::wstring& appID, const std::wstring& key) const {
    std::lock_guard lock(mutex_);
    return builtIns_.preference(appID, key);
}

void ContainerEmulator::setPreference(const std::wstring& appID, const std::wstring& key, const std::wstring& value) {
    std::lock_guard lock(mutex_);
    builtIns_.setPreference(appID, key, value);
}

void ContainerEmulator::addNote(const std::wstring& note) {
    TranscriptEntry entry;
    entry.kind = TranscriptEntry::Kind::Note;
    entry.note = note;
    (void)record(std::move(entry));
}

// Returns the entry's index rather than a reference, because a callback on another thread may
// append and make the vector move its entries.
size_t ContainerEmulator::record(TranscriptEntry entry) {
    std::lock_guard lock(mutex_);
    transcript_.push_back(std::move(entry));
    return transcript_.size() - 1;
}

std::vector<SentMessage> ContainerEmulator::sentMessages() const {
    std::lock_guard lock(mutex_);
    std::vector<SentMessage> sent;
    for (const TranscriptEntry& entry : transcript_) {
        if (entry.kind == TranscriptEntry::Kind::Sent)
            sent.push_back(entry.sent);
    }
    return sent;
}

std::vector<LogLine> ContainerEmulator::logLines() const {
    std::lock_guard lock(mutex_);
    return logLines_;
}

size_t ContainerEmulator::logLineCount() const {
    std::lock_guard lock(mutex_);
    return logLineCount_;
}

std::vector<TranscriptEntry> ContainerEmulator::transcript() const {
    std::lock_guard lock(mutex_);
    return transcript_;
}

// Looks at messages already recorded before it sleeps, so one sent before the call counts. Only
// Sent entries advance seen: with skip 2, the first two sent messages are passed over and the
// third is the first whose name is compared. Each wake-up scans again from the start.
bool ContainerEmulator::waitForMessage(const std::wstring& name, std::chrono::milliseconds timeout,
                                       size_t skip) {
    std::unique_lock lock(mutex_);
    return messageSent_.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        return std::any_of(transcript_.begin(), transcript_.end(), [&](const TranscriptEntry& entry) {
            return entry.kind == TranscriptEntry::Kind::Sent && seen++ >= skip && entry.sent.name == name;
        });
    });
}

// Runs matches while mutex_ is held, so it must not call emulator methods that take that lock. The
// message is copied into found, since a reference into the transcript would not survive later
// appends.
std::optional<SentMessage> ContainerEmulator::waitForSent(const std::function<bool(const SentMessage&)>& matches,
                                                          std::chrono::milliseconds timeout, size_t skip) {
    std::unique_lock lock(mutex_);
    std::optional<SentMessage> found;
    (void)messageSent_.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        for (const TranscriptEntry& entry : transcript_) {
            if (entry.kind == TranscriptEntry::Kind::Sent && seen++ >= skip && matches(entry.sent)) {
                found = entry.sent;
                return true;
            }
        }
        return false;
    });
    return found;
}

// A caller can pass this count as skip to a waiting method, which then considers only messages
// sent later.
size_t ContainerEmulator::sentCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(transcript_.begin(), transcript_.end(), [](const TranscriptEntry& entry) {
        return entry.kind == TranscriptEntry::Kind::Sent;
    }));
}

// Looks up the reply and appends the entry under one lock, so the transcript order is the order in
// which messages were answered.
const wchar_t* ContainerEmulator::onSend(const RawMessage& message, ReplyReleaseFn* releaseSlot) {
    TranscriptEntry entry;
    entry.kind = TranscriptEntry::Kind::Sent;
    entry.sent = sentOf(message);
    const wchar_t* answer = nullptr;
    {
        std::lock_guard lock(mutex_);
        // With answerNone_ set, the library gets a null pointer and sent.reply stays none.
        // Otherwise it always gets a buffer, possibly holding only the terminator.
        if (!answerNone_) {
            // The built-in extensions are asked only when no reply is set for this target and
            // name, so a set reply to SetValue also keeps the value from being stored. A message
            // nobody takes is answered with empty text.
            const auto found = replies_.find({entry.sent.targetID, entry.sent.name});
            const std::wstring reply =
                found != replies_.end()
                    ? found->second
                    : builtIns_.answer(entry.sent.targetID, entry.sent.name, entry.sent.payload).value_or(L"");
            entry.sent.reply = reply;
            // The library owns this copy until it calls the release function. The extra element
            // holds the terminator: "OK" takes three.
            auto* copy = new wchar_t[reply.size() + 1];
            std::copy(reply.c_str(), reply.c_str() + reply.size() + 1, copy);
            answer = copy;
            unreleasedReplies_.fetch_add(1);
        }
        transcript_.push_back(std::move(entry));
    }
    // Notifies after the lock is released, so that a woken waiter can take it without blocking on
    // this thread.
    messageSent_.notify_all();
    if (answer != nullptr && releaseSlot != nullptr) {
        *releaseSlot = &ContainerEmulator::releaseHostReply;
    }
    return answer;
}

const wchar_t* ContainerEmulator::hostSend(const RawMessage* message, ReplyReleaseFn* releaseSlot) {
    ContainerEmulator* host = currentHost.load();
    if (host == nullptr || message == nullptr) {
        return nullptr;
    }
    return host->onSend(*message, releaseSlot);
}

// Frees the text even when no host is registered, so a reply can be released after its emulator is
// gone; only the count is skipped then. The delete[] matches the new[] in onSend.
int32_t ContainerEmulator::releaseHostReply(const wchar_t* text) {
    if (ContainerEmulator* host = currentHost.load()) {
        host->unreleasedReplies_.fetch_sub(1);
    }
    delete[] const_cast<wchar_t*>(text);
    return 1;
}

void ContainerEmulator::hostLog(uint32_t level, const wchar_t* module, const wchar_t* component,
                                const wchar_t* /*extra1*/, const wchar_t* /*extra2*/, const wchar_t* format,
                                ...) {
    ContainerEmulator* host = currentHost.load();
    if (host == nullptr || format == nullptr) {
        return;
    }
    LogLine line{level, textOf(module), textOf(component), {}};
    va_list arguments;
    va_start(arguments, format);
    // A plain "%ls" takes its argument directly, so the text can be of any length and bypasses the
    // fixed buffer below.
    if (std::wcscmp(format, L"%ls") == 0) {
        line.text = textOf(va_arg(arguments, const wchar_t*));
    } else {
        wchar_t buffer[4096];
        // Formatted text has room for 4095 characters and a terminator. When it does not fit or
        // cannot be converted, vswprintf answers a negative number; the line is then recorded with
        // empty text, so the count still includes it.
        if (std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, arguments) >= 0)
            line.text = buffer;
    }
    va_end(arguments);
    // The lock is taken only after formatting, which touches nothing but this call's own data.
    std::lock_guard lock(host->mutex_);
    ++host->logLineCount_;
    if (host->keepLogLines_)
        host->logLines_.push_back(std::move(line));
}

}  // namespace emulator
