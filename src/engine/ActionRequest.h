#pragma once

// An invitation's HTTP action (accept or reject) as the server described it in the notification. Filled by
// the invitation families when they parse their payload; read by the invitation actions. A plain value.

#include <map>
#include <string>

struct ActionRequest {
    std::wstring url;     // absolute address of the action, scheme included
    std::wstring method;  // HTTP verb, passed unchanged
    std::wstring body;    // as the server described it; may be empty
    // By name, in ascending order. The stored value of an authorization header is never sent: the invitation
    // actions put the user's own token there, when the address may have it.
    std::map<std::wstring, std::wstring> headers;
};
