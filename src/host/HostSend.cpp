#include "host/HostSend.h"

std::wstring sendThroughHost(const CallbackBlock* callbacks, ContainerMessage& message) {
    if (callbacks == nullptr || callbacks->send == nullptr) {
        return {};
    }
    ReplyReleaseFn release = nullptr;
    const wchar_t* reply = callbacks->send(message.toRawMessage(), &release);
    if (reply == nullptr) {
        return {};
    }
    std::wstring copy(reply);
    if (release != nullptr) {
        release(reply);
    }
    return copy;
}
