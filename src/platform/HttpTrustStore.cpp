#include "platform/HttpTrustStore.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <climits>
#include <mutex>
#include <string_view>

namespace platform {

class HttpTrustStore {
  public:
    explicit HttpTrustStore(X509_STORE* store) : store_(store) {}
    ~HttpTrustStore() { X509_STORE_free(store_); }
    HttpTrustStore(const HttpTrustStore&) = delete;
    HttpTrustStore& operator=(const HttpTrustStore&) = delete;

    [[nodiscard]] X509_STORE* store() const { return store_; }

  private:
    X509_STORE* const store_;  // OpenSSL locks the lookups that fill its cache
};

namespace {

// The last store made. Made on first use, after the TLS library started, so that it is released before
// the TLS library's own clean-up at exit.
struct Cache {
    std::mutex mutex;
    std::string pem;                             // guarded by mutex
    std::shared_ptr<const HttpTrustStore> store;  // guarded by mutex; made from pem
};

// Every certificate and revocation list of the text, as libcurl adds them; any refusal fails the whole.
bool addCertificates(X509_STORE* store, const std::string& pem) {
    if (pem.size() > INT_MAX) return false;
    BIO* input = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (input == nullptr) return false;
    STACK_OF(X509_INFO)* items = PEM_X509_INFO_read_bio(input, nullptr, nullptr, nullptr);
    BIO_free(input);
    if (items == nullptr) return false;
    bool added = false;
    bool refused = false;
    for (int index = 0; index < sk_X509_INFO_num(items); ++index) {
        const X509_INFO* item = sk_X509_INFO_value(items, index);
        if (item->x509 != nullptr) {
            added = true;
            // Fills the certificate's lazily computed fields now, on one thread, so that the verifications
            // of several connections at once only read them.
            (void)X509_check_purpose(item->x509, -1, 0);
            refused = refused || X509_STORE_add_cert(store, item->x509) != 1;
        }
        if (item->crl != nullptr) {
            added = true;
            refused = refused || X509_STORE_add_crl(store, item->crl) != 1;
        }
    }
    sk_X509_INFO_pop_free(items, X509_INFO_free);
    return added && !refused;
}

std::shared_ptr<const HttpTrustStore> makeStore(const std::string& pem, const char* certificateFolder) {
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr) return nullptr;
    auto made = std::make_shared<const HttpTrustStore>(store);
    if (!addCertificates(store, pem)) return nullptr;
    if (certificateFolder != nullptr && X509_STORE_load_path(store, certificateFolder) != 1) return nullptr;
    // libcurl's own choices for a verified peer: trusted issuers first, and any trusted certificate,
    // an intermediate too, may end a chain.
    X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    return made;
}

// The store verifies the peer's chain only. libcurl still prepares the context's own store, empty, and may
// set its flags there while other threads verify with the shared one.
CURLcode installStore(CURL*, void* context, void* user) {
    X509_STORE* store = static_cast<const HttpTrustStore*>(user)->store();
    return SSL_CTX_set1_verify_cert_store(static_cast<SSL_CTX*>(context), store) == 1 ? CURLE_OK
                                                                                       : CURLE_OUT_OF_MEMORY;
}

}  // namespace

std::shared_ptr<const HttpTrustStore> trustStoreFor(const std::string& pem) {
    const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
    if (pem.empty() || version == nullptr || version->ssl_version == nullptr ||
        !std::string_view(version->ssl_version).starts_with("OpenSSL/")) {
        return nullptr;
    }
    static Cache cache;
    std::lock_guard lock(cache.mutex);
    if (!cache.store || pem != cache.pem) {
        cache.store = makeStore(pem, version->capath);
        cache.pem = cache.store ? pem : std::string();
    }
    return cache.store;
}

bool useTrustStore(CURL* easy, const HttpTrustStore& store) {
    if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &installStore) != CURLE_OK) return false;
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, const_cast<HttpTrustStore*>(&store));
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    return true;
}

}  // namespace platform
