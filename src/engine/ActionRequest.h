#pragma once

// One HTTP request as an invitation's payload describes it: the accept or the reject call that the panel
// replays when the user answers. Filled once by the invitation's payload walk and only read afterwards; a
// caller that must alter a request alters a copy. The stored "Authorization" value is never sent: the
// sender puts the user's current token in its place. Plain value; no locking.

#include <map>
#include <string>

struct ActionRequest {
    std::wstring url;
    std::wstring method;  // as the payload spells it
    std::wstring body;    // the JSON text of the payload's "body" value
    std::map<std::wstring, std::wstring> headers;  // by name, exact and case-sensitive

    bool operator==(const ActionRequest&) const = default;
};
