#include "host/ReplyMarshal.h"

#include <algorithm>

namespace {

constexpr wchar_t kEmptyReply[] = L"";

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
        thread_local std::wstring replyWithoutSlot;
        replyWithoutSlot = result.text;
        return replyWithoutSlot.c_str();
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
