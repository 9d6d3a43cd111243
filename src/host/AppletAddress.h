#pragma once

// The address of an applet or extension: id, version and instance id. A plain value.

#include <string>

struct AppletAddress {
    std::wstring id;
    std::wstring version;
    std::wstring instanceId;
};
