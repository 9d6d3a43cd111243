#pragma once

// HTTP header lists as the HTTP layer sends and receives them: names keep their spelling, every lookup
// by name ignores case, and setting a name that is present (in any case) replaces its value in place.
// Plain values; no locking.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

[[nodiscard]] bool equalsIgnoringCase(std::string_view left, std::string_view right);

class HttpHeaderList {
  public:
    using Entry = std::pair<std::string, std::string>;

    // Replaces the value of the first entry of that name (any case), else appends.
    void set(std::string name, std::string value);
    // Appends without looking for an entry of the same name (received headers may repeat).
    void append(std::string name, std::string value);
    // Adds every "Name: value" line of a CR LF separated text with `set`; blank lines are skipped.
    void setLines(std::string_view text);

    // The first value of that name, without surrounding blanks.
    [[nodiscard]] std::optional<std::string> find(std::string_view name) const;
    [[nodiscard]] bool contains(std::string_view name) const { return find(name).has_value(); }
    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
    [[nodiscard]] bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

  private:
    std::vector<Entry> entries_;
};

// One response head: the status line's code (-1 when it has none) and the header lines in order.
struct HttpResponseHead {
    int32_t statusCode = -1;
    HttpHeaderList headers;
};
[[nodiscard]] HttpResponseHead parseResponseHead(std::string_view rawHead);

// Authentication schemes as bits, in the native numbering.
enum HttpAuthScheme : uint32_t {
    kHttpAuthBasic = 1,
    kHttpAuthNtlm = 2,
    kHttpAuthPassport = 4,
    kHttpAuthDigest = 8,
    kHttpAuthNegotiate = 16,
};

// The schemes that the "Proxy-Authenticate" (or, for a server, "WWW-Authenticate") headers offer.
[[nodiscard]] uint32_t offeredAuthSchemes(const HttpHeaderList& headers, std::string_view headerName);

}  // namespace platform
