#include "platform/CertificateNames.h"

#include <utility>

namespace platform {
namespace {

int hexValue(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    return -1;
}

// Splits "K = V, K = \"V, W\"" into unescaped (key, value) pairs.
std::vector<std::pair<std::string, std::string>> attributes(std::string_view name) {
    std::vector<std::pair<std::string, std::string>> result;
    size_t position = 0;
    while (position < name.size()) {
        while (position < name.size() && name[position] == ' ') ++position;
        const size_t equals = name.find('=', position);
        if (equals == std::string_view::npos) break;
        std::string key(name.substr(position, equals - position));
        while (!key.empty() && key.back() == ' ') key.pop_back();
        position = equals + 1;
        while (position < name.size() && name[position] == ' ') ++position;
        std::string value;
        bool quoted = false;
        for (; position < name.size(); ++position) {
            const char character = name[position];
            if (character == '"') {
                quoted = !quoted;
            } else if (character == '\\' && position + 1 < name.size()) {
                const int high = hexValue(name[position + 1]);
                const int low = position + 2 < name.size() ? hexValue(name[position + 2]) : -1;
                if (high >= 0 && low >= 0) {
                    value += static_cast<char>(high * 16 + low);
                    position += 2;
                } else {
                    value += name[++position];
                }
            } else if (character == ',' && !quoted) {
                ++position;
                break;
            } else {
                value += character;
            }
        }
        while (!value.empty() && value.back() == ' ') value.pop_back();
        result.emplace_back(std::move(key), std::move(value));
    }
    return result;
}

}  // namespace

std::string simpleDisplayName(std::string_view distinguishedName) {
    const auto pairs = attributes(distinguishedName);
    for (const char* wanted : {"CN", "OU", "O"}) {
        for (const auto& [key, value] : pairs) {
            if (key == wanted) return value;
        }
    }
    return {};
}

std::string rootCertificateName(const std::vector<CertificateNames>& chain) {
    if (chain.empty()) return {};
    size_t current = 0;
    // Each step moves to a certificate not visited before, so the walk ends within the chain's length.
    std::vector<bool> visited(chain.size(), false);
    visited[current] = true;
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t candidate = 0; candidate < chain.size(); ++candidate) {
            if (!visited[candidate] && chain[candidate].subject == chain[current].issuer) {
                current = candidate;
                visited[current] = true;
                moved = true;
                break;
            }
        }
    }
    return simpleDisplayName(chain[current].issuer);
}

}  // namespace platform
