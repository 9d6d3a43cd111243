#pragma once

// Names in a server's certificate chain, as the TLS library prints them ("O = \"Name, Inc.\", CN = Root").
// Plain functions on values; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CertificateNames {
    std::string subject;
    std::string issuer;
};

// The common name (else the organisational unit, else the organisation) of a printed distinguished name;
// empty when it has none of them. UTF-8.
[[nodiscard]] std::string simpleDisplayName(std::string_view distinguishedName);

// The name of the root of the chain that the server presented (leaf first): issuer links are followed
// among the presented certificates from the leaf, and the root is the issuer of the last one reached,
// so a chain sent without its self-signed root still names the root that signed it. Empty for no chain.
[[nodiscard]] std::string rootCertificateName(const std::vector<CertificateNames>& chain);

}  // namespace platform
