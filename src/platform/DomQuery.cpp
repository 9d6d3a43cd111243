#include "platform/DomQuery.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Adds 1 to a decimal text of any length.
std::string incremented(std::string_view digits) {
    std::string result(digits);
    for (size_t i = result.size(); i-- > 0;) {
        if (result[i] != '9') {
            ++result[i];
            return result;
        }
        result[i] = '0';
    }
    return '1' + result;
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Bounded: the oldest entry makes room, so queries with changing positions cannot grow it. Shared by every
// thread: a compiled query is only read while it is evaluated, and a caller's reference keeps an evicted one
// alive. (A cache per thread would leave a destructor pending on the host's thread, which keeps the library
// from ever being unloaded.)
class QueryCache {
  public:
    std::shared_ptr<const pugi::xpath_query> get(std::string_view query) {
        {
            std::lock_guard guard(lock_);
            if (auto found = queries_.find(query); found != queries_.end())
                return found->second;
        }
        auto compiled = std::make_shared<const pugi::xpath_query>(translateQueryPositions(query).c_str());
        std::lock_guard guard(lock_);
        if (auto found = queries_.find(query); found != queries_.end())
            return found->second;
        std::string& slot = order_[next_];
        if (!slot.empty())
            queries_.erase(slot);
        slot.assign(query);
        next_ = (next_ + 1) % kCapacity;
        return queries_.emplace(slot, std::move(compiled)).first->second;
    }

  private:
    static constexpr size_t kCapacity = 64;
    std::mutex lock_;
    // Guarded by lock_.
    std::unordered_map<std::string, std::shared_ptr<const pugi::xpath_query>, TextHash, std::equal_to<>> queries_;
    std::array<std::string, kCapacity> order_;  // keys in insertion order, a ring
    size_t next_ = 0;
};

}  // namespace

std::string translateQueryPositions(std::string_view query) {
    std::string result;
    result.reserve(query.size() + 4);
    char quote = 0;
    for (size_t i = 0; i < query.size(); ++i) {
        const char c = query[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            size_t end = i + 1;
            while (end < query.size() && isBlank(query[end])) ++end;
            const size_t digitsBegin = end;
            while (end < query.size() && isDigit(query[end])) ++end;
            const size_t digitsEnd = end;
            while (end < query.size() && isBlank(query[end])) ++end;
            if (digitsEnd > digitsBegin && end < query.size() && query[end] == ']') {
                result += '[';
                result += incremented(query.substr(digitsBegin, digitsEnd - digitsBegin));
                result += ']';
                i = end;
                continue;
            }
        }
        result += c;
    }
    return result;
}

std::shared_ptr<const pugi::xpath_query> compiledQuery(std::string_view query) {
    static QueryCache cache;
    return cache.get(query);
}

}  // namespace platform
