#pragma once

// The one road by which a message leaves the library. Takes no lock, so it may be called from any thread;
// each thread sends its own message object. Returns the host's reply, or an empty text when the block has no
// send function or the host answers none.

#include <string>

#include "host/CallbackBlock.h"
#include "host/ContainerMessage.h"

[[nodiscard]] std::wstring sendThroughHost(const CallbackBlock* callbacks, ContainerMessage& message);
