#pragma once

// Questions to the container that the engine and the processor both ask. The access token is asked for at
// every use and never kept or logged.

#include <string>

class ContainerClient;

// The user's access token from the container's profile ("ContainerClient::fetchAccessToken" elsewhere);
// false, logged, when the profile is missing, unreadable or without a token.
[[nodiscard]] bool fetchAccessToken(ContainerClient& client, std::wstring& token);
