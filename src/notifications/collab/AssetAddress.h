#pragma once

// The addresses of the asset thumbnail pipeline: the asset's id and location read from its web address,
// its region, the asset service's own address, the resolve request's path and the rendition's download
// address. Nothing from a payload or an answer changes which server a request goes to: the service's
// address is parsed once and only a checked path is put after it. Pure functions; any thread.

#include <optional>
#include <string>

// The "location" query parameter of the asset's web address (percent-decoded once, trailing slashes and
// blanks removed) and the asset id, its last path segment. Logs WARN for an address without a query or
// without "location".
struct AssetReference {
    std::wstring location;
    std::wstring assetId;  // empty when the location has no "/"
};
[[nodiscard]] AssetReference parseAssetURL(const std::wstring& address);

// The payload's region when it names one; else "US", "EU" or "AP" for the first of "us1", "eu1", "ap1"
// found in the location; none otherwise.
[[nodiscard]] std::optional<std::wstring> assetRegion(const std::wstring& payloadRegion, const std::wstring& location);

// The asset service as its https address names it; none for another scheme or an unreadable address.
struct AssetService {
    std::wstring host;
    int port = 443;

    [[nodiscard]] std::wstring origin() const;  // "https://host:port"
};
[[nodiscard]] std::optional<AssetService> parseAssetService(const std::wstring& address);

// "/resolve?id=" with the region and the asset id percent-encoded, joined by "/".
[[nodiscard]] std::wstring resolvePath(const std::wstring& region, const std::wstring& assetId);

// The rendition's address: the service's origin, the "Content-Location" path (leading blanks removed) and
// "/:rendition;size=104"; none unless that value is a plain path ("/" then path characters, not "//").
[[nodiscard]] std::optional<std::wstring> renditionURL(const AssetService& service, const std::wstring& contentLocation);
