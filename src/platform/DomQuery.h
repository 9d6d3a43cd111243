#pragma once

// The system's path queries on pugixml's XPath. The system counts a bracketed position from 0 and XPath
// from 1, so an integer-literal predicate "[n]" becomes "[n+1]"; every other form passes unchanged.
// Compiled queries are kept in one small cache that every thread shares; evaluating a query only reads it.

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

[[nodiscard]] std::string translateQueryPositions(std::string_view query);

// The compiled form of `query`, alive while the caller holds it. Throws pugi::xpath_exception for a
// malformed query and std::bad_alloc when memory runs out.
[[nodiscard]] std::shared_ptr<const pugi::xpath_query> compiledQuery(std::string_view query);

}  // namespace platform
