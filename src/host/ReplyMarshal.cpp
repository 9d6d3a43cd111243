#include "host/ReplyMarshal.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace {

constexpr wchar_t kEmptyReply[] = L"";

// The last reply of each host thread that gave no release slot. Kept per thread in one process-wide map,
// not in thread-local storage: a thread-local text would leave a destructor pending on the host's thread,
// and the library could then never be unloaded.
const wchar_t* keptForThread(const std::wstring& text) {
    static std::mutex lock;
    static std::map<std::thread::id, std::wstring> replies;  // guarded by lock
    std::lock_guard guard(lock);
    std::wstring& kept = replies[std::this_thread::get_id()];
    kept = text;
    return kept.c_str();
}

void setSlot(ReplyReleaseFn* releaseSlot, ReplyReleaseFn function) {
    if (releaseSlot != nullptr) {
        *releaseSlot = function;
    }
}

}  // namespace

const wchar_t* marshalReply(const HandlerResult& result, ReplyReleaseFn* releaseSlot) {
    setSlot(releaseSlot, nullptr);
    if (result.rawText != nullptr) {
        return result.rawText;
    }
    if (result.text.empty()) {
        return kEmptyReply;
    }
    if (releaseSlot == nullptr) {
        // A host without a slot could never free a copy; it reads this one until its thread's next call.
        return keptForThread(result.text);
    }
    auto* buffer = new wchar_t[result.text.size() + 1];
    std::copy(result.text.c_str(), result.text.c_str() + result.text.size() + 1, buffer);
    *releaseSlot = &releaseReply;
    return buffer;
}

int32_t releaseReply(const wchar_t* text) {
    delete[] const_cast<wchar_t*>(text);
    return 1;
}
