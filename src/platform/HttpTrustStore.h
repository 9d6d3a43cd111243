#pragma once

// Inside the HTTP layer only: the certificates that TLS connections trust, parsed once and handed to
// each new connection. Left to itself, libcurl parses the whole bundle again for every handshake, which
// costs more than the handshake. A store trusts exactly what libcurl would have trusted for the same
// bundle: its certificates, the built-in certificate folder, and libcurl's verification flags.
//
// Stores are immutable once made and shared by any number of threads and connections.

#include <curl/curl.h>

#include <memory>
#include <string>

namespace platform {

class HttpTrustStore;

// The store for `pem`, the text of the bundle that libcurl would load. The last one made is kept for the
// process and reused while the text stays the same. Null where libcurl must keep loading the
// certificates itself: another TLS library than the one this store is made for, or text that gives no
// certificate (libcurl then reports that failure as it always did).
[[nodiscard]] std::shared_ptr<const HttpTrustStore> trustStoreFor(const std::string& pem);

// Makes `easy`'s new TLS connections verify against `store` instead of loading certificates themselves;
// false, with nothing changed, when libcurl refuses. `store` must outlive the transfer.
[[nodiscard]] bool useTrustStore(CURL* easy, const HttpTrustStore& store);

}  // namespace platform
